#include "content/AnswerSubmissionRelay.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "app/Single.h"
#include "content/AnswerSubmission.h"
#include "content/CurrentUser.h"
#include "content/QuestionUserAttributes.h"
#include "content/RankCacheFile.h"
#include "content/UploadWorkItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"

namespace zorbe {

using nlohmann::ordered_json;

namespace {

long long countIn(const ordered_json& rank, const char* key) {
  return platform::text::integerValue(platform::text::valueText(rank, key));
}

}  // namespace

void AnswerSubmissionRelay::submitQuestionAnswer(const platform::Notification& notification) {
  auto submission = AnswerSubmission::from(notification);
  if (!submission) {
    platform::log::warn("{} 没有可用的答案内容，未上传", AnswerSubmission::kNotificationName);
    return;
  }
  auto& single = Single::sharedSingle();
  single.incrementOverCount();
  ++single.onePaperDoQuestionCount;
  QuestionUserAttributes().AddUploadUserAttributesOperationWithDictionary(
      {std::move(submission->paper), std::move(submission->question), std::move(submission->questionAnswer)},
      false);
  platform::RunLoop::main().post([] { addAnswerToRankCache(); });
}

void AnswerSubmissionRelay::addAnswerToRankCache() {
  auto& single = Single::sharedSingle();
  std::optional<ordered_json> counted;
  single.updateMyRankDic([&](ordered_json& rank) {
    if (!rank.is_object()) return;
    rank["MyQuestionCount"] = countIn(rank, "MyQuestionCount") + 1;
    rank["MyDayQuestionCount"] = countIn(rank, "MyDayQuestionCount") + 1;
    rank["LastDoQuestionCount"] = single.overCount();
    counted = rank;
  });
  if (!counted) {
    RankCacheFile::createFolder();
    return;
  }
  platform::log::info("排名缓存 {}", counted->dump());
  RankCacheFile::store(currentUserID(), *counted);
}

}  // namespace zorbe
