#pragma once

#include <functional>
#include <memory>
#include <string>

#include "content/Paper.h"
#include "platform/ui/ViewController.h"
#include "practice/MissionRecord.h"

namespace zorbe {

class BookView;
class Question;
class SIAlertView;

// The screens of other folders that the mission screens open, set by the start-up (a screen without
// a maker is not opened).
struct MissionScreens {
  // A web page for an address, and one showing an HTML text.
  std::function<std::shared_ptr<platform::ViewController>(const std::string& url)> webPage;
  std::function<std::shared_ptr<platform::ViewController>(const std::string& html)> htmlPage;
  // The settings screen (voice switch not shown).
  std::function<std::shared_ptr<platform::ViewController>()> settings;
};

// What a tapped mission tile opens: a stored paper in the answering screen at its first unanswered
// question, the weekly recommended paper of a placeholder's subject (fetched, stored with empty
// answer records, then opened), or what a notice's kind asks for. One action per tap; it keeps
// itself alive until its work has ended. Main thread, except the work it sends to the background.
class SelectMissonAction : public std::enable_shared_from_this<SelectMissonAction>,
                           public downloadPictureDelegate {
 public:
  // The screen whose navigation stack receives the next screen (held weakly: the screen holds the
  // action).
  std::weak_ptr<platform::ViewController> viewController;
  std::shared_ptr<BookView> bookView;
  MissionScreens screens;
  std::shared_ptr<Paper> paperModel;
  std::shared_ptr<Question> questionModel;
  std::shared_ptr<SIAlertView> shownAlert;  // the latest failure dialog

  static constexpr const char* kFailureText = "o(︶︿︶)o  获取试题失败，请稍后再试";
  static constexpr const char* kUpgradeText = "抱歉，该功能需要升级App来打开";
  static constexpr double kOpenDelaySeconds = 0.5;

  void selectMissonWithModel(const MissionRecord& record);
  // Whether the action's work is under way (from the tap until a screen opens or a failure shows).
  bool isWorking() const { return working_; }

  void toPaperViewControllerWithPaper(const std::shared_ptr<Paper>& paper);
  void getPaperFormSever(const std::shared_ptr<Paper>& placeholder);
  void toMessageNoticeNextViewControllerWithMessageNotice(MessageNotice notice);
  void downloadPictureOK(const std::shared_ptr<Paper>&) override {}

  // Where a stored paper opens: the first question not yet answered and the origin code, and whether
  // the paper is to be stored as finished now. Nothing when no question is loaded.
  struct Opening {
    long long index = 0;
    int lastPageType = 0;
    bool finishesNow = false;
  };
  static std::optional<Opening> openingOf(const Paper& paper);

 private:
  void openAnsweringScreen(const std::shared_ptr<Paper>& paper, long long index, int lastPageType);
  void push(const std::shared_ptr<platform::ViewController>& screen);
  void showFailure();
  void hideBook();
  void storeRecommendedQuestions(const std::shared_ptr<Paper>& paper);
  bool working_ = false;
};

}  // namespace zorbe
