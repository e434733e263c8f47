// "/exam/makedaypracticepaperbyerrorquestions_m" and "/question/outlinepr_m": the pupil's weekly
// paper of the questions most often answered wrong in a subject, and the pupil's percentile rank per
// outline of a subject.
#include <nlohmann/json.hpp>

#include "platform/text/Text.h"
#include "platform/time/Time.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinHandlers.h"
#include "standin/StandinPapers.h"
#include "standin/StandinQuestions.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;
namespace text = platform::text;

// Builds recommendations and ranks from the answers in the store. The weekly paper is made on the
// first request of a week and stored under this exam type; later requests in that week find it by
// pupil, subject, type and creation time and get the same questions back. The outline ranks store
// nothing and are worked out in one SQL statement per request. Both handlers resolve the pupil
// from the access token first.
constexpr int kRecommendedExamType = 21;
constexpr int kRecommendedSize = 10;

// 00:00 of the latest Saturday on or before `now` (local time): the week of the recommendations runs
// from one Saturday to the next.
platform::TimePoint weekStart(platform::TimePoint now) {
  // The remainder turns Saturday's 7 into 0, so a Saturday is its own week start, while a Friday,
  // 6, goes back six days.
  const int sinceSaturday = platform::time::weekday(now) % 7;  // Saturday is 7
  return platform::time::addComponents(platform::time::startOfDay(now), -sinceSaturday, 0, 0);
}

std::vector<long long> questionIDsOf(const std::vector<StandinStore::Row>& rows) {
  std::vector<long long> ids;
  // The order of the rows is kept, since it is the order of the questions on the paper. A null id
  // is read as 0.
  for (const auto& row : rows) ids.push_back(text::integerValue(row.at("question_id").value_or("0")));
  return ids;
}

StandinReply recommendedPaper(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const ordered_json body = request.json();
  // Built up front because two cases share it: a body that does not name exactly one subject, and
  // a subject without questions to offer.
  const StandinReply refused = StandinReply::json({{"error", "10001"}, {"msg", "没有符合条件的试题"}});
  const auto subjects = StandinQuestions::idsOf(
      body.is_object() && body.contains("subjectid") ? body["subjectid"] : ordered_json());
  if (subjects.size() != 1) return refused;
  const std::string subjectID = std::to_string(subjects.front());
  const std::string since = std::to_string(StandinPapers::millisecondsOf(weekStart(context.now)));

  std::optional<long long> paperID;
  long long createdMs = StandinPapers::millisecondsOf(context.now);
  // Looks for a paper of this type made since the week began. If there are several, the lowest
  // paper id wins, so repeated requests keep getting the same one.
  auto stored = context.store.query(
      "SELECT paper_id, created_ms FROM papers WHERE user_id = ? AND subject_id = ? AND exam_type = ?"
      " AND created_ms >= ? ORDER BY paper_id LIMIT 1",
      {userID, subjectID, std::to_string(kRecommendedExamType), since});
  std::vector<long long> ids;
  if (!stored.empty()) {
    paperID = text::integerValue(stored.front().at("paper_id").value_or("0"));
    createdMs = text::integerValue(stored.front().at("created_ms").value_or("0"));
    // The questions come from the stored paper and are not chosen again, so answers given during
    // the week do not change it.
    ids = StandinPapers::questionIDs(context.store, *paperID);
  } else {
    // The subject's questions the pupil answered wrong most often first, then in id order.
    ids = questionIDsOf(context.store.query(
        "SELECT q.question_id FROM questions q WHERE q.parent_id = 0 AND q.subject_id = ?1"
        " ORDER BY (SELECT COUNT(*) FROM answers a WHERE a.user_id = ?2 AND a.question_id = q.question_id"
        "  AND a.is_right = '0') DESC, q.question_id LIMIT ?3",
        {subjectID, userID, std::to_string(kRecommendedSize)}));
    // The wrong answers only set the order and do not filter: a pupil without mistakes has a count
    // of 0 everywhere and gets the first ten questions by id. The list is empty only when the
    // subject has no question with parent_id 0.
    if (ids.empty()) return refused;
    StandinPapers::NewPaper paper;
    paper.userID = *userID;
    paper.subjectID = subjectID;
    paper.paperName = "每周高频错题";
    paper.examType = kRecommendedExamType;
    paper.questionIDs = ids;
    // Stored with the same context.now that createdMs was taken from, so the "CreateTime" of this
    // first reply refers to the same moment.
    paperID = StandinPapers::create(context.store, paper, context.now);
    if (!paperID) return StandinReply::error("store_failed", "the paper could not be stored", 500);
  }
  ordered_json idList = ordered_json::array(), questions = ordered_json::array();
  for (long long id : ids) idList.push_back(id);
  for (auto& question : StandinQuestions::objects(context.store, ids))
    questions.push_back(std::move(question));
  return StandinReply::json({{"PaperID", *paperID},
                             {"SubjectID", subjects.front()},
                             {"CreateTime", std::to_string(createdMs)},
                             {"PaperName", "每周高频错题"},
                             {"QuestionIDs", idList},
                             {"Questions", questions}});
}

// The share (0-100) of pupils whose accuracy in the outline is at or below the pupil's, per outline
// of the subject the pupil answered.
StandinReply outlineRanks(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  // Everything after the prefix is the subject id. The text here must match the route registered
  // below, because its length decides where the id starts.
  const std::string subjectID = request.path.substr(std::string("/question/outlinepr_m/").size());
  // The acc part holds one accuracy per pupil and outline. The pupil's own row is part of both
  // counts, so the divisor is at least 1. With accuracies 0.2, 0.5 and 0.8 and the pupil at 0.5,
  // two of three are at or below, and the integer division 2 * 100 / 3 gives 66.
  auto rows = context.store.query(
      "WITH acc AS (SELECT a.user_id, p.outline_id,"
      "  AVG(CASE WHEN a.is_right = '1' THEN 1.0 ELSE 0.0 END) AS accuracy"
      "  FROM answers a JOIN questions q ON q.question_id = a.question_id"
      "  JOIN question_points p ON p.question_id = a.question_id"
      "  WHERE q.subject_id = ?1 GROUP BY a.user_id, p.outline_id)"
      " SELECT mine.outline_id,"
      "  (SELECT COUNT(*) FROM acc o WHERE o.outline_id = mine.outline_id AND o.accuracy <= mine.accuracy)"
      "   * 100 / (SELECT COUNT(*) FROM acc o WHERE o.outline_id = mine.outline_id) AS pr"
      " FROM acc mine WHERE mine.user_id = ?2 ORDER BY mine.outline_id",
      {subjectID, userID});
  ordered_json list = ordered_json::array();
  for (const auto& row : rows)
    list.push_back({{"id", text::integerValue(row.at("outline_id").value_or("0"))},
                    {"pr", text::integerValue(row.at("pr").value_or("0"))},
                    {"subjectid", text::integerValue(subjectID)}});
  return StandinReply::json(list);
}

}  // namespace

void addRecommendHandlers(StandinHandlers& handlers) {
  handlers.add("POST", "/exam/makedaypracticepaperbyerrorquestions_m", &recommendedPaper);
  // The "*" stands for the subject id, which outlineRanks cuts out of the path itself.
  handlers.add("GET", "/question/outlinepr_m/*", &outlineRanks);
}

}  // namespace zorbe::standin
