// The answering screen's ratings of questions, error reports and the video share with a friend.
#include "answering/PaperViewController.h"
#include "answering/QuestionFeedbackRequests.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "platform/text/Text.h"
#include "platform/ui/NavigationController.h"

namespace zorbe {

std::shared_ptr<QuestionFeedbackRequests> PaperViewController::feedbackRequests() {
  if (!feedbackRequests_) feedbackRequests_ = std::make_shared<QuestionFeedbackRequests>(view());
  return feedbackRequests_;
}

void PaperViewController::submitQuestionDingCai(bool ding, const std::shared_ptr<Question>& question,
                                                const std::shared_ptr<Question>& bigQuestion) {
  const auto rated = bigQuestion ? bigQuestion : question;
  if (!rated) return;
  auto& record = rated->userAttributes;
  // One rating a question: a paper opened again shows and keeps the earlier one.
  if (record && record->isDingCai == "1") return;
  if (record) {
    record->isDingCai = std::string(1, '1');  // (a literal here trips a false -Wrestrict of GCC 12)
    // The rating alone is written, whatever the origin stores of answers.
    QuestionUserAttributes::UpdateIsDingCaiToSQLFormUserAttributes(*record);
  }
  std::string& count = ding ? rated->ding : rated->cai;
  count = std::to_string(platform::text::intValue(count) + 1);
  if (paperWebView) {
    paperWebView->postMessage(ding ? "showDing" : "showCai",
                              {{"num", ding ? dingPiece(count) : caiPiece(count)}, {"isDingCai", "1"}});
  }
  Question::UpdateQuestionToSQLFormQuestion(*rated);
  feedbackRequests()->send(QuestionFeedbackRequests::kRatingTag,
                           {{"questionid", rated->questionID}, {"goodorbad", ding ? "1" : "0"}});
}

void PaperViewController::storeBtnClickedWithchosenResult(const std::string& chosenResult,
                                                          const std::string& remarks) {
  if (!currentBigQuestion) return;
  feedbackRequests()->send(QuestionFeedbackRequests::kErrorReportTag,
                           {{"questionid", currentBigQuestion->questionID},
                            {"errortype", chosenResult},
                            {"errorreason", remarks}});
}

void PaperViewController::shareMovieToMyFriendWithDictionary(nlohmann::ordered_json& dictionary) {
  if (currentPaper) dictionary["SubjectID"] = currentPaper->subjectID;
  if (!myFriendControllerFactory) return;
  auto friends = myFriendControllerFactory(dictionary, true);
  if (!friends) return;
  if (auto* navigation = navigationController()) navigation->pushViewController(friends, true);
}

}  // namespace zorbe
