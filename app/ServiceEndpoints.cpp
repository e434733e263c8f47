/*
 * Fixes, for each service call, the path, the form the request takes, a number and, where given,
 * the rule that tells a good reply from a bad one. The constants are grouped by request form, so
 * where the token or client credentials travel follows from the group an entry sits in. Each
 * constant's address is then listed under its own identifier by all(), in the order of definition.
 * The list holds pointers, so direct use of a constant and a walk over the list reach the same
 * object.
 */
#include "app/ServiceEndpoints.h"

namespace zorbe::endpoints {

// POST, JSON body, token in the body
const ServiceEndpoint exam_makequizbyrule_m{"/exam/makequizbyrule_m", RequestForm::PostTokenInBody, 10,
                                            SuccessTest::ContainsError};
// Its path lacks the _m of the entry above, so the two are different calls on the service and not
// two settings of one. They also differ in the reply check: this one names no SuccessTest and
// takes the default of ServiceEndpoint, while the _m one asks for ContainsError.
const ServiceEndpoint exam_makequizbyrule{"/exam/makequizbyrule", RequestForm::PostTokenInBody, 10};
// The identifier is the path with its inner slashes turned into underscores, and here _m belongs
// to the path. That is not so for _single, _registration and _screen further down, which exist
// only in the identifier.
const ServiceEndpoint exam_makedaypracticepaperbyerrorquestions_m{
    "/exam/makedaypracticepaperbyerrorquestions_m", RequestForm::PostTokenInBody, 10,
    SuccessTest::ContainsError};
// Carries 180 where most entries in this group carry 10. The other four with 180 are
// update_getupsimplepapers, update_paperquestionids, update_questions1 and update_upfinishpaper.
const ServiceEndpoint exam_answer{"/exam/answer", RequestForm::PostTokenInBody, 180,
                                  SuccessTest::ContainsError};
const ServiceEndpoint exam_updatelonganswer{"/exam/updatelonganswer", RequestForm::PostTokenInBody, 10};
const ServiceEndpoint exam_questiongoodbad{"/exam/questiongoodbad", RequestForm::PostTokenInBody, 10};
const ServiceEndpoint exam_errquestionback{"/exam/errquestionback", RequestForm::PostTokenInBody, 10};
const ServiceEndpoint update_getupsimplepapers{"/update/getupsimplepapers", RequestForm::PostTokenInBody, 180,
                                               SuccessTest::ContainsError};
const ServiceEndpoint update_paperquestionids{"/update/paperquestionids", RequestForm::PostTokenInBody, 180,
                                              SuccessTest::ContainsError};
// Shares its path with the next entry; form and reply check are the same too, and only the number
// differs, 180 here against 10 there. A change to the path has to be made in both.
const ServiceEndpoint update_questions1{"/update/questions1", RequestForm::PostTokenInBody, 180};
const ServiceEndpoint update_questions1_single{"/update/questions1", RequestForm::PostTokenInBody, 10};
const ServiceEndpoint update_upfinishpaper{"/update/upfinishpaper", RequestForm::PostTokenInBody, 180};
const ServiceEndpoint msg_send{"/msg/send", RequestForm::PostTokenInBody, 10, SuccessTest::ContainsError};
const ServiceEndpoint msg_setread{"/msg/setread", RequestForm::PostTokenInBody, 10};
const ServiceEndpoint file_getresourceinfo{"/file/getresourceinfo", RequestForm::PostTokenInBody, 10};
const ServiceEndpoint file_addresource{"/file/addresource", RequestForm::PostTokenInBody, 10};
const ServiceEndpoint user_addfriend{"/user/addfriend", RequestForm::PostTokenInBody, 10};
const ServiceEndpoint user_confirmfriend{"/user/confirmfriend", RequestForm::PostTokenInBody, 10};
const ServiceEndpoint user_updatestudent{"/user/updatestudent", RequestForm::PostTokenInBody, 10};
// The only entry with a fifth value: MsgIs needs a text to compare with, and this is it. The
// literal is data from the service's reply and not wording for the user, so translating it, or
// saving the file in an encoding that alters its bytes, would change which replies count as
// success.
const ServiceEndpoint oauth2_changepassword{"/oauth2/changepassword", RequestForm::PostTokenInBody, 10,
                                            SuccessTest::MsgIs, "成功"};

// POST, JSON body of the caller's fields
const ServiceEndpoint exam_insertshareresource{"/exam/insertshareresource", RequestForm::PostBody, 10};

// POST, JSON body, token in the query
const ServiceEndpoint msg_savepushuser{"/msg/savepushuser", RequestForm::PostTokenInQuery, 10};
// The capitals are part of the path. URL paths are case-sensitive by standard, so they must stay
// as written even though the neighbouring paths are all lower case; /question/GetMissionList is
// the other such path.
const ServiceEndpoint msg_ExitPushUser{"/msg/ExitPushUser", RequestForm::PostTokenInQuery, 10};
// Asks for ResultIsOne, while the two other entries that send the token in the query of a POST
// keep the default check. Sharing a request form therefore says nothing about how a reply is
// judged.
const ServiceEndpoint oauth2_updateuser{"/oauth2/updateuser", RequestForm::PostTokenInQuery, 10,
                                        SuccessTest::ResultIsOne};

// POST, JSON body with the client id and client secret, no token
const ServiceEndpoint oauth2_access_token{"/oauth2/access_token", RequestForm::PostClientInBody, 10};
const ServiceEndpoint oauth2_checkmobile{"/oauth2/checkmobile", RequestForm::PostClientInBody, 10};
const ServiceEndpoint oauth2_sendvalidatecode{"/oauth2/sendvalidatecode", RequestForm::PostClientInBody, 10};
const ServiceEndpoint oauth2_checkcode{"/oauth2/checkcode", RequestForm::PostClientInBody, 10,
                                       SuccessTest::ResultIsOne};
const ServiceEndpoint oauth2_forgetpwd{"/oauth2/forgetpwd", RequestForm::PostClientInBody, 10,
                                       SuccessTest::ResultIsOne};
const ServiceEndpoint oauth2_authuser{"/oauth2/authuser", RequestForm::PostClientInBody, 10};
// Same path and form as oauth2_authuser, with 20 in place of 10. Code that knows only the path
// can't tell the two apart, so the choice is made by picking the constant.
const ServiceEndpoint oauth2_authuser_registration{"/oauth2/authuser", RequestForm::PostClientInBody, 20};

// GET, token in the query
const ServiceEndpoint exam_recovercompletepaper_2{"/exam/recovercompletepaper_2",
                                                  RequestForm::GetTokenInQuery, 10};
const ServiceEndpoint exam_subjecterrlist{"/exam/subjecterrlist", RequestForm::GetTokenInQuery, 10};
const ServiceEndpoint plan_getcheckquestions{"/plan/getcheckquestions", RequestForm::GetTokenInQuery, 10,
                                             SuccessTest::ContainsError};
const ServiceEndpoint msg_getall{"/msg/getall", RequestForm::GetTokenInQuery, 10, SuccessTest::ContainsError};
const ServiceEndpoint question_GetMissionList{"/question/GetMissionList", RequestForm::GetTokenInQuery, 10};
const ServiceEndpoint question_outlinepr_m{"/question/outlinepr_m", RequestForm::GetTokenInQuery, 10,
                                           SuccessTest::ContainsError};
const ServiceEndpoint report_getnearlydaysranking{"/report/getnearlydaysranking",
                                                  RequestForm::GetTokenInQuery, 10};
const ServiceEndpoint report_getpaperpr{"/report/getpaperpr", RequestForm::GetTokenInQuery, 10};
const ServiceEndpoint report_getpaperoutlinepr{"/report/getpaperoutlinepr", RequestForm::GetTokenInQuery, 10};
const ServiceEndpoint report_gettopicranking{"/report/gettopicranking", RequestForm::GetTokenInQuery, 10};
const ServiceEndpoint report_getusersdoquestionrank{"/report/getusersdoquestionrank",
                                                    RequestForm::GetTokenInQuery, 10};
const ServiceEndpoint report_getuserdoquestioncountgapinfo{
    "/report/getuserdoquestioncountgapinfo", RequestForm::GetTokenInQuery, 10, SuccessTest::ContainsError};
const ServiceEndpoint report_getusersubjectgoodandbadoutlineprs{"/report/getusersubjectgoodandbadoutlineprs",
                                                                RequestForm::GetTokenInQuery, 10};
const ServiceEndpoint report_mysubjectgrouppr{"/report/mysubjectgrouppr", RequestForm::GetTokenInQuery, 10};
const ServiceEndpoint report_getuserdoquestioninfo{"/report/getuserdoquestioninfo",
                                                   RequestForm::GetTokenInQuery, 10};
const ServiceEndpoint user_getinfo{"/user/getinfo", RequestForm::GetTokenInQuery, 10};
// The one entry with 150; the rest of this group all have 10.
const ServiceEndpoint user_getmyinvite{"/user/getmyinvite", RequestForm::GetTokenInQuery, 150};
const ServiceEndpoint user_getfriends{"/user/getfriends", RequestForm::GetTokenInQuery, 10};
const ServiceEndpoint user_searchusers{"/user/searchusers", RequestForm::GetTokenInQuery, 10};
const ServiceEndpoint user_delete{"/user/delete", RequestForm::GetTokenInQuery, 10};

// GET with the two JSON headers and no body, token in the query
const ServiceEndpoint user_bindmyvisitid{"/user/bindmyvisitid", RequestForm::GetTokenInQueryWithHeaders, 10};

// GET, client id and client secret in the query
const ServiceEndpoint oauth2_authtmpuser{"/oauth2/authtmpuser", RequestForm::GetClientInQuery, 10};
// The third pair on one path: 100 here, 10 in oauth2_authtmpuser, and otherwise equal.
const ServiceEndpoint oauth2_authtmpuser_screen{"/oauth2/authtmpuser", RequestForm::GetClientInQuery, 100};

// Lists the constants for code that has to go through them all or find one by identifier. Names
// are unique, paths are not: a search for "/update/questions1" matches two entries, so the name is
// the key to use.
const std::vector<NamedEndpoint>& all() {
  // Built on the first call and kept until the program ends; C++ makes that first initialisation
  // happen once even when threads race for it. Nothing ties a row to its constant but the text: a
  // new endpoint needs its own row here, and a missing row, or a name paired with another
  // constant's address, still compiles.
  static const std::vector<NamedEndpoint> endpoints{
      {"exam_makequizbyrule_m", &exam_makequizbyrule_m},
      {"exam_makequizbyrule", &exam_makequizbyrule},
      {"exam_makedaypracticepaperbyerrorquestions_m", &exam_makedaypracticepaperbyerrorquestions_m},
      {"exam_answer", &exam_answer},
      {"exam_updatelonganswer", &exam_updatelonganswer},
      {"exam_questiongoodbad", &exam_questiongoodbad},
      {"exam_errquestionback", &exam_errquestionback},
      {"update_getupsimplepapers", &update_getupsimplepapers},
      {"update_paperquestionids", &update_paperquestionids},
      {"update_questions1", &update_questions1},
      {"update_questions1_single", &update_questions1_single},
      {"update_upfinishpaper", &update_upfinishpaper},
      {"msg_send", &msg_send},
      {"msg_setread", &msg_setread},
      {"file_getresourceinfo", &file_getresourceinfo},
      {"file_addresource", &file_addresource},
      {"user_addfriend", &user_addfriend},
      {"user_confirmfriend", &user_confirmfriend},
      {"user_updatestudent", &user_updatestudent},
      {"oauth2_changepassword", &oauth2_changepassword},
      {"exam_insertshareresource", &exam_insertshareresource},
      {"msg_savepushuser", &msg_savepushuser},
      {"msg_ExitPushUser", &msg_ExitPushUser},
      {"oauth2_updateuser", &oauth2_updateuser},
      {"oauth2_access_token", &oauth2_access_token},
      {"oauth2_checkmobile", &oauth2_checkmobile},
      {"oauth2_sendvalidatecode", &oauth2_sendvalidatecode},
      {"oauth2_checkcode", &oauth2_checkcode},
      {"oauth2_forgetpwd", &oauth2_forgetpwd},
      {"oauth2_authuser", &oauth2_authuser},
      {"oauth2_authuser_registration", &oauth2_authuser_registration},
      {"exam_recovercompletepaper_2", &exam_recovercompletepaper_2},
      {"exam_subjecterrlist", &exam_subjecterrlist},
      {"plan_getcheckquestions", &plan_getcheckquestions},
      {"msg_getall", &msg_getall},
      {"question_GetMissionList", &question_GetMissionList},
      {"question_outlinepr_m", &question_outlinepr_m},
      {"report_getnearlydaysranking", &report_getnearlydaysranking},
      {"report_getpaperpr", &report_getpaperpr},
      {"report_getpaperoutlinepr", &report_getpaperoutlinepr},
      {"report_gettopicranking", &report_gettopicranking},
      {"report_getusersdoquestionrank", &report_getusersdoquestionrank},
      {"report_getuserdoquestioncountgapinfo", &report_getuserdoquestioncountgapinfo},
      {"report_getusersubjectgoodandbadoutlineprs", &report_getusersubjectgoodandbadoutlineprs},
      {"report_mysubjectgrouppr", &report_mysubjectgrouppr},
      {"report_getuserdoquestioninfo", &report_getuserdoquestioninfo},
      {"user_getinfo", &user_getinfo},
      {"user_getmyinvite", &user_getmyinvite},
      {"user_getfriends", &user_getfriends},
      {"user_searchusers", &user_searchusers},
      {"user_delete", &user_delete},
      {"user_bindmyvisitid", &user_bindmyvisitid},
      {"oauth2_authtmpuser", &oauth2_authtmpuser},
      {"oauth2_authtmpuser_screen", &oauth2_authtmpuser_screen},
  };
  // Returned by const reference, so a call after the first copies nothing, and callers may keep
  // the reference or the pointers in it while the program runs.
  return endpoints;
}

}  // namespace zorbe::endpoints
