#pragma once

#include <vector>

#include "app/ServiceRequest.h"

// The endpoints of the API service with their request form and time-out. Each endpoint's success
// test is set with the code that calls it (SuccessTest::None until then); an endpoint that two
// callers use with different time-outs has one constant per caller.
namespace zorbe::endpoints {

// POST, JSON body, token in the body
extern const ServiceEndpoint exam_makequizbyrule_m;
extern const ServiceEndpoint exam_makequizbyrule;
extern const ServiceEndpoint exam_makedaypracticepaperbyerrorquestions_m;
extern const ServiceEndpoint exam_answer;
extern const ServiceEndpoint exam_updatelonganswer;
extern const ServiceEndpoint exam_questiongoodbad;
extern const ServiceEndpoint exam_errquestionback;
extern const ServiceEndpoint update_getupsimplepapers;
extern const ServiceEndpoint update_paperquestionids;
extern const ServiceEndpoint update_questions1;
extern const ServiceEndpoint update_questions1_single;  // the practice screens' one fetch, 10 s
extern const ServiceEndpoint update_upfinishpaper;
extern const ServiceEndpoint msg_send;
extern const ServiceEndpoint msg_setread;
extern const ServiceEndpoint file_getresourceinfo;
extern const ServiceEndpoint file_addresource;
extern const ServiceEndpoint user_addfriend;
extern const ServiceEndpoint user_confirmfriend;
extern const ServiceEndpoint user_updatestudent;
extern const ServiceEndpoint oauth2_changepassword;

// POST, JSON body of the caller's fields
extern const ServiceEndpoint exam_insertshareresource;

// POST, JSON body, token in the query
extern const ServiceEndpoint msg_savepushuser;
extern const ServiceEndpoint msg_ExitPushUser;
extern const ServiceEndpoint oauth2_updateuser;

// POST, JSON body with the client id and client secret, no token
extern const ServiceEndpoint oauth2_access_token;
extern const ServiceEndpoint oauth2_checkmobile;
extern const ServiceEndpoint oauth2_sendvalidatecode;
extern const ServiceEndpoint oauth2_checkcode;
extern const ServiceEndpoint oauth2_forgetpwd;
extern const ServiceEndpoint oauth2_authuser;
extern const ServiceEndpoint oauth2_authuser_registration;  // the registration screen, 20 s

// GET, token in the query
extern const ServiceEndpoint exam_recovercompletepaper_2;
extern const ServiceEndpoint exam_subjecterrlist;
extern const ServiceEndpoint plan_getcheckquestions;
extern const ServiceEndpoint msg_getall;
extern const ServiceEndpoint question_GetMissionList;
extern const ServiceEndpoint question_outlinepr_m;
extern const ServiceEndpoint report_getnearlydaysranking;
extern const ServiceEndpoint report_getpaperpr;
extern const ServiceEndpoint report_getpaperoutlinepr;
extern const ServiceEndpoint report_gettopicranking;
extern const ServiceEndpoint report_getusersdoquestionrank;
extern const ServiceEndpoint report_getuserdoquestioncountgapinfo;
extern const ServiceEndpoint report_getusersubjectgoodandbadoutlineprs;
extern const ServiceEndpoint report_mysubjectgrouppr;
extern const ServiceEndpoint report_getuserdoquestioninfo;
extern const ServiceEndpoint user_getinfo;
extern const ServiceEndpoint user_getmyinvite;
extern const ServiceEndpoint user_getfriends;
extern const ServiceEndpoint user_searchusers;
extern const ServiceEndpoint user_delete;

// GET with the two JSON headers and no body, token in the query
extern const ServiceEndpoint user_bindmyvisitid;

// GET, client id and client secret in the query
extern const ServiceEndpoint oauth2_authtmpuser;
extern const ServiceEndpoint oauth2_authtmpuser_screen;  // the temporary-user screen, 100 s

// Every endpoint above with its name, in the order above (the sweeps over all endpoints read it; a
// test checks that it lists each constant of this header).
struct NamedEndpoint {
  const char* name;
  const ServiceEndpoint* endpoint;
};
const std::vector<NamedEndpoint>& all();

}  // namespace zorbe::endpoints
