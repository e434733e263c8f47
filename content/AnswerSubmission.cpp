/*
 * Packs an answer for its trip over the notification centre and unpacks it on the other side.
 * answerBody builds the JSON request body, userInfo puts it and the two shared pointers into
 * std::any values, and post sends them out. from takes them back by the types it names, so a
 * change of a member's type in the struct has to be made there as well.
 */
#include "content/AnswerSubmission.h"

#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/text/Text.h"

namespace zorbe {

using nlohmann::ordered_json;

namespace {

// is_string is tested before get_ref, which throws on a value of another type. An id sent as the
// number 12 therefore counts as missing, just like "".
bool namesByText(const ordered_json& body, const char* key) {
  auto found = body.find(key);
  return found != body.end() && found->is_string() && !found->get_ref<const std::string&>().empty();
}

}  // namespace

ordered_json AnswerSubmission::answerBody(const Question& item, const Paper& paper, const std::string& answer,
                                          const std::string& isRight, bool finishesPaper) {
  const auto config = Single::sharedSingle().systemConfig();
  // A written question whose userAttributes is null falls back to the caller's isRight.
  const std::string& mark =
      item.isWrittenKind() && item.userAttributes ? item.userAttributes->isRight : isRight;
  ordered_json body = ordered_json::object();
  body["questionId"] = item.questionID;
  body["paperId"] = paper.paperID;
  body["answer"] = answer;
  body["isConfirm"] = answer.empty() ? "0" : "1";
  body["thinksecond"] = "0";
  body["doingsecond"] = "0";
  body["examtime"] = "0";
  body["finish"] = finishesPaper ? "1" : "0";
  body["isright"] = mark;
  body["longanswer"] = "";
  body["accessToken"] = config ? config->accessToken() : std::string();
  return body;
}

std::map<std::string, std::any> AnswerSubmission::userInfo() const {
  return {{kQuestionKey, question}, {kAnswerKey, questionAnswer}, {kPaperKey, paper}};
}

void AnswerSubmission::post() const {
  platform::NotificationCenter::defaultCenter().post(kNotificationName, nullptr, userInfo());
}

std::optional<AnswerSubmission> AnswerSubmission::from(const platform::Notification& notification) {
  const auto* question = notification.get<std::shared_ptr<Question>>(kQuestionKey);
  const auto* body = notification.get<ordered_json>(kAnswerKey);
  const auto* paper = notification.get<std::shared_ptr<Paper>>(kPaperKey);
  // Each pointer is tested before what it points to, because the entry may be there and still hold
  // a null shared_ptr.
  if (!question || !*question || !paper || !*paper || !body || !body->is_object()) return std::nullopt;
  if (!namesByText(*body, "questionId") || !namesByText(*body, "paperId")) return std::nullopt;
  return AnswerSubmission{*question, *body, *paper};
}

}  // namespace zorbe
