// The report tab's endpoints, computed per request from the stand-in's pupils (StandinPupils: the
// seeded population and the answers received, days in Asia/Shanghai):
//   "/report/gettopicranking?type&count": the top `count` (at most 100) pupils by total, ties by id;
//     type 0 nationwide, 2 the pupil's province.
//   "/report/getusersdoquestionrank?pageIndex&pageSize": the pupil's friends and the pupil by total,
//     under "DataList" (empty when the pupil has no friend).
//   "/report/getnearlydaysranking?startdate&enddate": per day, ends included, the pupil's count and
//     rank at the day's end.
//   "/report/mysubjectgrouppr?begindate&enddate" (months "yyyyMM", included): per subject the pupil
//     answered, the percentile rank of each month: the share of the pupils who answered that
//     subject that month whose accuracy is at or below the pupil's, with one decimal.
//   "/report/getusersubjectgoodandbadoutlineprs?subjectid&begindate&enddate": per subject ("0" all)
//     the outlines with such a rank of 50 or more ("GoodOutlines") and below ("BadOutlines").
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "platform/text/Text.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinHandlers.h"
#include "standin/StandinPupils.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;
using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Answers the report tab's requests by rebuilding each ranking from the store, with nothing kept
// between requests but the fixed name tables. The two pupil rankings share ranked() and itemOf(),
// and differ in how they filter and page the list. The daily ranking does not use them: it sums
// seeded counts and received answers into running totals per pupil. The two percentile reports
// read answers through marksIn(), group them by a key of their own, and pass the groups to
// percentiles(). Each handler checks the token before its parameters.
constexpr const char* kFriendships =
    "CREATE TABLE IF NOT EXISTS friendships (user_id TEXT NOT NULL, friend_id TEXT NOT NULL,"
    " PRIMARY KEY (user_id, friend_id));";

// The region names of the demo pupils' province ids.
const std::map<std::string, std::string>& provinceNames() {
  static const std::map<std::string, std::string> names = {
      {"1", "北京"}, {"2", "上海"}, {"3", "广东"}, {"4", "江苏"},  {"5", "浙江"},  {"6", "四川"},
      {"7", "湖北"}, {"8", "山东"}, {"9", "河南"}, {"11", "湖南"}, {"15", "福建"}, {"19", "陕西"}};
  return names;
}

const std::map<std::string, std::string>& subjectNames() {
  static const std::map<std::string, std::string> names = {{"202", "初中数学"}, {"203", "初中英语"}};
  return names;
}

const std::map<std::string, std::string>& outlineNames() {
  static const std::map<std::string, std::string> names = {
      {"720201", "有理数"}, {"720202", "一元一次方程"}, {"720301", "现在进行时"}, {"720302", "名词"}};
  return names;
}

std::string nameIn(const std::map<std::string, std::string>& names, const std::string& id,
                   const char* fallback) {
  const auto found = names.find(id);
  // An id without an entry is still shown, as the fallback followed by the id: "地区" and "42" give
  // "地区42".
  return found != names.end() ? found->second : fallback + id;
}

StandinReply badRequest(const std::string& message) { return StandinReply::error("10003", message); }

std::string column(const StandinStore::Row& row, const char* name) {
  // A column that is not in the row and one that is null both read as empty text, so callers test
  // for empty only.
  const auto found = row.find(name);
  return found == row.end() || !found->second ? std::string() : *found->second;
}

// A whole number of at most 9 digits.
std::optional<long long> wholeNumber(const std::optional<std::string>& text) {
  // Nine digits keep the value below 2^31, so the callers' casts to int and unsigned lose nothing.
  // Signs and spaces are refused, and a missing parameter gives nullopt, which callers turn into a
  // default or an error.
  if (!text || text->empty() || text->size() > 9 ||
      text->find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoll(*text);
}

// "yyyy-MM-dd" as a day.
std::optional<sys_days> dayOf(const std::optional<std::string>& text) {
  // The length and the two dashes are checked first, so the substr calls below cut out fixed
  // positions.
  if (!text || text->size() != 10 || (*text)[4] != '-' || (*text)[7] != '-') return std::nullopt;
  const auto y = wholeNumber(text->substr(0, 4)), m = wholeNumber(text->substr(5, 2)),
             d = wholeNumber(text->substr(8, 2));
  if (!y || !m || !d) return std::nullopt;
  const year_month_day date{std::chrono::year(static_cast<int>(*y)),
                            std::chrono::month(static_cast<unsigned>(*m)),
                            std::chrono::day(static_cast<unsigned>(*d))};
  // Digits alone do not make a date: "2024-02-30" gets this far and is refused here.
  if (!date.ok()) return std::nullopt;
  return sys_days(date);
}

std::string textOf(sys_days day) {
  const year_month_day date(day);
  char out[16];
  // The zero padding makes the order of the texts the order of the days, which the comparisons on
  // "day" in nearlyDays depend on.
  std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return out;
}

// "yyyyMM" as (year, month).
std::optional<std::pair<int, int>> monthOf(const std::optional<std::string>& text) {
  if (!text || text->size() != 6) return std::nullopt;
  const auto y = wholeNumber(text->substr(0, 4)), m = wholeNumber(text->substr(4, 2));
  // Month 00 and year 0000 consist of digits too, so the ranges are checked separately.
  if (!y || !m || *m < 1 || *m > 12 || *y < 1) return std::nullopt;
  return std::pair{static_cast<int>(*y), static_cast<int>(*m)};
}

struct Person {
  std::string id, name, province;
  long long total = 0;
};

// Everyone with a count, with names and provinces, by total (most first), ties by id.
std::vector<Person> ranked(StandinContext& context) {
  std::map<std::string, Person> people;
  // Only pupils that StandinPupils::everyone returns get an entry. The two queries below add names
  // and provinces to these entries and do not add pupils.
  for (const auto& [id, counts] : StandinPupils::everyone(context.store, context.now)) {
    people[id] = {id, {}, {}, counts.total()};
  }
  for (const auto& row : context.store.query("SELECT user_id, name, province FROM pupils")) {
    const auto found = people.find(column(row, "user_id"));
    if (found == people.end()) continue;
    found->second.name = column(row, "name");
    found->second.province = column(row, "province");
  }
  for (const auto& row : context.store.query("SELECT user_id, real_name, province FROM accounts")) {
    const auto found = people.find(column(row, "user_id"));
    // The name from "pupils" takes precedence. An account fills in the name and province only
    // where the name is still empty.
    if (found == people.end() || !found->second.name.empty()) continue;
    found->second.name = column(row, "real_name");
    found->second.province = column(row, "province");
  }
  std::vector<Person> list;
  for (auto& [id, person] : people) list.push_back(std::move(person));
  std::stable_sort(list.begin(), list.end(), [](const Person& a, const Person& b) {
    // The ids are unique, so the order is fully determined and equal totals come out the same way
    // on every request.
    return a.total != b.total ? a.total > b.total : a.id < b.id;
  });
  return list;
}

ordered_json itemOf(const Person& person) {
  // A pupil without a province gets a null "LocationName", not the fallback text with an empty id
  // behind it.
  return {{"RealName", person.name},
          {"LocationName", person.province.empty()
                               ? ordered_json(nullptr)
                               : ordered_json(nameIn(provinceNames(), person.province, "地区"))},
          {"QuestionCount", person.total},
          {"UserID", person.id}};
}

StandinReply topicRanking(const StandinRequest& request, StandinContext& context) {
  const auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const std::string type = request.param("type").value_or("");
  if (type != "0" && type != "2") return badRequest("未知的排行类型");
  // A missing or malformed count means 30, and so does one of more than nine digits, while "500"
  // is cut to 100. A count of 0 gives an empty list.
  const long long count = std::clamp<long long>(wholeNumber(request.param("count")).value_or(30), 0, 100);
  const auto people = ranked(context);
  std::string province;
  for (const auto& person : people)
    if (person.id == *userID) province = person.province;
  // The pupil may be absent from the ranking or have no province there, so the account is asked as
  // a second source.
  if (province.empty()) {
    const auto rows = context.store.query("SELECT province FROM accounts WHERE user_id = ?", {*userID});
    if (!rows.empty()) province = column(rows.front(), "province");
  }
  ordered_json list = ordered_json::array();
  for (const auto& person : people) {
    if (static_cast<long long>(list.size()) >= count) break;
    // Without a known province the province ranking stays empty; otherwise pupils without one
    // would match each other.
    if (type == "2" && (province.empty() || person.province != province)) continue;
    list.push_back(itemOf(person));
  }
  return StandinReply::json(list);
}

StandinReply friendsRanking(const StandinRequest& request, StandinContext& context) {
  const auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  // Pages count from 1, and page 0 is read as page 1.
  const long long pageIndex = std::max<long long>(wholeNumber(request.param("pageIndex")).value_or(1), 1);
  const long long pageSize =
      std::clamp<long long>(wholeNumber(request.param("pageSize")).value_or(100), 1, 100);
  std::set<std::string> circle;
  for (const auto& row :
       context.store.query("SELECT friend_id FROM friendships WHERE user_id = ?", {*userID}))
    circle.insert(column(row, "friend_id"));
  ordered_json list = ordered_json::array();
  if (!circle.empty()) {
    // The pupil joins the circle only after the test for empty, so a pupil without friends gets an
    // empty list and not a ranking of one.
    circle.insert(*userID);
    auto people = ranked(context);
    // A friend without any count still shows, with 0.
    for (const auto& id : circle) {
      if (std::none_of(people.begin(), people.end(), [&](const Person& p) { return p.id == id; })) {
        const auto rows =
            context.store.query("SELECT real_name, province FROM accounts WHERE user_id = ?", {id});
        // These entries go to the end, behind the pupils ranked by total. The circle is a sorted
        // set, so among themselves they are in id order.
        people.push_back({id, rows.empty() ? "" : column(rows.front(), "real_name"),
                          rows.empty() ? "" : column(rows.front(), "province"), 0});
      }
    }
    long long index = 0;
    for (const auto& person : people) {
      if (!circle.count(person.id)) continue;
      // The index counts members of the circle only and advances for each of them, on the page or
      // not. Page 2 with size 10 skips indexes 0 to 9 and takes 10 to 19.
      if (index++ >= (pageIndex - 1) * pageSize && static_cast<long long>(list.size()) < pageSize)
        list.push_back(itemOf(person));
    }
  }
  return StandinReply::json({{"DataList", list}});
}

StandinReply nearlyDays(const StandinRequest& request, StandinContext& context) {
  const auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const auto start = dayOf(request.param("startdate")), end = dayOf(request.param("enddate"));
  if (!start || !end) return badRequest("日期格式不正确");
  // The difference leaves out one end, so 30 here means 31 days with both ends included.
  if (*end < *start || (*end - *start).count() > 30) return badRequest("日期范围不能超过31天");
  const auto today = *dayOf(StandinPupils::dayOf(context.now));
  // Seeded counts are stored by their distance from today, so a larger number is an earlier day.
  // With today the 10th, a range from the 4th to the 8th runs from 6 down to 2.
  const auto before = [&](sys_days day) { return (today - day).count(); };  // days before today
  // Each pupil's total at the end of the day before `start`, and the counts of every day of the range.
  std::map<std::string, long long> total;
  std::map<std::string, std::map<long long, long long>> daily;  // by the day's offset from start
  // Strictly more days before today than the start means earlier than the range. These counts are
  // the base that the days of the range are added to.
  for (const auto& row : context.store.query(
           "SELECT user_id, SUM(count) AS total FROM pupil_days WHERE days_before > ? GROUP BY user_id",
           {std::to_string(before(*start))}))
    total[column(row, "user_id")] += platform::text::integerValue(column(row, "total"));
  // BETWEEN needs the smaller bound first, so the end of the range comes before the start. For a
  // start 6 days back, a row with days_before 6 gets offset 0 and one with 2 gets offset 4.
  for (const auto& row : context.store.query(
           "SELECT user_id, days_before, count FROM pupil_days WHERE days_before BETWEEN ? AND ?",
           {std::to_string(before(*end)), std::to_string(before(*start))}))
    daily[column(row, "user_id")]
         [before(*start) - platform::text::integerValue(column(row, "days_before"))] +=
        platform::text::integerValue(column(row, "count"));
  // Received answers carry a calendar day instead of a distance. They are added to the same
  // totals, so a pupil with both seeded counts and answers has them summed.
  for (const auto& row : context.store.query(
           "SELECT user_id, COUNT(*) AS total FROM pupil_answers WHERE day < ? GROUP BY user_id",
           {textOf(*start)}))
    total[column(row, "user_id")] += platform::text::integerValue(column(row, "total"));
  for (const auto& row : context.store.query("SELECT user_id, day, COUNT(*) AS total FROM pupil_answers"
                                             " WHERE day BETWEEN ? AND ? GROUP BY user_id, day",
                                             {textOf(*start), textOf(*end)})) {
    const auto day = dayOf(column(row, "day"));
    if (day)
      daily[column(row, "user_id")][(*day - *start).count()] +=
          platform::text::integerValue(column(row, "total"));
  }
  ordered_json list = ordered_json::array();
  for (long long offset = 0; offset <= (*end - *start).count(); ++offset) {
    // Moves the totals on to the end of this day before anyone is compared, so the offsets must
    // run upwards without gaps. A pupil first seen within the range gets a total here, starting
    // from 0.
    for (auto& [id, days] : daily) total[id] += days.count(offset) ? days[offset] : 0;
    const long long mine = total.count(*userID) ? total[*userID] : 0;
    long long ahead = 0;
    for (const auto& [id, count] : total)
      if (id != *userID && count > mine) ++ahead;
    const long long dayCount =
        daily.count(*userID) && daily[*userID].count(offset) ? daily[*userID][offset] : 0;
    // Only strictly larger totals are ahead, so equal totals share a rank: with 9, 7 and 7, both
    // pupils with 7 are second. A pupil with nothing done so far gets 0 instead of a rank.
    list.push_back({{"DayQuestionCount", dayCount}, {"PRanking", mine > 0 ? ahead + 1 : 0}});
  }
  return StandinReply::json(list);
}

// The answers received in a range of months, with their subject and outlines.
struct Mark {
  // With outlines asked for, an answer gives one mark per outline of its question; without them
  // outlineID is empty and the answer gives a single mark.
  std::string userID, subjectID, outlineID;
  int year = 0, month = 0;
  bool right = false;
};

std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> monthRange(const StandinRequest& request) {
  const auto begin = monthOf(request.param("begindate")), end = monthOf(request.param("enddate"));
  if (!begin || !end) return std::nullopt;
  // Counts whole months across years: 202311 to 202402 is 12 + (2 - 11) = 3. Both ends are
  // included, so the limit of 6 below allows seven months, and a negative span means the end lies
  // before the begin.
  const int span = (end->first - begin->first) * 12 + (end->second - begin->second);
  if (span < 0 || span > 6) return std::nullopt;
  return std::pair{*begin, *end};
}

std::vector<Mark> marksIn(StandinContext& context, std::pair<int, int> begin, std::pair<int, int> end,
                          bool byOutline) {
  char from[16], to[16];
  std::snprintf(from, sizeof from, "%04d-%02d-01", begin.first, begin.second);
  // Day 31 serves for every month because the days are compared as text: "2024-02-29" sorts before
  // "2024-02-31", and "2024-03-01" after it.
  std::snprintf(to, sizeof to, "%04d-%02d-31", end.first, end.second);
  // A question whose subject is 0 or null takes that of its parent. The outline join accepts
  // points of the question and of its parent, so the same outline can match twice; DISTINCT folds
  // those rows into one, while m.seq in the selection keeps separate answers apart.
  const std::string sql =
      std::string(
          "SELECT DISTINCT m.seq, m.user_id, m.day, m.is_right, COALESCE(NULLIF(q.subject_id, 0), "
          "p.subject_id) AS subject") +
      (byOutline ? ", o.outline_id AS outline" : "") +
      " FROM pupil_marks m JOIN questions q ON q.question_id = m.question_id"
      " LEFT JOIN questions p ON p.question_id = q.parent_id" +
      (byOutline ? " JOIN question_points o ON o.question_id = m.question_id OR o.question_id = q.parent_id"
                 : "") +
      " WHERE m.day BETWEEN ? AND ?";
  std::vector<Mark> marks;
  for (const auto& row : context.store.query(sql, {from, to})) {
    const std::string day = column(row, "day");
    Mark mark{column(row, "user_id"),
              column(row, "subject"),
              byOutline ? column(row, "outline") : "",
              static_cast<int>(platform::text::integerValue(day.substr(0, 4))),
              static_cast<int>(platform::text::integerValue(day.substr(5, 2))),
              column(row, "is_right") == "1"};
    // An answer with a subject neither on the question nor on its parent cannot be grouped and is
    // left out.
    if (!mark.subjectID.empty()) marks.push_back(std::move(mark));
  }
  return marks;
}

// The share (0-100, one decimal) of the group at or below the pupil's accuracy; none when the pupil
// answered nothing of it.
template <typename Key>
std::map<Key, double> percentiles(
    const std::map<Key, std::map<std::string, std::pair<long long, long long>>>& groups,
    const std::string& userID) {
  std::map<Key, double> out;
  for (const auto& [key, scores] : groups) {
    const auto mine = scores.find(userID);
    // The key is left out of the result rather than set to 0, so callers list only groups the
    // pupil took part in.
    if (mine == scores.end() || mine->second.second == 0) continue;
    long long atOrBelow = 0;
    // Compares the two accuracies by cross-multiplying, which avoids rounding. For 1 of 2 against
    // the pupil's 3 of 4 it tests 1 * 4 <= 3 * 2, which holds. The pupil's own score always
    // counts.
    for (const auto& [id, score] : scores)
      if (score.first * mine->second.second <= mine->second.first * score.second) ++atOrBelow;
    // Rounding the thousandfold share and dividing by 10 leaves one decimal: 2 of 3 gives 666.7,
    // then 667, then 66.7.
    out[key] = std::round(1000.0 * static_cast<double>(atOrBelow) / static_cast<double>(scores.size())) / 10;
  }
  return out;
}

StandinReply subjectGroupPr(const StandinRequest& request, StandinContext& context) {
  const auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const auto range = monthRange(request);
  if (!range) return badRequest("月份格式不正确或范围超过7个月");
  // (subject, year, month) → pupil → (right, answered)
  std::map<std::tuple<std::string, int, int>, std::map<std::string, std::pair<long long, long long>>> groups;
  // Read without outlines, so that an answer to a question with several outlines counts once for
  // its subject.
  for (const auto& mark : marksIn(context, range->first, range->second, false)) {
    auto& score = groups[{mark.subjectID, mark.year, mark.month}][mark.userID];
    score.first += mark.right ? 1 : 0;
    ++score.second;
  }
  std::map<std::string, ordered_json> subjects;
  for (const auto& [key, pr] : percentiles(groups, *userID)) {
    const auto& [subject, year, month] = key;
    auto& item = subjects[subject];
    // The first month of a subject creates its entry. The keys are sorted by subject, year and
    // month, so "PrInfo" comes out in time order.
    if (item.is_null())
      item = {{"SubjectID", platform::text::integerValue(subject)},
              {"SubjectName", nameIn(subjectNames(), subject, "学科")},
              {"PrInfo", ordered_json::array()}};
    item["PrInfo"].push_back({{"Year", year}, {"Month", month}, {"Pr", pr}});
  }
  ordered_json list = ordered_json::array();
  for (auto& [id, item] : subjects) list.push_back(std::move(item));
  return StandinReply::json(list);
}

StandinReply outlinePrs(const StandinRequest& request, StandinContext& context) {
  const auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const auto range = monthRange(request);
  const auto subjectID = wholeNumber(request.param("subjectid"));
  if (!range || !subjectID) return badRequest("学科或月份格式不正确或范围超过7个月");
  // (subject, outline) → pupil → (right, answered)
  std::map<std::pair<std::string, std::string>, std::map<std::string, std::pair<long long, long long>>>
      groups;
  for (const auto& mark : marksIn(context, range->first, range->second, true)) {
    // Subject 0 switches the filter off. The ids are compared as numbers because the mark holds
    // its subject as text.
    if (*subjectID != 0 && platform::text::integerValue(mark.subjectID) != *subjectID) continue;
    auto& score = groups[{mark.subjectID, mark.outlineID}][mark.userID];
    score.first += mark.right ? 1 : 0;
    ++score.second;
  }
  std::map<std::string, ordered_json> subjects;
  for (const auto& [key, pr] : percentiles(groups, *userID)) {
    const auto& [subject, outline] = key;
    auto& item = subjects[subject];
    if (item.is_null())
      item = {{"SubjectID", platform::text::integerValue(subject)},
              {"SubjectName", nameIn(subjectNames(), subject, "学科")},
              {"GoodOutlines", ordered_json::array()},
              {"BadOutlines", ordered_json::array()}};
    // The unrounded-looking edge is included: a rank of exactly 50 is good. "QuestionCount" is the
    // number of the pupil's answers in the outline, repeated answers to a question included; the
    // two at() calls find their entries because percentiles() returns only keys under which the
    // pupil has a score.
    item[pr >= 50 ? "GoodOutlines" : "BadOutlines"].push_back(
        {{"OutlineID", platform::text::integerValue(outline)},
         {"OutlineName", nameIn(outlineNames(), outline, "知识点")},
         {"Pr", pr},
         {"QuestionCount", groups.at(key).at(*userID).second}});
  }
  ordered_json list = ordered_json::array();
  for (auto& [id, item] : subjects) list.push_back(std::move(item));
  return StandinReply::json(list);
}

}  // namespace

void addReportTabHandlers(StandinHandlers& handlers) {
  // Only the friendships table is added here. The schema and the bank of StandinPupils, which
  // these handlers read through, are registered in addReportHandlers.
  handlers.addSchema(kFriendships);
  handlers.add("GET", "/report/gettopicranking", &topicRanking);
  handlers.add("GET", "/report/getusersdoquestionrank", &friendsRanking);
  handlers.add("GET", "/report/getnearlydaysranking", &nearlyDays);
  handlers.add("GET", "/report/mysubjectgrouppr", &subjectGroupPr);
  handlers.add("GET", "/report/getusersubjectgoodandbadoutlineprs", &outlinePrs);
}

}  // namespace zorbe::standin
