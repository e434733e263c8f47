// "/msg/savepushuser" and "/msg/ExitPushUser": the push channels registered for each pupil.
#include <nlohmann/json.hpp>

#include "platform/text/Text.h"
#include "standin/StandinHandlers.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;

// Keeps a table of push channels and the pupil each belongs to. Both endpoints first pass refusal,
// then read the body through this function, which turns an absent or null key into SQL NULL.
// Saving replaces the channel's earlier row, and leaving deletes the pupil's rows.
StandinStore::Value field(const ordered_json& body, const char* key) {
  if (!body.contains(key) || body[key].is_null()) return std::nullopt;
  return platform::text::valueText(body[key]);
}

// The checks both endpoints share; an error reply, or nullopt when the request may go on.
std::optional<StandinReply> refusal(const StandinRequest& request, const ordered_json& body) {
  if (request.accessToken().empty()) return StandinReply::error("invalid_token", "缺少 accessToken", 401);
  // Must come before the UserID check, since field looks up keys and needs an object.
  if (!body.is_object()) return StandinReply::error("invalid_body", "请求内容不是 JSON 对象");
  // user_id is NOT NULL in the table, so a missing one is caught here and not by a failing insert.
  if (!field(body, "UserID")) return StandinReply::error("invalid_body", "缺少 UserID");
  return std::nullopt;
}

// The table has no key or unique constraint; one row per channel holds only because savePushUser
// deletes before it inserts.
constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS push_users ("
    " user_id TEXT NOT NULL, baidu_user_id TEXT, channel_id TEXT, app_id TEXT, device_type TEXT,"
    " baidu_app_id TEXT, product_id TEXT);";

// The delete compares with IS, which treats two NULLs as equal, so a registration without a
// channel id also replaces its predecessor.
StandinReply savePushUser(const StandinRequest& request, StandinContext& context) {
  ordered_json body = request.json();
  if (auto refused = refusal(request, body)) return *refused;
  // One registration per channel: a channel registered again moves to the new pupil.
  context.store.execute("DELETE FROM push_users WHERE baidu_user_id IS ? AND channel_id IS ?",
                        {field(body, "BaiduUserID"), field(body, "ChannelID")});
  context.store.execute(
      "INSERT INTO push_users (user_id, baidu_user_id, channel_id, app_id, device_type, baidu_app_id, "
      "product_id)"
      " VALUES (?, ?, ?, ?, ?, ?, ?)",
      {field(body, "UserID"), field(body, "BaiduUserID"), field(body, "ChannelID"), field(body, "AppID"),
       field(body, "DeviceType"), field(body, "BaiduAppID"), field(body, "ProductID")});
  return StandinReply::json({{"result", 1}, {"msg", "ok"}});
}

StandinReply exitPushUser(const StandinRequest& request, StandinContext& context) {
  ordered_json body = request.json();
  if (auto refused = refusal(request, body)) return *refused;
  // ChannelID is bound twice. Without it the first test is true and all the pupil's rows go; with
  // it only that channel does. For a pupil with two channels, "removed" is 2 or 1.
  auto removed =
      context.store.update("DELETE FROM push_users WHERE user_id = ? AND (? IS NULL OR channel_id = ?)",
                           {field(body, "UserID"), field(body, "ChannelID"), field(body, "ChannelID")});
  // Having nothing to delete still counts as success, with "removed" 0.
  return StandinReply::json({{"result", 1}, {"msg", "ok"}, {"removed", removed.value_or(0)}});
}

}  // namespace

void addPushHandlers(StandinHandlers& handlers) {
  handlers.addSchema(kTables);
  handlers.add("POST", "/msg/savepushuser", &savePushUser);
  handlers.add("POST", "/msg/ExitPushUser", &exitPushUser);
}

}  // namespace zorbe::standin
