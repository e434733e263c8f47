// "/msg/getall": the pupil's messages (sent to or by the pupil) whose id is above "maxID", oldest
// first.
#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/text/Text.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinHandlers.h"
#include "standin/StandinMessages.h"
#include "standin/StandinPapers.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;

StandinReply allMessages(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const long long maxID = std::max(0LL, platform::text::integerValue(request.param("maxID").value_or("0")));
  auto rows = context.store.query(
      "SELECT * FROM messages WHERE (to_user = ?1 OR from_user = ?1) AND id > ?2 ORDER BY id",
      {userID, std::to_string(maxID)});
  auto text = [](const StandinStore::Row& row, const char* column) {
    auto it = row.find(column);
    return it != row.end() && it->second ? *it->second : std::string();
  };
  auto number = [&](const StandinStore::Row& row, const char* column) {
    return platform::text::integerValue(text(row, column));
  };
  ordered_json list = ordered_json::array();
  for (const auto& row : rows) {
    const auto created = platform::TimePoint{std::chrono::milliseconds(number(row, "created_ms"))};
    list.push_back({{"ID", number(row, "id")},
                    {"RefferID", number(row, "reffer_id")},
                    {"CreateTime", StandinPapers::serviceTime(created)},
                    {"FromUser", number(row, "from_user")},
                    {"ToUser", number(row, "to_user")},
                    {"MsgType", number(row, "msg_type")},
                    {"MsgContent", text(row, "content")},
                    {"IsRead", number(row, "is_read")},
                    {"IsPublic", number(row, "is_public")},
                    {"IsReply", number(row, "is_reply")},
                    {"RealName", text(row, "real_name")},
                    {"UserFace", text(row, "user_face")},
                    {"ExpandInfo", text(row, "expand_info")}});
  }
  return StandinReply::json(list);
}

}  // namespace

void addMessageHandlers(StandinHandlers& handlers) {
  handlers.addSchema(StandinMessages::schema());
  handlers.add("GET", "/msg/getall", &allMessages);
}

}  // namespace zorbe::standin
