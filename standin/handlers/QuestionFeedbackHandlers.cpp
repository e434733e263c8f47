// A pupil's word on a bank question: "/exam/questiongoodbad" (a thumbs-up or thumbs-down, counted
// once per pupil and question in the question's "GoodCount" or "BadCount") and
// "/exam/errquestionback" (an error report with its reasons and remark, kept as sent).
#include <nlohmann/json.hpp>

#include "platform/text/Text.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinHandlers.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;

// Takes two kinds of feedback on a question from a signed-in pupil, with the token checked before
// the body is read. Both handlers read the question id through questionIdOf and look the question
// up with questionExists before they write, so feedback lands only on questions in the store. A
// rating changes two tables, its own row and the counter inside the question's stored JSON object,
// while an error report only adds a row. The registration function at the end adds the tables
// below as schema next to the two routes.
constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS question_ratings ("
    " user_id TEXT NOT NULL, question_id INTEGER NOT NULL, good INTEGER NOT NULL,"
    " PRIMARY KEY (user_id, question_id));"
    "CREATE TABLE IF NOT EXISTS question_error_reports ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL, question_id INTEGER NOT NULL,"
    " error_type TEXT NOT NULL, error_reason TEXT NOT NULL);";

// The question id of a body: a whole number, or a text of digits; nullopt otherwise.
std::optional<long long> questionIdOf(const ordered_json& body) {
  if (!body.contains("questionid")) return std::nullopt;
  const auto& value = body["questionid"];
  if (value.is_number_integer()) return value.get<long long>();
  if (!value.is_string()) return std::nullopt;
  const auto text = value.get<std::string>();
  // Eighteen digits stay below the long long limit of about 9.2e18, so stoll cannot overflow here.
  // A sign, a space or a decimal point fails the digit test.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoll(text);
}

bool questionExists(StandinStore& store, long long id) {
  return !store.query("SELECT 1 AS found FROM questions WHERE question_id = ?", {std::to_string(id)}).empty();
}

// The reasons of a report: row numbers 0 to 4, each followed by ",", in any number (none included).
bool isReasonList(const std::string& reasons) {
  std::size_t at = 0;
  while (at < reasons.size()) {
    // Reads two characters per step: "0,3," passes, while "0,3" fails because its last digit has
    // no comma, and "5," fails on the range. The length test comes first so that the look at the
    // following character stays inside the text.
    if (at + 1 >= reasons.size() || reasons[at] < '0' || reasons[at] > '4' || reasons[at + 1] != ',')
      return false;
    at += 2;
  }
  return true;
}

StandinReply rate(const StandinRequest& request, StandinContext& context) {
  const auto user = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!user) return StandinAccounts::unknownToken();
  const ordered_json body = request.json();
  if (!body.is_object()) return StandinReply::error("invalid_body", "请求内容不是 JSON 对象");
  const auto id = questionIdOf(body);
  const std::string good = body.contains("goodorbad") ? platform::text::valueText(body["goodorbad"]) : "";
  if (!id || (good != "0" && good != "1"))
    return StandinReply::error("invalid_body", "缺少 questionid 或 goodorbad");
  // An unknown question gets an ordinary JSON reply with a message, unlike the malformed input
  // above, which gets an error reply.
  if (!questionExists(context.store, *id)) return StandinReply::json({{"msg", "试题不存在"}});
  bool first = false;
  // The rating row and the counter belong together, so both statements run in one transaction. The
  // lambda returns false when a statement fails.
  context.store.transaction([&] {
    // The primary key on pupil and question makes a repeated rating an ignored insert: the
    // changed-row count is 1 the first time and 0 afterwards. A later vote therefore neither
    // replaces the first one nor moves a counter, even if it is the opposite.
    const auto added = context.store.update(
        "INSERT OR IGNORE INTO question_ratings (user_id, question_id, good) VALUES (?, ?, ?)",
        {*user, std::to_string(*id), good});
    if (!added) return false;
    first = *added == 1;
    if (!first) return true;
    const char* member = good == "1" ? "$.GoodCount" : "$.BadCount";
    // A question without the counter starts from 0 and gets 1; one that holds 7 gets 8. The path
    // is bound twice, once for the member to write and once for the member to read.
    return context.store.execute(
        "UPDATE questions SET object = json_set(object, ?, CAST(COALESCE(json_extract(object, ?), 0) AS "
        "INTEGER) + 1) WHERE question_id = ?",
        {member, member, std::to_string(*id)});
  });
  return StandinReply::json({{"msg", first ? "你的评价已经发送成功" : "你已经评价过这道题"}});
}

StandinReply reportError(const StandinRequest& request, StandinContext& context) {
  const auto user = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!user) return StandinAccounts::unknownToken();
  const ordered_json body = request.json();
  if (!body.is_object()) return StandinReply::error("invalid_body", "请求内容不是 JSON 对象");
  const auto id = questionIdOf(body);
  if (!id) return StandinReply::error("invalid_body", "缺少 questionid");
  const std::string reasons = body.contains("errortype") ? platform::text::valueText(body["errortype"]) : "";
  const std::string remark =
      body.contains("errorreason") ? platform::text::valueText(body["errorreason"]) : "";
  // A missing "errortype" has become empty text, which passes this check, so a report may carry a
  // remark alone.
  if (!isReasonList(reasons)) return StandinReply::error("invalid_body", "errortype 无效");
  if (!questionExists(context.store, *id)) return StandinReply::json({{"msg", "试题不存在"}});
  if (!context.store.execute("INSERT INTO question_error_reports (user_id, question_id, error_type, "
                             "error_reason) VALUES (?, ?, ?, ?)",
                             {*user, std::to_string(*id), reasons, remark})) {
    return StandinReply::error("store_failed", "保存失败", 500);
  }
  return StandinReply::json({{"msg", "纠错试题已经发送成功"}});
}

}  // namespace

void addQuestionFeedbackHandlers(StandinHandlers& handlers) {
  handlers.addSchema(kTables);
  handlers.add("POST", "/exam/questiongoodbad", &rate);
  handlers.add("POST", "/exam/errquestionback", &reportError);
}

}  // namespace zorbe::standin
