// The teaching centre's lessons and the pupils' check-in:
//   POST /file/getresourceinfo {"code", "accessToken"}: the lesson of a teacher's code (Base64 of
//        {"T": "09", "LessonID": n}) as the confirmation panel reads it;
//   POST /file/addresource {"code", "content", "accessToken"}: confirms the lesson once, replying the
//        JSON string "ok" (anything refused: the JSON string "error");
//   GET  /month/<token> (the web site): the pupil's lessons of the month with "已签到" or "未签到",
//        sent "no-store"; 401 for an unknown token;
//   POST /_standin/lessons {"userID" | "username" | "accessToken", "subject", "teacher",
//        "daysFromToday": 0, "start": "08:30", "end": "10:00"} → {"msg": "ok", "LessonID", "code"}.
// The demo account has lesson 1 every day (数学, 08:30 to 10:00); the service's days are those of
// UTC+8.
#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/net/Url.h"
#include "platform/text/Base64.h"
#include "platform/text/Text.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinHandlers.h"
#include "standin/StandinPapers.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;
namespace text = platform::text;

// Keeps the lessons in one table and lets a pupil confirm one by presenting a teacher's code. The
// code carries just a lesson id; lessonOf turns that id and the current time into a Lesson, and
// both file endpoints test the result for the same things: the pupil's own lesson, held today, not
// yet confirmed. confirmLesson stores the day it confirmed, and lessonInfo and monthPage read that
// day back as the confirmed state. Days are passed around as the UTC milliseconds of midnight in
// UTC+8, so two days can be compared for equality.
constexpr long long kDayMs = 86'400'000;
constexpr long long kZoneMs = 8 * 3'600'000;  // UTC+8

// daily = 1: the lesson is held every day (day_start_ms unused).
constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS lessons ("
    " id INTEGER PRIMARY KEY, user_id TEXT NOT NULL, subject TEXT NOT NULL, teacher TEXT NOT NULL,"
    " daily INTEGER NOT NULL DEFAULT 0, day_start_ms INTEGER, start_minute INTEGER NOT NULL,"
    " end_minute INTEGER NOT NULL, confirmed_day_ms INTEGER);"
    "INSERT OR IGNORE INTO lessons (id, user_id, subject, teacher, daily, start_minute, end_minute)"
    " VALUES (1, '10001', '数学', '王老师', 1, 510, 600);";

// Shifts into UTC+8, cuts down to the day and shifts back. 72,000,000 ms (1 January 1970, 20:00
// UTC) becomes 100,800,000; taking off the remainder 14,400,000 and the zone's 28,800,000 leaves
// 57,600,000, which is midnight of 2 January in UTC+8.
long long dayStartOf(platform::TimePoint now) {
  const long long ms = StandinPapers::millisecondsOf(now) + kZoneMs;
  // The second modulo keeps the remainder from going negative for times before 1970, so the result
  // is still the start of the day and not its end.
  return ms - ((ms % kDayMs) + kDayMs) % kDayMs - kZoneMs;
}

// A column that is absent and one that is NULL both come back as empty text, so callers cannot
// tell the two apart.
std::string column(const StandinStore::Row& row, const char* name) {
  auto it = row.find(name);
  return it != row.end() && it->second ? *it->second : std::string();
}

// A table row as seen at one moment: for a daily lesson the day and the confirmed flag depend on
// the time given to lessonOf, so a Lesson should not be kept beyond its request.
struct Lesson {
  long long id = 0;
  std::string userID, subject, teacher;
  long long dayStartMs = 0;  // the day it is held (today for a daily lesson)
  // Minutes after midnight in UTC+8: 510 is 08:30 and 600 is 10:00.
  long long startMinute = 0, endMinute = 0;
  bool confirmed = false;  // on that day
};

// Looks up by id alone and returns nullopt when there is no such row. The owner and the day are
// not checked here; that is left to the callers.
std::optional<Lesson> lessonOf(StandinStore& store, long long id, platform::TimePoint now) {
  auto rows = store.query("SELECT * FROM lessons WHERE id = ?", {std::to_string(id)});
  if (rows.empty()) return std::nullopt;
  const auto& row = rows.front();
  Lesson lesson;
  lesson.id = id;
  lesson.userID = column(row, "user_id");
  lesson.subject = column(row, "subject");
  lesson.teacher = column(row, "teacher");
  lesson.dayStartMs =
      column(row, "daily") == "1" ? dayStartOf(now) : text::integerValue(column(row, "day_start_ms"));
  lesson.startMinute = text::integerValue(column(row, "start_minute"));
  lesson.endMinute = text::integerValue(column(row, "end_minute"));
  const std::string confirmed = column(row, "confirmed_day_ms");
  // Comparing days makes a daily lesson open again each day: yesterday's confirmation no longer
  // equals today's start. A lesson never confirmed has NULL here and is ruled out before the
  // comparison.
  lesson.confirmed = !confirmed.empty() && text::integerValue(confirmed) == lesson.dayStartMs;
  return lesson;
}

// The +0800 is only appended; the milliseconds remain a UTC instant and must not be shifted by the
// caller.
std::string serviceTime(long long ms) { return "/Date(" + std::to_string(ms) + "+0800)/"; }

// The lesson id of a teacher's code; nullopt for anything else.
std::optional<long long> lessonIDOfCode(const std::string& code) {
  auto bytes = platform::Base64::decode(code);
  if (!bytes) return std::nullopt;
  // With exceptions turned off, text that is no JSON yields a discarded value, which the is_object
  // test below rejects.
  auto json = ordered_json::parse(*bytes, nullptr, false);
  // The object test has to come first, because the key lookups after it need an object. The "09"
  // must match what StandinLessons::code writes.
  if (!json.is_object() || text::valueText(json, "T") != "09" || !json.contains("LessonID"))
    return std::nullopt;
  const long long id = text::integerValue(text::valueText(json["LessonID"]));
  return id > 0 ? std::optional(id) : std::nullopt;
}

// For requests that lead to no lesson at all. A lesson that was found but may not be confirmed is
// answered with "IsCheck" 0 and a reason instead.
StandinReply lookupError(const std::string& code, const std::string& message) {
  return StandinReply::json({{"error", code}, {"errormsg", message}});
}

// Changes nothing in the store; confirming is a separate request to confirmLesson. The checks run
// in order, and the first that fails supplies the message.
StandinReply lessonInfo(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return lookupError("10002", "无效的访问令牌");
  const ordered_json body = request.json();
  auto id = lessonIDOfCode(body.is_object() ? text::valueText(body, "code") : std::string());
  auto lesson = id ? lessonOf(context.store, *id, context.now) : std::nullopt;
  if (!lesson) return lookupError("1", "二维码无效");
  auto refused = [](const char* why) { return StandinReply::json({{"IsCheck", 0}, {"Msg", why}}); };
  if (lesson->userID != *userID) return refused("这不是你的课程");
  // A daily lesson passes always, since lessonOf gave it today's start from the same context.now;
  // one time for the whole request also means midnight cannot fall between the two calculations.
  if (lesson->dayStartMs != dayStartOf(context.now)) return refused("这不是今天的课程");
  if (lesson->confirmed) return refused("这节课已经确认过了");
  // Minutes become milliseconds on top of the day's start: 510 * 60,000 is 30,600,000 ms, or
  // 08:30.
  return StandinReply::json({{"IsCheck", 1},
                             {"StartTime", serviceTime(lesson->dayStartMs + lesson->startMinute * 60'000)},
                             {"EndTime", serviceTime(lesson->dayStartMs + lesson->endMinute * 60'000)},
                             {"SubjecyName", lesson->subject},
                             {"TeacherName", lesson->teacher}});
}

// Repeats the checks of lessonInfo, because nothing ties this request to an earlier lookup and the
// lesson may have been confirmed in between. The reply does not say which check failed.
StandinReply confirmLesson(const StandinRequest& request, StandinContext& context) {
  const auto refused = StandinReply::json("error");
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return refused;
  const ordered_json body = request.json();
  auto id = lessonIDOfCode(body.is_object() ? text::valueText(body, "code") : std::string());
  auto lesson = id ? lessonOf(context.store, *id, context.now) : std::nullopt;
  // The test for an absent lesson must stay first, as the others dereference it.
  if (!lesson || lesson->userID != *userID || lesson->dayStartMs != dayStartOf(context.now) ||
      lesson->confirmed)
    return refused;
  // Writes the day and not a plain flag, so a second attempt on the same day is refused while a
  // daily lesson can be confirmed again tomorrow.
  context.store.query("UPDATE lessons SET confirmed_day_ms = ? WHERE id = ?",
                      {std::to_string(lesson->dayStartMs), std::to_string(lesson->id)});
  return StandinReply::json("ok");
}

// Goes through the input once, so text already holding "&lt;" comes out as "&amp;lt;" and shows as
// typed. The bytes of Chinese characters match none of the cases and pass unchanged.
std::string escaped(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// 510 gives 510 / 60 = 8 and 510 % 60 = 30, so "08:30"; the modulo 24 turns 1440 into "00:00".
std::string clock(long long minute) {
  const auto twoDigits = [](long long value) { return (value < 10 ? "0" : "") + std::to_string(value); };
  return twoDigits(minute / 60 % 24) + ":" + twoDigits(minute % 60);
}

StandinReply monthPage(const StandinRequest& request, StandinContext& context) {
  const std::string token = platform::Url::decode(request.path.substr(std::string("/month/").size()));
  auto userID = StandinAccounts::userOfToken(context.store, token);
  if (!userID) return StandinReply::text("<html><body>401 Unauthorized</body></html>", 401);
  const long long today = dayStartOf(context.now);
  // Adding the zone makes the UTC calendar date equal the local one. Midnight in UTC+8 is 16:00
  // UTC of the day before, so without it the first of a month would count to the previous month.
  const auto days = std::chrono::floor<std::chrono::days>(
      std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(today + kZoneMs)));
  const std::chrono::year_month_day date{days};
  std::string rows;
  // Fetches only the ids and lets lessonOf read each row, which keeps the rules for daily and
  // confirmed lessons in one place.
  for (const auto& row :
       context.store.query("SELECT id FROM lessons WHERE user_id = ? ORDER BY id", {*userID})) {
    auto lesson = lessonOf(context.store, text::integerValue(column(row, "id")), context.now);
    if (!lesson) continue;
    const std::chrono::year_month_day held{
        std::chrono::floor<std::chrono::days>(std::chrono::sys_time<std::chrono::milliseconds>(
            std::chrono::milliseconds(lesson->dayStartMs + kZoneMs)))};
    // The year is compared too, or lessons of the same month in other years would show. A daily
    // lesson gives a single row, dated today.
    if (held.year() != date.year() || held.month() != date.month()) continue;
    char day[16];
    std::snprintf(day, sizeof day, "%04d-%02u-%02u", static_cast<int>(held.year()),
                  static_cast<unsigned>(held.month()), static_cast<unsigned>(held.day()));
    // Subject and teacher are free text that addLesson takes from a request, so they are escaped;
    // the other cells are built from numbers and fixed words.
    rows += "<tr><td>" + std::string(day) + " " + clock(lesson->startMinute) + "~" +
            clock(lesson->endMinute) + "</td><td>" + escaped(lesson->subject) + "</td><td>" +
            escaped(lesson->teacher) + "</td><td>" + (lesson->confirmed ? "已签到" : "未签到") + "</td></tr>";
  }
  // In UTF-8 the two Chinese characters take three bytes each, so "2015年12月" needs 12 bytes and
  // the NUL.
  char month[16];
  std::snprintf(month, sizeof month, "%04d年%u月", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()));
  StandinReply reply =
      StandinReply::text("<html><head><title>我的课程表</title></head><body><h1>" + std::string(month) +
                             "</h1><table>" + rows + "</table></body></html>",
                         200);
  reply.contentType = "text/html; charset=utf-8";
  // Keeps a stored copy from still showing "未签到" after the pupil has checked in.
  reply.headers.emplace_back("Cache-Control", "no-store");
  return reply;
}

// "08:30" gives 8 * 60 + 30 = 510. "8:30" fails on its length and "24:00" on its hour, so 23:59 is
// the latest time.
std::optional<long long> minuteOf(const std::string& clockText) {
  if (clockText.size() != 5 || clockText[2] != ':') return std::nullopt;
  const long long hours = text::integerValue(clockText.substr(0, 2)),
                  minutes = text::integerValue(clockText.substr(3));
  if (hours > 23 || minutes > 59) return std::nullopt;
  return hours * 60 + minutes;
}

StandinReply addLesson(const StandinRequest& request, StandinContext& context) {
  const ordered_json body = request.json();
  if (!body.is_object()) return StandinReply::error("invalid_request", "the body is no JSON object");
  std::optional<std::string> userID;
  // The first key present decides: a request with an unknown accessToken is refused even if it
  // also has a valid username.
  if (body.contains("accessToken")) {
    userID = StandinAccounts::userOfToken(context.store, text::valueText(body, "accessToken"));
  } else if (body.contains("username")) {
    auto rows = context.store.query("SELECT user_id FROM accounts WHERE username = ?",
                                    {text::valueText(body, "username")});
    if (!rows.empty()) userID = rows.front().at("user_id");
  } else if (body.contains("userID")) {
    userID = text::valueText(body, "userID");
  }
  // Also covers a userID taken straight from the body, which must name an existing account.
  if (!userID || context.store.query("SELECT 1 FROM accounts WHERE user_id = ?", {userID}).empty())
    return StandinReply::error("invalid_request", "no such pupil");
  const auto start = minuteOf(body.contains("start") ? text::valueText(body, "start") : "08:30");
  const auto end = minuteOf(body.contains("end") ? text::valueText(body, "end") : "10:00");
  // An end equal to or before the start is refused, so a lesson cannot run past midnight.
  if (!start || !end || *end <= *start)
    return StandinReply::error("invalid_request", "start and end are HH:mm");
  const long long daysFromToday =
      body.contains("daysFromToday") ? text::integerValue(text::valueText(body, "daysFromToday")) : 0;
  // daily takes its default 0 and confirmed_day_ms stays NULL, so the lesson is a single,
  // unconfirmed one. Its day is fixed now: a daysFromToday of 1 stores today's start plus
  // 86,400,000. RETURNING hands back the new id without a second query.
  auto rows = context.store.query(
      "INSERT INTO lessons (user_id, subject, teacher, day_start_ms, start_minute, end_minute)"
      " VALUES (?, ?, ?, ?, ?, ?) RETURNING id",
      {userID, body.contains("subject") ? text::valueText(body, "subject") : "数学",
       body.contains("teacher") ? text::valueText(body, "teacher") : "王老师",
       std::to_string(dayStartOf(context.now) + daysFromToday * kDayMs), std::to_string(*start),
       std::to_string(*end)});
  if (rows.empty()) return StandinReply::error("store", "the lesson was not stored", 500);
  const long long id = text::integerValue(column(rows.front(), "id"));
  return StandinReply::json({{"msg", "ok"}, {"LessonID", id}, {"code", StandinLessons::code(id)}});
}

}  // namespace

// The counterpart of lessonIDOfCode; the two must agree on the keys and on "09". For lesson 1 it
// encodes {"T":"09","LessonID":1}.
std::string StandinLessons::code(long long lessonID) {
  return platform::Base64::encode(ordered_json({{"T", "09"}, {"LessonID", lessonID}}).dump());
}

void addLessonHandlers(StandinHandlers& handlers) {
  // The seed row has a fixed id and is inserted with OR IGNORE, so running the schema again keeps
  // lesson 1 and its confirmation.
  handlers.addSchema(kTables);
  handlers.add("POST", "/file/getresourceinfo", &lessonInfo);
  handlers.add("POST", "/file/addresource", &confirmLesson);
  handlers.add("GET", "/month/*", &monthPage);
  handlers.add("POST", "/_standin/lessons", &addLesson);
}

}  // namespace zorbe::standin
