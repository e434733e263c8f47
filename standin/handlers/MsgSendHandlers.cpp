// "/msg/send": a pupil's message to the service. The feedback screen sends kind "2" to user "1",
// not public; it is stored in the table "/msg/getall" reads, from the pupil.
#include <nlohmann/json.hpp>

#include "platform/text/Text.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinHandlers.h"
#include "standin/StandinMessages.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;

// Stores one message through StandinMessages::add and reports whether that worked. The sender
// comes from the access token and never from the body, so a client cannot write in another pupil's
// name.
StandinReply sendMessage(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const ordered_json body = request.json();
  // For a body that is no object, body.end() is a mere placeholder; the is_object test in the
  // condition below comes first and settles that case.
  const auto content = body.is_object() ? body.find("content") : body.end();
  // The order matters: the iterator may be dereferenced only once it is known not to be the end.
  if (!body.is_object() || content == body.end() || !content->is_string() ||
      content->get<std::string>().empty())
    return StandinReply::error("invalid_body", "content is required");
  StandinMessages::Message message;
  message.fromUser = *userID;
  message.toUser = platform::text::valueText(body, "touser");
  message.msgType =
      static_cast<int>(platform::text::integerValue(platform::text::valueText(body, "msgtype")));
  message.content = content->get<std::string>();
  // Only the text "true" makes a message public; "1" or a missing value stores 0.
  message.isPublic = platform::text::valueText(body, "ispublic") == "true" ? 1 : 0;
  message.realName.clear();
  if (!StandinMessages::add(context.store, message, context.now))
    return StandinReply::error("store", "the message was not stored", 500);
  return StandinReply::json({{"result", 1}, {"msg", "ok"}});
}

}  // namespace

void addMsgSendHandlers(StandinHandlers& handlers) { handlers.add("POST", "/msg/send", &sendMessage); }

}  // namespace zorbe::standin
