/*
 * Counts the questions pupils have done, from two sources with different clocks. pupil_days holds
 * the demo pupils' past as numbers of days before today, so it moves along with the calendar,
 * while pupil_answers holds one row for an answer under its fixed Shanghai date. everyone adds
 * both together by user id, and countsOf picks one pupil out of that result. loadBank fills the
 * first source through add, and countAnswer fills the second, with a row in pupil_marks too when
 * question and result are given.
 */
#include "standin/StandinPupils.h"

#include <map>
#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"
#include "platform/text/BoundedJson.h"
#include "platform/text/Text.h"
#include "platform/time/Time.h"
#include "standin/StandinQuestions.h"

namespace zorbe::standin {

using nlohmann::ordered_json;

namespace {

// An absent or NULL column counts as 0, so sums can be added without a check.
long long number(const StandinStore::Row& row, const char* column) {
  const auto found = row.find(column);
  return found == row.end() || !found->second ? 0 : platform::text::integerValue(*found->second);
}

}  // namespace

// Days are stored as "yyyy-MM-dd" text, whose text order is date order; the comparisons in
// everyone and the indexes on day depend on that. The index that starts with days_before also
// carries user and count, so a range of days can be summed from the index alone.
const char* StandinPupils::schema() {
  return "CREATE TABLE IF NOT EXISTS pupils ("
         " user_id TEXT PRIMARY KEY, name TEXT NOT NULL, province TEXT NOT NULL, city TEXT NOT NULL);"
         "CREATE TABLE IF NOT EXISTS pupil_days ("
         " user_id TEXT NOT NULL, days_before INTEGER NOT NULL, count INTEGER NOT NULL,"
         " PRIMARY KEY (user_id, days_before));"
         "CREATE TABLE IF NOT EXISTS pupil_answers (seq INTEGER PRIMARY KEY, user_id TEXT NOT NULL, day TEXT "
         "NOT NULL);"
         "CREATE INDEX IF NOT EXISTS pupil_answers_user ON pupil_answers(user_id, day);"
         "CREATE INDEX IF NOT EXISTS pupil_answers_day ON pupil_answers(day, user_id);"
         "CREATE INDEX IF NOT EXISTS pupil_days_before ON pupil_days(days_before, user_id, count);"
         "CREATE TABLE IF NOT EXISTS pupil_marks (seq INTEGER PRIMARY KEY, user_id TEXT NOT NULL,"
         " question_id INTEGER NOT NULL, is_right INTEGER NOT NULL, day TEXT NOT NULL);"
         "CREATE INDEX IF NOT EXISTS pupil_marks_day ON pupil_marks(day, question_id, user_id, is_right);";
}

// The day changes at midnight in Shanghai, not in UTC: 17:30 UTC already belongs to the next day,
// at 01:30. Writing and counting both go through here, so that their dates agree.
std::string StandinPupils::dayOf(platform::TimePoint time) {
  return platform::time::format(time, "yyyy-MM-dd", "Asia/Shanghai");
}

bool StandinPupils::add(StandinStore& store, const Pupil& pupil) {
  return store.transaction([&] {
    // The old days go first. Otherwise days missing from the new list would linger, and the others
    // would collide with the primary key. Answers already received for the pupil are left as they
    // are.
    if (!store.execute("INSERT OR REPLACE INTO pupils (user_id, name, province, city) VALUES (?, ?, ?, ?)",
                       {pupil.userID, pupil.name, pupil.province, pupil.city}) ||
        !store.execute("DELETE FROM pupil_days WHERE user_id = ?", {pupil.userID}))
      return false;
    // Index 0 is yesterday, hence i + 1. Zero days get no row but keep their place: {3, 0, 5}
    // stores 3 for one day before and 5 for three days before.
    for (std::size_t i = 0; i < pupil.daily.size(); ++i) {
      if (pupil.daily[i] == 0) continue;
      if (!store.execute("INSERT INTO pupil_days (user_id, days_before, count) VALUES (?, ?, ?)",
                         {pupil.userID, std::to_string(i + 1), std::to_string(pupil.daily[i])}))
        return false;
    }
    return true;
  });
}

// An unreadable file or a top value other than an array is logged and gives 0. Entries that are
// not objects are skipped, and a pupil that can't be stored is left out of the result without
// stopping the rest.
std::size_t StandinPupils::loadBank(StandinStore& store, const std::filesystem::path& bank) {
  const auto file = StandinQuestions::bankFolder(bank) / "pupils.json";
  const auto text = platform::readFile(file);
  const ordered_json list = text ? platform::BoundedJson::parse(*text).value : ordered_json();
  if (!list.is_array()) {
    platform::log::error("stand-in bank: no pupil list in {}", file.string());
    return 0;
  }
  std::size_t stored = 0;
  for (const auto& item : list) {
    if (!item.is_object()) continue;
    Pupil pupil{platform::text::valueText(item, "userID"),
                item.value("name", ""),
                item.value("province", ""),
                item.value("city", ""),
                {}};
    if (auto daily = item.find("daily"); daily != item.end() && daily->is_array()) {
      // A value that is not an integer becomes 0 instead of being dropped, since dropping it would
      // move the later counts one day closer to today.
      for (const auto& count : *daily)
        pupil.daily.push_back(count.is_number_integer() ? count.get<long long>() : 0);
    }
    stored += add(store, pupil) ? 1 : 0;
  }
  return stored;
}

bool StandinPupils::countAnswer(StandinStore& store, const std::string& userID, platform::TimePoint now) {
  return store.execute("INSERT INTO pupil_answers (user_id, day) VALUES (?, ?)", {userID, dayOf(now)});
}

bool StandinPupils::countAnswer(StandinStore& store, const std::string& userID, platform::TimePoint now,
                                const std::string& questionID, bool right) {
  // The && keeps a mark from being written for an answer that was not counted.
  return countAnswer(store, userID, now) &&
         store.execute("INSERT INTO pupil_marks (user_id, question_id, is_right, day) VALUES (?, ?, ?, ?)",
                       {userID, questionID, right ? "1" : "0", dayOf(now)});
}

// This builds the counts of all pupils to return one, so a caller that needs several should call
// everyone once. A pupil without counts gets zeros.
StandinPupils::Counts StandinPupils::countsOf(StandinStore& store, const std::string& userID,
                                              platform::TimePoint now) {
  for (const auto& [id, counts] : everyone(store, now)) {
    if (id == userID) return counts;
  }
  return {};
}

std::vector<std::pair<std::string, StandinPupils::Counts>> StandinPupils::everyone(StandinStore& store,
                                                                                   platform::TimePoint now) {
  std::map<std::string, Counts> counts;
  for (const auto& row :
       store.query("SELECT user_id, SUM(count) AS total FROM pupil_days GROUP BY user_id")) {
    counts[row.at("user_id").value_or("")].beforeToday += number(row, "total");
  }
  const std::string today = dayOf(now);
  // SQLite comparisons yield 1 or 0, so summing them counts the matching rows. A pupil with 40
  // from pupil_days, two answers yesterday and three today ends with beforeToday 42 and today 3.
  // Rows dated after the day of now fall into neither sum.
  for (const auto& row : store.query("SELECT user_id, SUM(day < ?1) AS before_today, SUM(day = ?1) AS today "
                                     "FROM pupil_answers GROUP BY user_id",
                                     {today})) {
    auto& pupil = counts[row.at("user_id").value_or("")];
    pupil.beforeToday += number(row, "before_today");
    pupil.today += number(row, "today");
  }
  // The map is keyed by user id, so the list comes out sorted by id as text.
  return {counts.begin(), counts.end()};
}

}  // namespace zorbe::standin
