// The pages of the web-apps host: "/mrotatepaper/index", the lucky wheel of the pupil the token names.
#include "platform/text/Text.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinHandlers.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

constexpr const char* kPrizes[] = {"学金 10", "学金 50", "错题本贴纸", "再转一次", "学金 5", "谢谢参与"};

// The wheel's page. A known token names its pupil; an unknown or empty one asks for a sign-in. Both
// answer 200: the application shows whatever the page says.
StandinReply luckyWheel(const StandinRequest& request, StandinContext& context) {
  const std::string token = request.param("token").value_or("");
  std::string greeting = "请先登录";
  if (auto userID = StandinAccounts::userOfToken(context.store, token)) {
    auto rows = context.store.query("SELECT real_name, username FROM accounts WHERE user_id = ?", {userID});
    std::string name = *userID;
    if (!rows.empty()) {
      const auto& row = rows.front();
      if (row.at("real_name") && !row.at("real_name")->empty())
        name = *row.at("real_name");
      else if (row.at("username"))
        name = *row.at("username");
    }
    greeting = platform::text::htmlEscape(name) + "，今天还有 1 次转盘机会";
  }
  std::string prizes;
  for (const char* prize : kPrizes) prizes += std::string("<li>") + prize + "</li>";
  std::string page =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>欢乐大转盘</title></head><body>"
      "<h1>欢乐大转盘</h1><p class=\"greeting\">" +
      greeting + "</p><h2>奖品</h2><ul class=\"prizes\">" + prizes +
      "</ul><h2>规则</h2><p>每天完成一套练习可转一次；学金记入账户。</p></body></html>";
  StandinReply reply = StandinReply::text(std::move(page));
  reply.contentType = "text/html; charset=utf-8";
  return reply;
}

}  // namespace

void addWebPageHandlers(StandinHandlers& handlers) {
  handlers.add("GET", "/mrotatepaper/index", &luckyWheel);
}

}  // namespace zorbe::standin
