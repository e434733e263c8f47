// The stand-in's own control endpoints, for tests and for a person with curl (they are neither
// recorded nor counted by the fault mode). Bodies are JSON objects; the pupil is named by "userID",
// "username" (an account's sign-in name) or "accessToken".
//
//   POST /_standin/homework  {"userID": "10001", "examType": 6, "teacher": "王", "paperName": "作业一",
//                             "subjectID": 202, "questionIDs": [900101, 900102] | "count": 5
//                             | "bankPaper": 800001 (a paper of the bank's papers.json),
//                             "generate": {"pointID": 7202011, "templateID": 1, "options": 4,
//                                          "pictures": 1, "firstID": 1000001} (with "count": made-up
//                                          questions),
//                             "remarks": {"900101": "注意符号"}}
//     → {"msg": "ok", "PaperID": 810001, "QuestionIDs": [...]}; kinds 5 to 10 only.
//   POST /_standin/message   {"userID": "10001", "content": "...", "msgType": 0, "fromUser": "1",
//                             "realName": "系统", "userFace": "", "refferID": 0, "isRead": 0,
//                             "isPublic": 0, "isReply": 0, "expandInfo": ""}
//     → {"msg": "ok", "ID": 1}
//   A refusal is {"error": "invalid_request", "msg": reason} with status 400.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/store/Sandbox.h"
#include "platform/text/BoundedJson.h"
#include "platform/text/Text.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinHandlers.h"
#include "standin/StandinMessages.h"
#include "standin/StandinPapers.h"
#include "standin/StandinQuestions.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;
namespace text = platform::text;

// Leaves the status to the default of error; the store failures further down pass 500 themselves.
StandinReply refused(const std::string& reason) { return StandinReply::error("invalid_request", reason); }

// Tells a missing or null key (nullopt) from an empty text, which is a value: {"teacher": ""}
// overrides a default, {"teacher": null} keeps it. The contains test must come first, because
// operator[] on a const object requires the key to exist.
std::optional<std::string> textOf(const ordered_json& body, const char* key) {
  if (!body.contains(key) || body[key].is_null()) return std::nullopt;
  return text::valueText(body[key]);
}

// The fallback stands in for a missing or null key alone. A present value goes through its text
// form, so 6 and "6" are read alike.
long long numberOf(const ordered_json& body, const char* key, long long fallback) {
  auto value = textOf(body, key);
  return value ? text::integerValue(*value) : fallback;
}

// Finds the pupil by the first way that applies: a token decides alone, with no falling back to
// the other keys if it is unknown; next a username, which replaces any userID given; then the
// userID itself. The result is nullopt unless the pupil could be found.
std::optional<std::string> pupilOf(StandinStore& store, const ordered_json& body) {
  if (auto token = textOf(body, "accessToken")) return StandinAccounts::userOfToken(store, *token);
  std::optional<std::string> userID = textOf(body, "userID");
  if (auto name = textOf(body, "username")) {
    auto rows = store.query("SELECT user_id FROM accounts WHERE username = ?", {name});
    if (rows.empty()) return std::nullopt;
    userID = rows.front().at("user_id");
  }
  // A bare userID is looked up too, so that no homework or message is stored for an account that
  // does not exist.
  if (!userID || store.query("SELECT 1 FROM accounts WHERE user_id = ?", {userID}).empty())
    return std::nullopt;
  return userID;
}

// A paper of the bank's papers.json by its "ID".
std::optional<ordered_json> bankPaper(const std::filesystem::path& bank, long long id) {
  // An unreadable file becomes a null value, which fails the array test below and ends as "no such
  // paper". The file is read anew on every call, so an edited bank takes effect at once.
  auto bytes = platform::readFile(StandinQuestions::bankFolder(bank) / "papers.json");
  const ordered_json papers = bytes ? platform::BoundedJson::parse(*bytes).value : ordered_json();
  if (!papers.is_array()) return std::nullopt;
  for (const auto& paper : papers) {
    // Ids are compared as text, so a paper matches whether its "ID" is written as a number or as a
    // string.
    if (paper.is_object() && text::valueText(paper, "ID") == std::to_string(id)) return paper;
  }
  return std::nullopt;
}

// Builds the homework in layers, later ones winning: the defaults of Homework, then the bank
// paper, then the body's own keys, and last the "generate" rule, which replaces the questions. The
// order of the blocks is what gives this precedence. Nothing is given out until the checks have
// passed.
StandinReply homework(const StandinRequest& request, StandinContext& context) {
  const ordered_json body = request.json();
  if (!body.is_object()) return refused("请求内容不是 JSON 对象");
  auto userID = pupilOf(context.store, body);
  if (!userID) return refused("no such pupil");
  StandinPapers::Homework homework;
  homework.userID = *userID;
  if (body.contains("bankPaper")) {
    auto paper = bankPaper(context.bank, numberOf(body, "bankPaper", 0));
    if (!paper) return refused("no such paper in the bank");
    homework.examType = static_cast<int>(numberOf(*paper, "ExamType", homework.examType));
    homework.teacher = textOf(*paper, "CreateUserName").value_or(homework.teacher);
    homework.paperName = textOf(*paper, "PaperName").value_or(homework.paperName);
    homework.subjectID = textOf(*paper, "SubjectID").value_or(homework.subjectID);
    homework.questionIDs = StandinQuestions::idsOf((*paper)["QuestionIDs"]);
  }
  // The current value serves as the fallback, so a bank paper's kind survives when the body has
  // none. The range check comes after the merge and so covers the bank's kind as well: a bank
  // paper of kind 3 is refused unless the body sets another from 5 to 10.
  homework.examType = static_cast<int>(numberOf(body, "examType", homework.examType));
  if (homework.examType < 5 || homework.examType > 10) return refused("examType must be 5 to 10");
  homework.teacher = textOf(body, "teacher").value_or(homework.teacher);
  homework.paperName = textOf(body, "paperName").value_or(homework.paperName);
  homework.subjectID = textOf(body, "subjectID").value_or(homework.subjectID);
  // The body's list replaces the bank paper's list as a whole; the two are not joined.
  if (body.contains("questionIDs")) homework.questionIDs = StandinQuestions::idsOf(body["questionIDs"]);
  const long long count = numberOf(body, "count", static_cast<long long>(homework.count));
  // Checked while still signed: cast to size_t first, -1 would become a huge count. The check
  // applies even when the questions are listed by id.
  if (count <= 0 || count > 1000) return refused("count must be 1 to 1000");
  homework.count = static_cast<std::size_t>(count);
  if (body.contains("generate") && body["generate"].is_object()) {
    const ordered_json& rule = body["generate"];
    StandinQuestions::Generated generated;
    auto highest = context.store.query("SELECT MAX(question_id) AS id FROM questions");
    // MAX gives one row even for an empty table, with a null id, hence the second test. With
    // 1000004 as the highest stored id, next is 1000005.
    const long long next =
        highest.empty() || !highest.front().at("id") ? 0 : text::integerValue(*highest.front().at("id")) + 1;
    // Without a "firstID" the new ids start past every stored question, yet not below the default
    // start. With next at 1000005 and a default of 1000001 they start at 1000005; with next at 0
    // the default wins. A "firstID" in the rule is taken as it stands.
    generated.firstID = numberOf(rule, "firstID", std::max(generated.firstID, next));
    // Uses the merged subject, so this block must stay below the one that reads "subjectID";
    // otherwise the made-up questions would carry another subject than their paper.
    generated.subjectID = text::integerValue(homework.subjectID);
    generated.pointID = numberOf(rule, "pointID", generated.pointID);
    generated.templateID = static_cast<int>(numberOf(rule, "templateID", generated.templateID));
    // Out-of-range numbers are pulled to the nearest limit instead of being refused: -3 options
    // become 0 and 40 become 26. Clamping before the cast keeps a negative number from turning
    // into a huge size.
    generated.options = static_cast<std::size_t>(std::clamp<long long>(numberOf(rule, "options", 4), 0, 26));
    generated.pictures =
        static_cast<std::size_t>(std::clamp<long long>(numberOf(rule, "pictures", 1), 0, 20));
    homework.generate = generated;
    // Drops ids taken from the bank paper or the body, so that the rule and not an earlier list
    // supplies the questions.
    homework.questionIDs.clear();
  }
  if (body.contains("remarks") && body["remarks"].is_object()) {
    for (const auto& [question, remark] : body["remarks"].items()) {
      auto ids = StandinQuestions::idsOf(ordered_json(question));
      // A key must read as exactly one question id and its remark must be a JSON string. One bad
      // entry refuses the whole request, before anything is stored. Whether the question is on the
      // paper is not compared here.
      if (ids.size() != 1 || !remark.is_string()) return refused("remarks map question ids to texts");
      homework.remarks[ids.front()] = remark.get<std::string>();
    }
  }
  auto paperID = StandinPapers::giveHomework(context.store, homework, context.now);
  if (!paperID) return refused("no questions for the paper");
  ordered_json ids = ordered_json::array();
  // The ids are read back from the stored paper, because with "count" or "generate" the request
  // itself does not name them.
  for (long long id : StandinPapers::questionIDs(context.store, *paperID)) ids.push_back(id);
  return StandinReply::json({{"msg", "ok"}, {"PaperID", *paperID}, {"QuestionIDs", ids}});
}

// Stores a message made up freely by the caller: the sender's id, name and picture come from the
// body, and just the receiver is looked up. Keys left out keep the defaults of Message or become
// empty or 0. arrivingMessage is the variant that takes the sender's details from the account.
StandinReply message(const StandinRequest& request, StandinContext& context) {
  const ordered_json body = request.json();
  if (!body.is_object()) return refused("请求内容不是 JSON 对象");
  auto userID = pupilOf(context.store, body);
  if (!userID) return refused("no such pupil");
  StandinMessages::Message message;
  message.toUser = *userID;
  message.fromUser = textOf(body, "fromUser").value_or(message.fromUser);
  message.msgType = static_cast<int>(numberOf(body, "msgType", message.msgType));
  message.content = textOf(body, "content").value_or("");
  message.realName = textOf(body, "realName").value_or(message.realName);
  message.userFace = textOf(body, "userFace").value_or("");
  message.refferID = numberOf(body, "refferID", 0);
  message.isRead = static_cast<int>(numberOf(body, "isRead", 0));
  message.isPublic = static_cast<int>(numberOf(body, "isPublic", 0));
  message.isReply = static_cast<int>(numberOf(body, "isReply", 0));
  message.expandInfo = textOf(body, "expandInfo").value_or("");
  auto id = StandinMessages::add(context.store, message, context.now);
  if (!id) return StandinReply::error("store_failed", "the message could not be stored", 500);
  return StandinReply::json({{"msg", "ok"}, {"ID", *id}});
}

// A message from one account (or the system sender "1") to another, with the sender's name and
// picture: {"sender", "receiver", "kind", "text", "parent", "ExpandInfo"}.
StandinReply arrivingMessage(const StandinRequest& request, StandinContext& context) {
  const ordered_json body = request.json();
  if (!body.is_object()) return refused("请求内容不是 JSON 对象");
  const std::string sender = textOf(body, "sender").value_or("1");
  const std::string receiver = textOf(body, "receiver").value_or("");
  auto isAccount = [&](const std::string& id) {
    return !context.store.query("SELECT user_id FROM accounts WHERE user_id = ?", {id}).empty();
  };
  // The sender "1" is exempt because the system need not have an account. The check stands before
  // StandinMessages::from, which looks the sender up. A missing receiver becomes "" and is refused
  // as no account.
  if (!isAccount(receiver) || (sender != "1" && !isAccount(sender))) return refused("no such account");
  StandinMessages::Message message = StandinMessages::from(context.store, sender);
  message.toUser = receiver;
  // Kind 1 is the default here, whereas message falls back to the msgType that Message starts
  // with.
  message.msgType = static_cast<int>(numberOf(body, "kind", 1));
  message.content = textOf(body, "text").value_or("");
  message.refferID = numberOf(body, "parent", 0);
  message.expandInfo = textOf(body, "ExpandInfo").value_or("");
  auto id = StandinMessages::add(context.store, message, context.now);
  if (!id) return StandinReply::error("store_failed", "the message could not be stored", 500);
  return StandinReply::json({{"msg", "ok"}, {"ID", *id}});
}

}  // namespace

// Two paths differ by one letter and take different bodies: "messages" goes to arrivingMessage
// ("sender", "receiver", "kind", "text"), "message" to the function message ("userID", "content",
// "msgType").
void addControlHandlers(StandinHandlers& handlers) {
  handlers.add("POST", "/_standin/messages", &arrivingMessage);
  handlers.add("POST", "/_standin/homework", &homework);
  handlers.add("POST", "/_standin/message", &message);
}

}  // namespace zorbe::standin
