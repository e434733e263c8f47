// The answer upload ("/exam/answer") and the finished-answer fetch ("/update/upfinishpaper").

#include <algorithm>
#include <map>
#include <set>

#include "app/DataBase.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "content/AnswerUploadBackoff.h"
#include "content/CurrentUser.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionExpand.h"
#include "content/QuestionExpandTool.h"
#include "content/QuestionUserAttributes.h"
#include "content/UploadWorkItem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"

namespace zorbe {

using nlohmann::ordered_json;
namespace text = platform::text;

namespace {

constexpr const char* kGaveUp = "不会";
constexpr const char* kCompoundDone = "完成";

// A member of a reply object as text; "" when it is missing or null.
std::string memberText(const ordered_json& object, const char* key) {
  if (!object.is_object()) return "";
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return "";
  return text::valueText(*found);
}

// Sets isCommit "1" on one answer record, that column alone.
void storeAnswerCommitted(const std::string& questionID, const std::string& userID,
                          const std::string& paperID) {
  SqlStatement statement(DataBase::openDB(),
                         "update QuestionUserAttributes set isCommit='1' where questionID=? and userID=? and "
                         "paperID=?");
  statement.bindAll({questionID, userID, paperID}).run();
}

enum class Reply { Accepted, Retry, Left };

// How the service's reply to one answer is taken.
Reply judge(const ServiceOutcome& outcome) {
  if (outcome.isTransportFailure()) return Reply::Retry;
  const int status = outcome.request->responseStatusCode();
  if (status < 200 || status > 299) return Reply::Retry;
  // A reply too deep or with "error" (the standing rule) does not pass the endpoint's test.
  if (!outcome.succeeded) return Reply::Retry;
  const auto& json = outcome.json;
  if (json.is_array()) return Reply::Left;  // no "msg" to read: the next synchronisation sends it again
  if (!json.is_object() || json.empty()) return Reply::Retry;
  const std::string msg = memberText(json, "msg");
  if (msg == "ok" || msg == "此试卷已提交" || msg == "此题已提交过") return Reply::Accepted;
  return Reply::Left;
}

// The last part of a compound question as the loader orders them; "" for a question without parts.
std::string lastPartOf(const std::string& questionID) {
  SqlStatement statement(DataBase::openDB(),
                         "select questionID from Question where parentID=? and isDownLoad='1' "
                         "order by rowid desc limit 1");
  return statement.bindAll({questionID}).next() ? statement.text(0) : std::string();
}

// Where an answer stands in its paper: the index of its question (of the compound question, for a
// part) in the paper's questionIDs, and whether it is the answer that finishes that question (a
// question without parts, or the last part of a compound question; never a compound question's own
// record). -1 when the question is not in the paper.
struct Position {
  int index = -1;
  bool finishesQuestion = false;
};

Position positionInPaper(const QuestionUserAttributes& r, const std::vector<std::string>& questionIDs) {
  const bool isPart = !r.parentID.empty() && r.parentID != "0";
  const std::string& top = isPart ? r.parentID : r.questionID;
  auto found = std::find(questionIDs.begin(), questionIDs.end(), top);
  if (found == questionIDs.end()) return {};
  Position position;
  position.index = static_cast<int>(found - questionIDs.begin());
  position.finishesQuestion =
      isPart ? lastPartOf(r.parentID) == r.questionID : lastPartOf(r.questionID).empty();
  return position;
}

// Stores one fetched answer: inserted when the (user, question, paper) has no record, else its
// answer, mark, commit and parent written (the pupil's rating stays).
void storeFetchedAnswer(const QuestionUserAttributes& record) {
  if (QuestionUserAttributes::AddQuestionUserAttributes(record)) return;
  static const auto fetched =
      QuestionUserAttributes::columns().only({"userResult", "isCommit", "isRight", "parentID"});
  SqlStatement statement(DataBase::openDB(),
                         fetched.update() + " where questionID=? and userID=? and paperID=?");
  statement.bindAll({record.questionID, record.userID, record.paperID}, fetched.bind(statement, record));
  statement.run();
}

// Stores the note the service holds for (paper, question). A new note is stored as sent; a local
// note counts as sent only when its text is the fetched one, so an unsent edit stays to be sent. A
// row that holds only a teacher's remark takes the fetched note.
void storeFetchedNote(const std::string& paperID, const std::string& questionID, const std::string& note) {
  QuestionExpand expand;
  expand.currentPaperID = paperID;
  expand.currentQuestionID = questionID;
  expand.beizhuContent = note;
  expand.commitBeizhu = true;
  if (QuestionExpandTool::addQuestionExpand(expand)) return;
  SqlStatement statement(
      DataBase::openDB(),
      "update t_question_expand set beizhuContent=?, commitBeizhu=1 where currentPaperID=? "
      "and currentQuestionID=? and userID=? and (beizhuContent=? or beizhuContent is null "
      "or beizhuContent='' or beizhuContent=?)");
  statement.bindAll({note, paperID, questionID, currentUserID(), note, QuestionExpand::kAbsent}).run();
}

// Marks a compound question "完成" in the paper when each of its stored parts has a marked answer.
void completeCompoundWhenMarked(const std::string& paperID, const std::string& parentID,
                                const std::string& userID) {
  long long parts = 0;
  long long unmarked = 0;
  {
    SqlStatement statement(
        DataBase::openDB(),
        "select count(*), coalesce(sum(case when a.isRight is null or cast(a.isRight as integer)=-1 then 1 "
        "else 0 end), 0) from Question q left join QuestionUserAttributes a on a.questionID=q.questionID and "
        "a.paperID=? and a.userID=? where q.parentID=? and q.isDownLoad='1' and exists (select 1 from "
        "Question p where p.questionID=? and p.isDownLoad='1')");
    if (!statement.bindAll({paperID, userID, parentID, parentID}).next()) return;
    parts = statement.integer(0);
    unmarked = statement.integer(1);
  }
  if (parts == 0 || unmarked > 0) return;
  auto parent = QuestionUserAttributes::initWithCreatePaper(paperID, parentID, "0");
  parent->userID = userID;
  parent->userResult = kCompoundDone;
  if (QuestionUserAttributes::AddQuestionUserAttributes(*parent)) return;
  SqlStatement statement(DataBase::openDB(),
                         "update QuestionUserAttributes set userResult=? where questionID=? and userID=? and "
                         "paperID=?");
  statement.bindAll({kCompoundDone, parentID, userID, paperID}).run();
}

// The answer text as the service sent it, a true-or-false answer's first letter in upper case.
std::string fetchedAnswerText(const ordered_json& entry) {
  std::string answer = memberText(entry, "Answer");
  if (answer.empty()) return kGaveUp;
  if (answer[0] == 'n') answer[0] = 'N';
  if (answer[0] == 'y') answer[0] = 'Y';
  return answer;
}

}  // namespace

void QuestionUserAttributes::AddUploadUserAttributesOperationWithDictionary(UploadWorkItem item,
                                                                            bool isHighLevel) {
  auto queue = Single::sharedSingle().uploadQuestionUserAttributesQueue();
  if (!queue) return;
  queue->addOperation([item = std::move(item)] { QuestionUserAttributes().uploadQuestion(item); },
                      isHighLevel ? platform::OperationPriority::High : platform::OperationPriority::Normal);
}

void QuestionUserAttributes::uploadQuestion(const UploadWorkItem& item) {
  const auto& body = item.postDic;
  const std::string questionID = memberText(body, "questionId");
  const std::string paperID = memberText(body, "paperId");
  const bool finishes = memberText(body, "finish") == "1";
  auto& backoff = AnswerUploadBackoff::shared();
  auto sendAgain = [item] {
    QuestionUserAttributes().AddUploadUserAttributesOperationWithDictionary(item, true);
  };
  if (finishes && backoff.holdWhileRetrying(paperID, questionID, sendAgain)) {
    platform::log::info("试题{}等试卷{}的重发答案之后上传", questionID, paperID);
    return;
  }
  // An answer goes out only while its pupil is the one signed in (a queued or retried answer of a
  // pupil who has logged out stays unsent).
  auto record = item.questionModel ? item.questionModel->userAttributes : nullptr;
  const std::string owner = record && !record->userID.empty() ? record->userID
                            : item.paperModel                 ? item.paperModel->userID
                                                              : std::string();
  if (!owner.empty() && owner != currentUserID()) {
    platform::log::info("试题{}的用户{}已不是当前用户，不上传", questionID, owner);
    return;
  }
  ServiceRequest request(endpoints::exam_answer);
  request.fields(body);
  // The body carries the token it was built with.
  if (body.is_object() && body.contains("accessToken") && body["accessToken"].is_string()) {
    request.accessToken(body["accessToken"].get<std::string>());
  }
  const auto outcome = request.runSynchronous();
  if (outcome.isTransportFailure()) {
    platform::log::info("试题{}上传失败", questionID);
  } else {
    platform::log::info("试题{}上传返回 {}", questionID, outcome.json.dump());
  }

  switch (judge(outcome)) {
    case Reply::Retry:
      backoff.retryLater(paperID, questionID, sendAgain);
      return;
    case Reply::Left:
      backoff.answered(paperID, questionID);
      return;
    case Reply::Accepted:
      break;
  }

  const std::string userID = record            ? record->userID
                             : item.paperModel ? item.paperModel->userID
                                               : currentUserID();
  storeAnswerCommitted(record ? record->questionID : questionID, userID, record ? record->paperID : paperID);
  if (finishes) {
    const std::string paperUser =
        item.paperModel && !item.paperModel->userID.empty() ? item.paperModel->userID : userID;
    Paper::UpdatePaperToSQLFormDictionary({{"isCommit", "1"}}, paperID, paperUser);
  }
  backoff.answered(paperID, questionID);
  // The records are the answering screen's: their copies change where the screen reads them.
  platform::RunLoop::main().post([record, paper = finishes ? item.paperModel : nullptr] {
    if (record) record->isCommit = "1";
    if (paper) paper->isCommit = "1";
  });
}

ordered_json QuestionUserAttributes::uploadQuestionAnswer(const Question& question, const Paper& paper,
                                                          const std::string& accessToken, int index) {
  static const QuestionUserAttributes none;
  const QuestionUserAttributes& r = question.userAttributes ? *question.userAttributes : none;
  const bool gaveUp = r.userResult == kGaveUp;
  ordered_json body = ordered_json::object();
  body["questionId"] = r.questionID;
  body["paperId"] = r.paperID;
  body["answer"] = gaveUp ? std::string() : r.userResult;
  body["isConfirm"] = gaveUp ? "0" : "1";
  body["thinksecond"] = "0";
  body["doingsecond"] = "0";
  body["examtime"] = "0";
  body["finish"] = text::intValue(paper.questionCount) == index + 1 ? "1" : "0";
  body["isright"] = r.isRight;
  body["longanswer"] = "";
  body["accessToken"] = accessToken;
  return body;
}

void QuestionUserAttributes::UploadAnswerFormAPIAtPaperArray(
    const std::vector<std::shared_ptr<Paper>>& papers, const std::string& accessToken) {
  for (const auto& paper : papers) {
    if (!paper) continue;
    // Without its ids (the paper list marked it for a fresh download) no answer has a known place:
    // sent now, the answer that finishes the paper would go as an ordinary one and leave the paper
    // open. They wait for the run that has fetched the ids again.
    if (paper->questionIDs.empty()) {
      platform::log::info("试卷{}没有questionIDs,答案等下次同步上传", paper->paperID);
      continue;
    }
    const auto questionIDs = text::split(paper->questionIDs, ",");
    std::vector<UploadWorkItem> items;
    std::vector<UploadWorkItem> finishing;
    for (const auto& question : paper->questionArray) {
      if (!question || !question->userAttributes) continue;
      const Position position = positionInPaper(*question->userAttributes, questionIDs);
      auto body = uploadQuestionAnswer(*question, *paper, accessToken, position.index);
      if (position.index < 0 || !position.finishesQuestion) body["finish"] = "0";
      auto& list = body["finish"] == "1" ? finishing : items;
      list.push_back({paper, question, std::move(body)});
    }
    // Sent after the paper's other answers: the service closes the paper on it.
    for (auto& item : finishing) items.push_back(std::move(item));
    for (const auto& item : items) QuestionUserAttributes().uploadQuestion(item);
  }
}

void QuestionUserAttributes::GetAnswerFormAPIAtPaper(const std::shared_ptr<Paper>& paper,
                                                     const std::string& accessToken) {
  if (!paper) return;
  ServiceRequest request(endpoints::update_upfinishpaper);
  request.accessToken(accessToken)
      .field("paperids", ordered_json::array({text::integerValue(paper->paperID)}));
  const auto outcome = request.runSynchronous();
  if (outcome.isTransportFailure()) {
    platform::log::info("试卷{}下载作答结果失败", paper->paperID);
    return;
  }
  platform::log::info("试卷{}下载作答结果成功", paper->paperID);
  const auto& reply = outcome.json;
  if (!reply.is_array() || reply.empty()) {
    platform::log::info("试卷{}下载作答结果失败", paper->paperID);
    return;
  }

  sqlite3* db = DataBase::openDB();
  for (const auto& entry : reply) {
    // Only an entry of the paper asked for recounts it (a number, a text or an object of no paper is
    // not one).
    if (!entry.is_object() || memberText(entry, "PaperID") != paper->paperID) continue;
    const ordered_json answers =
        entry.is_object() && entry.contains("QuestionAnswers") && entry["QuestionAnswers"].is_array()
            ? entry["QuestionAnswers"]
            : ordered_json::array();
    int rightCount = 0;
    {
      DataBase::Transaction transaction(db);
      std::set<std::pair<std::string, std::string>> compounds;  // (paper, compound question) to look at
      for (const auto& answer : answers) {
        QuestionUserAttributes record;
        record.paperID = memberText(entry, "PaperID");
        record.questionID = memberText(answer, "QuestionID");
        record.isCommit = "1";
        record.parentID = memberText(answer, "ParentQuestionID");
        if (record.parentID.empty()) record.parentID = "0";
        record.isRight = memberText(answer, "IsRight");
        record.userID = paper->userID;
        record.isDingCai = "0";
        const std::string note = memberText(answer, "LongAnswer");
        if (!note.empty() && note != QuestionExpand::kAbsent) {
          storeFetchedNote(record.paperID, record.questionID, note);
        }
        if (text::intValue(record.isRight) == 1) ++rightCount;
        record.userResult = fetchedAnswerText(answer);
        storeFetchedAnswer(record);
        if (record.parentID != "0") compounds.emplace(record.paperID, record.parentID);
      }
      for (const auto& [paperID, parentID] : compounds)
        completeCompoundWhenMarked(paperID, parentID, paper->userID);
      transaction.commit();
    }

    if (!answers.empty()) {
      paper->rightCount = std::to_string(rightCount);
      if (text::intValue(paper->isComplete) == 1) {
        paper->unFinishCount = "0";
      } else {
        paper->questionArray =
            Question::GetQuestionArrayFromSQLFromPaperID(paper->paperID, paper->questionIDs);
        const auto unanswered = std::count_if(paper->questionArray.begin(), paper->questionArray.end(),
                                              [](const std::shared_ptr<Question>& question) {
                                                return question && question->userAttributes &&
                                                       question->userAttributes->userResult.empty();
                                              });
        paper->unFinishCount = std::to_string(unanswered);
      }
    } else {
      paper->rightCount = "0";
      paper->unFinishCount = paper->questionCount;
    }
    paper->hasAllQues = "1";
    Paper::UpdatePaperToSQLFormDictionary(
        {{"rightCount", paper->rightCount}, {"unFinishCount", paper->unFinishCount}, {"hasAllQues", "1"}},
        paper->paperID, paper->userID);
  }
}

}  // namespace zorbe
