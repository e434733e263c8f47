// "/exam/answer" and "/update/upfinishpaper": the pupil's answers, one question at a time, and the
// answers of finished papers handed back.
//
// Each answer is kept once, as first received: a repeat of a question of a paper is answered
// "此题已提交过" and changes nothing, so that a device that lost a reply can send again safely. An
// answer with "finish" "1" submits its paper; a later answer to another question of a submitted
// paper is still kept (nothing the pupil answered is dropped) and answered "此试卷已提交".
#include <nlohmann/json.hpp>

#include "platform/text/Text.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinHandlers.h"
#include "standin/StandinPapers.h"
#include "standin/StandinPupils.h"
#include "standin/StandinQuestions.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;
namespace text = platform::text;

constexpr const char* kOk = "ok";
constexpr const char* kPaperSubmitted = "此试卷已提交";
constexpr const char* kQuestionSubmitted = "此题已提交过";

StandinReply message(const std::string& msg) { return StandinReply::json({{"msg", msg}}); }

// A text value of the body ("" when missing or null).
std::string field(const ordered_json& body, const char* key) {
  if (!body.contains(key) || body[key].is_null()) return {};
  return text::valueText(body[key]);
}

std::optional<long long> wholeNumber(const std::string& value) {
  auto ids = StandinQuestions::idsOf(ordered_json(value));
  if (ids.size() != 1 || std::to_string(ids.front()) != value) return std::nullopt;
  return ids.front();
}

StandinReply answer(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const ordered_json body = request.json();
  if (!body.is_object()) return message("请求内容不是 JSON 对象");
  const auto paperID = wholeNumber(field(body, "paperId"));
  const auto questionID = wholeNumber(field(body, "questionId"));
  if (!paperID) return message("缺少 paperId");
  if (!questionID) return message("缺少 questionId");
  const std::string paper = std::to_string(*paperID), question = std::to_string(*questionID);
  const std::string finish = field(body, "finish");

  std::string outcome;
  const bool stored = context.store.transaction([&] {
    auto papers = context.store.query("SELECT finished_ms FROM papers WHERE paper_id = ? AND user_id = ?",
                                      {paper, userID});
    if (papers.empty()) {
      outcome = "试卷不存在";
      return true;
    }
    // The paper's questions and the parts of its compound questions.
    auto belongs = context.store.query(
        "SELECT 1 FROM paper_questions pq WHERE pq.paper_id = ?1 AND (pq.question_id = ?2"
        " OR pq.question_id = (SELECT parent_id FROM questions WHERE question_id = ?2))",
        {paper, question});
    if (belongs.empty()) {
      outcome = "此题不在试卷中";
      return true;
    }
    const bool submitted = papers.front().at("finished_ms").has_value();
    auto inserted = context.store.update(
        "INSERT INTO answers (user_id, paper_id, question_id, answer, is_confirm, is_right, finish)"
        " VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (user_id, paper_id, question_id) DO NOTHING",
        {userID, paper, question, field(body, "answer"), field(body, "isConfirm"), field(body, "isright"),
         finish});
    if (!inserted) return false;
    if (*inserted == 1 && !StandinPupils::countAnswer(context.store, *userID, context.now, question,
                                                      field(body, "isright") == "1"))
      return false;
    outcome = *inserted == 0 ? kQuestionSubmitted : submitted ? kPaperSubmitted : kOk;
    // The answer that finishes the paper submits it, also when it comes again (the device then takes
    // the paper as submitted too).
    if (finish == "1" && !submitted) {
      return context.store.execute("UPDATE papers SET finished_ms = ?, changed = ? WHERE paper_id = ?",
                                   {std::to_string(StandinPapers::millisecondsOf(context.now)),
                                    StandinPapers::versionText(context.now), paper});
    }
    return true;
  });
  if (!stored) return message("保存失败");
  return message(outcome);
}

StandinReply finishedAnswers(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const ordered_json body = request.json();
  ordered_json list = ordered_json::array();
  for (long long paperID : StandinQuestions::idsOf(
           body.is_object() && body.contains("paperids") ? body["paperids"] : ordered_json())) {
    const std::string paper = std::to_string(paperID);
    if (context.store.query("SELECT 1 FROM papers WHERE paper_id = ? AND user_id = ?", {paper, userID})
            .empty())
      continue;
    // The pupil's note on the question (under any of the pupil's tokens; the latest one written).
    auto rows = context.store.query(
        "SELECT a.question_id, a.answer, a.is_right, COALESCE(q.parent_id, 0) AS parent_id,"
        " (SELECT la.long_answer FROM long_answers la JOIN access_tokens t ON t.token = la.token"
        "  WHERE t.user_id = a.user_id AND la.paper_id = ?1 AND la.question_id = CAST(a.question_id AS TEXT)"
        "  ORDER BY la.rowid DESC LIMIT 1) AS long_answer"
        " FROM answers a LEFT JOIN questions q ON q.question_id = a.question_id"
        " WHERE a.paper_id = ?1 AND a.user_id = ?2 ORDER BY a.seq",
        {paper, userID});
    ordered_json answers = ordered_json::array();
    for (const auto& row : rows) {
      // The mark as the number it is ("1", "0", "-1"), or as sent when it is none.
      const std::string isRight = row.at("is_right").value_or("");
      const bool integer =
          !isRight.empty() && isRight != "-" &&
          isRight.find_first_not_of("0123456789", isRight[0] == '-' ? 1 : 0) == std::string::npos;
      answers.push_back(
          {{"QuestionID", text::integerValue(row.at("question_id").value_or(""))},
           {"ParentQuestionID", text::integerValue(row.at("parent_id").value_or("0"))},
           {"IsRight", integer ? ordered_json(text::integerValue(isRight)) : ordered_json(isRight)},
           {"LongAnswer", row.at("long_answer") ? ordered_json(*row.at("long_answer")) : ordered_json()},
           {"Answer", row.at("answer").value_or("")}});
    }
    list.push_back({{"PaperID", paperID}, {"QuestionAnswers", answers}});
  }
  return StandinReply::json(list);
}

}  // namespace

void addAnswerHandlers(StandinHandlers& handlers) {
  handlers.add("POST", "/exam/answer", &answer);
  handlers.add("POST", "/update/upfinishpaper", &finishedAnswers);
}

}  // namespace zorbe::standin
