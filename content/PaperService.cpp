// The paper's calls of the API service: generation by rule, the paper list, a paper's question ids
// and the teacher's remarks.

#include <nlohmann/json.hpp>

#include "app/DataBase.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "app/Util.h"
#include "content/CurrentUser.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionExpand.h"
#include "content/QuestionExpandTool.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/text/Text.h"
#include "platform/time/Time.h"

namespace zorbe {

using nlohmann::ordered_json;
using platform::text::valueText;
namespace text = platform::text;

namespace {

// A member that is there and not null.
bool hasValue(const ordered_json& object, const char* key) {
  // The order of the tests matters: operator[] on a const object must not be given a missing key,
  // so contains() has to answer first. {"PaperID": null} counts as having no value.
  return object.is_object() && object.contains(key) && !object[key].is_null();
}

// The ids of a reply's list as the comma list of the table; an id that is not well formed (it
// would break the list) is left out.
std::vector<std::string> wellFormedIds(const ordered_json& list) {
  // Keeps the reply's order and any repeated ids. The result is empty when no entry passes, which
  // the caller treats as a paper without ids.
  std::vector<std::string> ids;
  for (const auto& value : list) {
    std::string id = valueText(value);
    if (platform::Url::isWellFormedId(id)) {
      ids.push_back(std::move(id));
    } else {
      platform::log::warn("question id dropped: not an id");
    }
  }
  return ids;
}

// Where the paper list says the paper was made.
std::string clientTypeOf(const std::string& appID, const std::string& outLineID) {
  // True for "12" and also for an empty text, false for "12,15" and for the literal text "<null>".
  // So app "100008" with "12" gives "ios", with "12,15" it gives "web"; an unlisted app id gives
  // an empty text, which the table stores as NULL.
  const bool oneOutline = !text::contains(outLineID, ",") && outLineID != "<null>";
  if (appID == "100001") return "web";
  if (appID == "100002") return oneOutline ? "android" : "web";
  if (appID == "100008") return oneOutline ? "ios" : "web";
  return {};
}

// Kinds 5, 6, 7 and 10 show the creator's name with a suffix, 8 and 9 a fixed label that ignores
// the name. For other kinds the result is empty.
std::string teacherNameOf(const std::string& examType, const std::string& createUserName) {
  if (examType == "5" || examType == "6" || examType == "7" || examType == "10") {
    return createUserName + "老师";
  }
  if (examType == "8") return "公共试卷";
  if (examType == "9") return "高考真题";
  return {};
}

}  // namespace

// Sends the request and returns; the outcome arrives later in requestFinished or requestFailed.
// The criteria and both callbacks wait in this object's fields meanwhile, so one object serves one
// generation at a time.
void Paper::CreatePaperFromAPIWithSubjectID(const std::string& subjectID, const std::string& outLineIDs,
                                            const std::string& pointIDs, const std::string& usedPercent,
                                            const std::string& count, const std::string& templateIDs,
                                            const std::string& accessToken,
                                            std::function<void(const std::shared_ptr<Paper>&)> success,
                                            std::function<void(const std::string&)> fail) {
  (void)accessToken;  // the body takes the settings' token
  // requestFinished hands these three to initWithDictionary for the new paper, since they are not
  // read from the reply.
  outLineID = outLineIDs;
  pointID = pointIDs;
  ratio = usedPercent;
  createPaperFormAPIFinishBlock = std::move(success);
  createPaperFormAPIFailedBlock = std::move(fail);

  // lock() gives null when no shared_ptr owns this paper, where shared_from_this() would throw.
  auto self = weak_from_this().lock();
  if (!self) {
    // Nobody holds this paper: no reply could reach it.
    platform::log::warn("paper generation asked of a paper nobody holds");
    // Both callback fields are emptied here too, so nothing captured by them stays alive in the
    // paper. The failure goes through dispatchMain because callers are promised their callback on
    // the main run loop, whatever thread they call from.
    auto failed = std::move(createPaperFormAPIFailedBlock);
    createPaperFormAPIFinishBlock = nullptr;
    if (failed) platform::dispatchMain([failed] { failed("0"); });
    return;
  }
  ServiceRequest request(endpoints::exam_makequizbyrule_m);
  // Only the subject, outlines, points, used percentage, count and templates come from the caller;
  // the other fields are sent with the same value each time.
  request.field("SubjectID", subjectID)
      .field("OutlineIDs", outLineIDs)
      .field("PointIDs", pointIDs)
      .field("LowLevel", "0")
      .field("HighLevel", "0")
      .field("UsedPercent", usedPercent)
      .field("ExamType", "0")
      .field("Where", "")
      .field("ExamPaperID", "0")
      .field("PaperName", "")
      .field("Count", count)
      .field("RuleID", "0")
      .field("Description", "")
      .field("MinPr", "0.0")
      .field("MaxPr", "1.0")
      .field("Rules", "")
      .field("QuestionTypes", "")
      .field("TemplateIDs", templateIDs);
  // The request holds its delegate weakly: the paper keeps itself until the outcome has come.
  requestPaper_ = std::move(self);
  // The paper now owns itself through requestPaper_, so the field must be set before the start and
  // emptied by both outcome methods; a path that left it set would keep the paper in memory for
  // good.
  request.startAsynchronous(kCreatePaperTag, weak_from_this());
}

void Paper::requestFinished(const std::shared_ptr<platform::HttpRequest>& request) {
  if (request->tag() != kCreatePaperTag) return;
  // Ends the self-ownership but holds the paper until this method returns: a callback may drop the
  // last outside reference, and fields are still read below.
  auto keep = std::move(requestPaper_);
  // The callbacks leave the fields before either one runs, so a callback can start another
  // generation on this paper without its new callbacks being wiped afterwards. The explicit
  // nullptr is needed because a moved-from std::function is not guaranteed to be empty.
  auto finished = std::move(createPaperFormAPIFinishBlock);
  auto failed = std::move(createPaperFormAPIFailedBlock);
  createPaperFormAPIFinishBlock = nullptr;
  createPaperFormAPIFailedBlock = nullptr;

  // Only a paper is a paper: an empty reply, an error reply ("10001": no paper could be made, or
  // any other), another JSON type or an object without a well-formed "PaperID" are refusals.
  const auto outcome = ServiceRequest::outcomeOf(endpoints::exam_makequizbyrule_m, request);
  // Evaluated left to right, so the members are looked up only in a successful reply that is an
  // object. A JSON array stops at is_object(), and {"PaperID": null} stops at hasValue; both end
  // as "1".
  const bool isPaper = outcome.succeeded && outcome.json.is_object() && hasValue(outcome.json, "PaperID") &&
                       platform::Url::isWellFormedId(valueText(outcome.json, "PaperID"));
  if (!isPaper) {
    platform::log::info("组卷失败");
    if (failed) failed("1");
    return;
  }
  // The user and grade are those current when the reply arrives, while ratio, points and outlines
  // are the ones saved when the request was made.
  auto paper =
      initWithDictionary(outcome.json, currentUserID(), currentUserGradeID(), ratio, pointID, outLineID);
  if (finished) finished(paper);
}

// Takes the same steps as requestFinished to release the paper and empty both callbacks, then
// reports "0", which tells a transport failure from the service's refusal "1".
void Paper::requestFailed(const std::shared_ptr<platform::HttpRequest>& request) {
  if (request->tag() != kCreatePaperTag) return;
  auto keep = std::move(requestPaper_);
  auto failed = std::move(createPaperFormAPIFailedBlock);
  createPaperFormAPIFinishBlock = nullptr;
  createPaperFormAPIFailedBlock = nullptr;
  if (failed) failed("0");
}

// Fills a new object from the reply and the caller's criteria and writes nothing to the database;
// storing the paper is left to the caller.
std::shared_ptr<Paper> Paper::initWithDictionary(const ordered_json& dictionary, const std::string& userID,
                                                 const std::string& gradeID, const std::string& ratio,
                                                 const std::string& pointID, const std::string& outLineID) {
  auto paper = std::make_shared<Paper>();
  paper->paperID = valueText(dictionary, "PaperID");
  paper->userID = userID;
  paper->gradeID = gradeID;
  paper->subjectID = valueText(dictionary, "SubjectID");
  paper->createTime = platform::time::format(
      Util::ConvertServerTimeIntervalToNSDate(valueText(dictionary, "CreateTime")), "yyyy-MM-dd HH:mm:ss");
  paper->isComplete = "0";
  paper->isCommit = "0";
  paper->rightCount = "0";
  paper->hasAllQues = "1";  // a new paper has no answers to fetch
  paper->submitTime = "";
  paper->hasQuestion = "0";
  paper->clientType = "ios";
  paper->examType = "0";
  paper->teacherName = "";
  paper->ratio = ratio;
  paper->pointID = pointID;
  paper->outLineID = outLineID;
  // Takes the version stored for the signed-in user, whereas papers from the paper list carry the
  // VersionNum of their own reply.
  paper->version = GetPaperVersionFromUserID(currentUserID());
  if (hasValue(dictionary, "QuestionIDs") && dictionary["QuestionIDs"].is_array()) {
    const auto& ids = dictionary["QuestionIDs"];
    // Nothing is answered yet, so the unfinished count starts equal to the total: ids [11, 12, 13]
    // give "3" for both and "11,12,13" as the list. Without an array all three fields stay empty.
    paper->questionCount = std::to_string(ids.size());
    paper->unFinishCount = paper->questionCount;
    std::vector<std::string> texts;
    for (const auto& id : ids) texts.push_back(valueText(id));
    paper->questionIDs = text::join(texts, ",");
  }
  if (hasValue(dictionary, "Questions") && dictionary["Questions"].is_array()) {
    for (const auto& object : dictionary["Questions"]) {
      // Entries that are not objects are skipped, so questionArray can be shorter than
      // questionCount says.
      if (object.is_object()) paper->questionArray.push_back(Question::initWithDictionary(object));
    }
  }
  paper->isDelete = "0";
  paper->paperName = valueText(dictionary, "PaperName");
  return paper;
}

// Only maps the reply, without touching the table. A malformed reply and an empty list both give
// an empty vector, and the caller stops on either without moving the version.
std::vector<std::shared_ptr<Paper>> Paper::GetPaperModelArrayWithVersionPaperDictionary(
    const ordered_json& reply) {
  std::vector<std::shared_ptr<Paper>> papers;
  if (!hasValue(reply, "PaperInfos") || !reply["PaperInfos"].is_array()) return papers;
  const std::string userID = currentUserID();
  const std::string version = valueText(reply, "VersionNum");
  for (const auto& entry : reply["PaperInfos"]) {
    if (!entry.is_object()) continue;
    auto paper = std::make_shared<Paper>();
    paper->paperID = valueText(entry, "ID");
    // The id becomes the row's key and goes into later requests.
    if (!platform::Url::isWellFormedId(paper->paperID)) {
      platform::log::warn("paper list entry without a well-formed id");
      continue;
    }
    paper->gradeID = valueText(entry, "GradeID");
    paper->userID = userID;
    paper->subjectID = valueText(entry, "SubjectID");
    const bool nullTime = entry.contains("PaperCreateTime") && entry["PaperCreateTime"].is_null();
    paper->createTime = nullTime ? "" : valueText(entry, "PaperCreateTime");
    // Only status 1 counts as finished; 0, 2 or any other number gives "0". The one value fills
    // both isComplete and isCommit.
    const std::string finished = text::intValue(valueText(entry, "Status")) == 1 ? "1" : "0";
    paper->isComplete = finished;
    paper->isCommit = finished;
    // "0" makes getQuestionUserAttributesFormAPIWithAccessToken fetch the answers later; a
    // generated paper has "1" and skips that step.
    paper->hasAllQues = "0";
    paper->hasQuestion = "0";
    const std::string finishTime =
        hasValue(entry, "PaperFinishTime") ? valueText(entry, "PaperFinishTime") : "";
    // A missing member, a JSON null and the literal text "<null>" all end as an empty submit time.
    paper->submitTime = finishTime == "<null>" ? "" : finishTime;
    // An entry without a rule is read through a null value, so the three lookups below run the
    // same way for each entry.
    const ordered_json rule = entry.contains("TestRule") ? entry["TestRule"] : ordered_json();
    paper->ratio = valueText(rule, "UsedPercent");
    paper->pointID = valueText(rule, "PointIDs");
    paper->outLineID = valueText(rule, "OutlineIDs");
    const std::string name = valueText(entry, "PaperName");
    // A name holding both characters is dropped: "2024年5月练习" becomes empty, while "2024年练习" is
    // kept.
    paper->paperName = text::contains(name, "年") && text::contains(name, "月") ? "" : name;
    // Needs outLineID, so it has to come after the rule has been read.
    paper->clientType = clientTypeOf(valueText(entry, "AppID"), paper->outLineID);
    paper->examType = valueText(entry, "ExamType");
    paper->teacherName = teacherNameOf(paper->examType, valueText(entry, "CreateUserName"));
    paper->version = version;
    papers.push_back(std::move(paper));
  }
  return papers;
}

void Paper::GetPapersFormAPIWithVersion(const std::string& version, const std::string& accessToken) {
  platform::log::info("获取试卷");
  // Read before the request; the existence test, the updates and the stored version all use this
  // user.
  const std::string userID = currentUserID();
  const auto endpoint = endpoints::update_getupsimplepapers;
  auto request = ServiceRequest(endpoint)
                     .field("version", version)
                     .field("subjectid", "0")
                     .accessToken(accessToken)
                     .build();
  // The logout cancels it there.
  Single::sharedSingle().setGetunCompletedPingCeRequest(request);
  // Blocks the calling thread until the request ends. It is built and started separately, not
  // through runSynchronous, because Single needs the request object before it starts.
  request->startSynchronous();
  const auto outcome = ServiceRequest::outcomeOf(endpoint, request);
  if (!outcome.succeeded) {
    platform::log::info("获取试卷失败");
    return;
  }
  auto papers = GetPaperModelArrayWithVersionPaperDictionary(outcome.json);
  if (papers.empty()) return;  // the stored version stays

  // One transaction: the list is applied whole, and each test-and-insert is one step.
  DataBase::Transaction transaction(DataBase::openDB());
  for (const auto& paper : papers) {
    if (!IsPaperSQLFormUserID(userID, paper->paperID)) {
      AddPaperToSQLFormUserID(userID, *paper);
      continue;
    }
    // A known paper is downloaded again: its ids, bodies and finished answers.
    auto stored = GetPaperArrayFromSQLFrom({{"paperID", paper->paperID}, {"userID", userID}}, false);
    if (stored.empty()) continue;
    // An empty questionIDs gets past the early return of getQuestionIDsFormAPIWithAccessToken, and
    // hasAllQues "0" lets the answers be fetched again. Only these three columns are written; the
    // reply's other values are not copied into a known row.
    UpdatePaperToSQLFormDictionary({{"questionIDs", ""}, {"hasAllQues", "0"}, {"hasQuestion", "0"}},
                                   stored.front()->paperID, userID);
  }
  // The version shares the rows' transaction: saved on its own, it could make the next fetch start
  // after papers that never reached the table.
  UpdatePaperVersionFormUserID(userID, valueText(outcome.json, "VersionNum"));
  transaction.commit();
}

void Paper::getQuestionIDsFormAPIWithAccessToken(const std::string& accessToken) {
  // Ids already present mean no request at all; a fresh download therefore depends on the column
  // having been cleared first.
  if (!questionIDs.empty()) {
    platform::log::info("试卷{}无需下载questionIDs", paperID);
    return;
  }
  platform::log::info("试卷{}需要下载questionIDs,开始下载questionIDs", paperID);
  // The service takes a list of numeric ids, so paper "123" is sent as [123].
  const auto outcome = ServiceRequest(endpoints::update_paperquestionids)
                           .field("paperids", ordered_json::array({text::integerValue(paperID)}))
                           .accessToken(accessToken)
                           .runSynchronous();
  if (!outcome.succeeded || !outcome.json.is_array()) {
    platform::log::info("下载questionIDs失败,paperID={}", paperID);
    return;
  }
  const std::string userID = currentUserID();
  for (const auto& object : outcome.json) {
    if (!hasValue(object, "QuestionIDs") || !object["QuestionIDs"].is_array()) {
      platform::log::info("下载questionIDs失败,paperID={}", paperID);
      // One unusable entry does not stop the others in the same reply.
      continue;
    }
    const auto ids = wellFormedIds(object["QuestionIDs"]);
    if (ids.empty()) continue;  // a paper without ids stays without
    const std::string listed = text::join(ids, ",");
    const std::string listedPaperID = valueText(object, "PaperID");
    {
      // The stubs and the list in one transaction.
      DataBase::Transaction transaction(DataBase::openDB());
      for (const auto& id : ids) {
        // -1 means the question table has no row for the id. Rows that exist are left as they are,
        // so question bodies already fetched survive.
        if (text::intValue(Question::IsQuestionAtSQLFormQuestionID(id)) == -1)
          Question::AddQuestionIDToSQLFormQuestionID(id);
      }
      UpdatePaperQuestionIDs(listed, userID, listedPaperID);
      transaction.commit();
    }
    // The next download step works from this object, not from the row, so the field must follow
    // the table. It is set after the commit, and only when the entry is about this paper.
    if (listedPaperID == paperID) questionIDs = listed;
    platform::log::info("下载questionIDs成功");
  }
}

// The block copies the request and the id and does not hold the paper, which may be released while
// the fetch runs. Callers cannot tell from the return whether the remarks are stored.
void Paper::downLoadPizhu(const std::string& paperID) {
  // Built here, with the token of now; the URL holds the token and is never logged.
  auto request = ServiceRequest(endpoints::plan_getcheckquestions);
  request.query("paperid", paperID).accessToken(ServiceRequest::currentAccessToken());
  platform::dispatchGlobal(platform::QueuePriority::Default, [request, paperID] {
    const auto outcome = request.runSynchronous();
    platform::log::info("RRRR= {}", outcome.reply);
    // Leaves before the database is opened when there is nothing to write.
    if (!outcome.succeeded || !outcome.json.is_array() || outcome.json.empty()) return;
    QuestionExpandTool::initialize();
    // Each test-and-write is one step under the connection's lock.
    DataBase::Transaction transaction(DataBase::openDB());
    for (const auto& object : outcome.json) {
      if (!object.is_object()) continue;
      QuestionExpand expand;
      expand.currentQuestionID = valueText(object, "QuestionID");
      if (!platform::Url::isWellFormedId(expand.currentQuestionID)) continue;  // a remark on no question
      expand.currentPaperID = paperID;
      expand.pizhuContent = valueText(object, "Remark");
      // The object carries only the two ids and the remark, so an existing note gets just its
      // remark updated instead of being written whole.
      if (QuestionExpandTool::isQuestionExpandExists(expand)) {
        QuestionExpandTool::updateQuestionExpandPizhuContent(expand, expand.pizhuContent);
      } else {
        QuestionExpandTool::addQuestionExpand(expand);
      }
    }
    // Reached after the whole list, so the remarks of one reply are committed together.
    transaction.commit();
  });
}

}  // namespace zorbe
