// "/question/GetMissionList": the notices of the signed-in pupil (and those for every pupil).
#include <nlohmann/json.hpp>

#include "standin/StandinAccounts.h"
#include "standin/StandinHandlers.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

// Serves notices from a table that is filled with three of them when the schema runs. A NULL
// user_id marks a notice for every pupil, and missionList merges those with the pupil's own in id
// order. The seed rows have fixed ids and use OR IGNORE, so running the schema again neither
// duplicates them nor overwrites a changed row.
constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS notices ("
    " id INTEGER PRIMARY KEY, user_id TEXT, type_id TEXT NOT NULL, title TEXT NOT NULL, note TEXT NOT NULL,"
    " url TEXT, body TEXT, begin_time TEXT NOT NULL, end_time TEXT NOT NULL, create_time TEXT NOT NULL,"
    " create_user TEXT NOT NULL DEFAULT '1', icon TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT "
    "'1');"
    "INSERT OR IGNORE INTO notices (id, user_id, type_id, title, note, url, body, begin_time, end_time, "
    "create_time)"
    " VALUES (1, NULL, '3', '期中复习安排', '期中考试前两周，每天完成一套推荐练习。', NULL,"
    " '<h3>期中复习安排</h3><p>每天完成一套推荐练习，周五查看高频错题。</p>', '2015/09/01 08:00:00',"
    " '2099/12/31 23:59:59', '2015/09/01 08:00:00');"
    "INSERT OR IGNORE INTO notices (id, user_id, type_id, title, note, url, body, begin_time, end_time, "
    "create_time)"
    " VALUES (2, NULL, '2', '学习周报', '查看本周的学习情况。', 'apps.zorbe.test/weekly?token={param1}', "
    "NULL,"
    " '2015/09/01 08:00:00', '2099/12/31 23:59:59', '2015/09/02 08:00:00');"
    "INSERT OR IGNORE INTO notices (id, user_id, type_id, title, note, url, body, begin_time, end_time, "
    "create_time)"
    " VALUES (3, NULL, '1', '新功能上线', '升级到新版本后可查看错题视频讲解。', NULL, NULL,"
    " '2015/09/01 08:00:00', '2099/12/31 23:59:59', '2015/09/03 08:00:00');";

StandinReply missionList(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  // IS NULL needs its own test, since in SQL a comparison of NULL with "=" is never true. The
  // begin and end times are passed on to the client and do not filter the rows.
  auto rows =
      context.store.query("SELECT * FROM notices WHERE user_id IS NULL OR user_id = ? ORDER BY id", {userID});
  auto list = nlohmann::ordered_json::array();
  // A NULL column becomes a JSON null and not an empty string; notice 2 has no body, so its "Body"
  // is null.
  auto text = [](const StandinStore::Row& row, const char* column) {
    auto it = row.find(column);
    return it != row.end() && it->second ? nlohmann::ordered_json(*it->second) : nlohmann::ordered_json();
  };
  for (const auto& row : rows) {
    // The id goes out as a number, the other columns as text. Dereferencing it directly is
    // possible because an INTEGER PRIMARY KEY is never NULL.
    nlohmann::ordered_json item = {{"ID", std::stoll(*row.at("id"))},
                                   {"TypeID", text(row, "type_id")},
                                   {"Title", text(row, "title")},
                                   {"Note", text(row, "note")},
                                   {"Body", text(row, "body")},
                                   {"BeginTime", text(row, "begin_time")},
                                   {"EndTime", text(row, "end_time")},
                                   {"CreateTime", text(row, "create_time")},
                                   {"CreateUser", text(row, "create_user")},
                                   {"Icon", text(row, "icon")},
                                   {"Status", text(row, "status")}};
    // Unlike "Body", a missing url leaves the key out altogether: notices 1 and 3 have no "Url".
    // Notice 2 sends its address with "{param1}" still in it; nothing is filled in here.
    if (row.at("url")) item["Url"] = *row.at("url");
    list.push_back(item);
  }
  return StandinReply::json(list);
}

}  // namespace

void addNoticeHandlers(StandinHandlers& handlers) {
  handlers.addSchema(kTables);
  handlers.add("GET", "/question/GetMissionList", &missionList);
}

}  // namespace zorbe::standin
