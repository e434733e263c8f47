// One paper's download during the synchronisation: its question ids, the missing question bodies,
// the finished answers and the teacher's remarks.
#include <optional>

#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "content/CurrentUser.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"

namespace zorbe {

void Paper::addDownLoadPaperOperation(std::function<void()> finished) {
  auto queue = Single::sharedSingle().downLoadPaperQueue();
  auto self = shared_from_this();
  auto body = [self, finished = std::move(finished)] {
    self->downLoadPaper();
    if (finished) finished();
  };
  if (queue) {
    queue->addOperation(std::move(body));
  } else {
    body();
  }
}

void Paper::downLoadPaper() {
  platform::log::info("试卷{}开始下载  questionIDs={},hasQuestion={},hasAllQues={}", paperID, questionIDs,
                      hasQuestion, hasAllQues);
  // Each step goes out only while the paper's pupil is signed in, with the token read before that
  // test (a later pupil's token then fails it): a logout stops a running download between steps.
  const auto tokenWhileOwnerSignedIn = [this]() -> std::optional<std::string> {
    std::string token = ServiceRequest::currentAccessToken();
    if (!userID.empty() && userID != currentUserID()) {
      platform::log::info("试卷{}的用户{}已不是当前用户，停止下载", paperID, userID);
      return std::nullopt;
    }
    return token;
  };
  auto token = tokenWhileOwnerSignedIn();
  if (!token) return;
  getQuestionIDsFormAPIWithAccessToken(*token);
  if (!(token = tokenWhileOwnerSignedIn())) return;
  getQuestionFromAPIWithAccessToken(*token);
  if (!(token = tokenWhileOwnerSignedIn())) return;
  getQuestionUserAttributesFormAPIWithAccessToken(*token);
  if (!tokenWhileOwnerSignedIn()) return;
  downLoadPizhu(paperID);
  platform::log::info("试卷{}全部下载完毕  questionIDs={},hasQuestion={},hasAllQues={}", paperID, questionIDs,
                      hasQuestion, hasAllQues);
}

void Paper::getQuestionFromAPIWithAccessToken(const std::string& accessToken) {
  Question::GetQuestionFromAPIwithQuestionIDsArray(
      Question::GetQuesiotnIDArrayForQuestionNotDownloadForPaper(*this), shared_from_this(), accessToken);
}

void Paper::getQuestionUserAttributesFormAPIWithAccessToken(const std::string& accessToken) {
  if (platform::text::intValue(hasAllQues) != 0) {
    platform::log::info("试卷{}无需下载作答结果", paperID);
    return;
  }
  platform::log::info("试卷{}开始下载作答结果", paperID);
  QuestionUserAttributes::GetAnswerFormAPIAtPaper(shared_from_this(), accessToken);
}

}  // namespace zorbe
