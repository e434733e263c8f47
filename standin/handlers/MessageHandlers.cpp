// "/msg/getall": the pupil's messages (sent to or by the pupil) whose id is above "maxID", oldest
// first; a message reads as read for its sender and as stored (unread until the store says
// otherwise) for its receiver; the service never marks one read. "/msg/send": a chat or a
// feedback message from the pupil of the token; feedback gets the system's answer in its thread.
// A stand-in started on an explicit bank (the run command) holds the demo pupils' messages.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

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
                    {"IsRead", text(row, "from_user") == *userID ? 1 : number(row, "is_read")},
                    {"IsPublic", number(row, "is_public")},
                    {"IsReply", number(row, "is_reply")},
                    {"RealName", text(row, "real_name")},
                    {"UserFace", text(row, "user_face")},
                    {"ExpandInfo", text(row, "expand_info")}});
  }
  return StandinReply::json(list);
}

// A body value as text (a number as its digits); nullopt when absent or of another type.
std::optional<std::string> textOf(const ordered_json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !(it->is_string() || it->is_number_integer())) return std::nullopt;
  return platform::text::valueText(*it);
}

StandinReply invalid(const std::string& reason) { return StandinReply::error("invalid_body", reason); }

constexpr const char* kFeedbackAnswer = "感谢你的反馈，小禾老师已经收到，会尽快处理。";

StandinReply sendMessage(const StandinRequest& request, StandinContext& context) {
  auto sender = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!sender) return StandinAccounts::unknownToken();
  const ordered_json body = request.json();
  if (!body.is_object()) return invalid("请求内容不是 JSON 对象");
  const auto content = textOf(body, "content");
  if (!content || content->empty()) return invalid("消息内容不能为空");
  const std::string kind = textOf(body, "msgtype").value_or("");
  if (kind != "1" && kind != "2") return invalid("不支持的消息类型");
  const std::string receiver = textOf(body, "touser").value_or("");
  if (receiver.empty() || receiver == *sender) return invalid("没有这个收信人");
  if (receiver != "1" &&
      context.store.query("SELECT user_id FROM accounts WHERE user_id = ?", {receiver}).empty()) {
    return invalid("没有这个收信人");
  }
  const std::string parent = textOf(body, "parentid").value_or("0");
  long long root = 0;
  if (parent != "0") {
    root = platform::text::integerValue(parent);
    auto rows = context.store.query(
        "SELECT id FROM messages WHERE id = ? AND reffer_id = 0 AND ((from_user = ?2 AND to_user = ?3) OR "
        "(from_user = ?3 AND to_user = ?2))",
        {std::to_string(root), *sender, receiver});
    if (root <= 0 || std::to_string(root) != parent || rows.empty()) return invalid("没有这个会话");
  }
  StandinMessages::Message message = StandinMessages::from(context.store, *sender);
  message.toUser = receiver;
  message.msgType = kind == "2" ? 2 : 1;
  message.content = *content;
  message.refferID = root;
  // Feedback stays between the pupil and the service; a chat is public as the client says.
  message.isPublic = message.msgType == 1 && textOf(body, "ispublic").value_or("") == "1" ? 1 : 0;
  bool stored = context.store.transaction([&] {
    auto id = StandinMessages::add(context.store, message, context.now);
    if (!id) return false;
    if (message.msgType != 2 || receiver != "1") return true;
    StandinMessages::Message answer = StandinMessages::from(context.store, "1");
    answer.toUser = *sender;
    answer.msgType = 2;
    answer.content = kFeedbackAnswer;
    answer.refferID = root ? root : *id;
    return StandinMessages::add(context.store, answer, context.now).has_value();
  });
  if (!stored) return StandinReply::error("store_failed", "the message could not be stored", 500);
  return StandinReply::json({{"result", 1}, {"msg", "ok"}});
}

}  // namespace

void addMessageHandlers(StandinHandlers& handlers) {
  handlers.addSchema(StandinMessages::schema());
  handlers.addSeed([](StandinStore& store, const std::filesystem::path& bank) {
    if (!bank.empty()) StandinMessages::seedDemo(store, std::chrono::system_clock::now());
  });
  handlers.add("GET", "/msg/getall", &allMessages);
  handlers.add("POST", "/msg/send", &sendMessage);
}

}  // namespace zorbe::standin
