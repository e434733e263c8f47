#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/ShareSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

class NavHeaderView;
class Paper;
class Question;
class ReportResultPercentView;

// The result screen of a finished paper ("测评结果"): the accuracy ring, the questions done, the
// pupils overtaken (from the rank cache), a grid of the questions by outcome, and the ways on: back
// to the tab's first screen, the wrong questions again, the study report, sharing. The opener sets
// the paper (questions and answer records loaded) and the answering screen's origin code (0 when
// not set) before pushing it. It writes nothing. Main thread only.
class ReportResultViewController : public platform::ViewController {
 public:
  std::string typeName() const override { return "ReportResultViewController"; }

  std::shared_ptr<Paper> currentPaper;
  int lastPageType = 0;

  // The answering screen on the wrong questions of a paper (origin code 7, first question). The
  // answering screen is above the reports: the start-up sets it.
  static inline std::function<std::shared_ptr<platform::ViewController>(std::shared_ptr<Paper>)>
      wrongQuestionsScreen;
  // The friend list that shares the result with the request fields given. Social is the reports'
  // peer: the start-up sets it; unset, sharing to friends does nothing.
  static inline std::function<std::shared_ptr<platform::ViewController>(
      const nlohmann::ordered_json& postDic)>
      friendShareScreen;
  // The share sheet of the screen, made when its view loads (kept in vbShareView): the friends'
  // sheet with a small adapter answering its choices for this screen. Social is the reports' peer:
  // the start-up sets it; unset, the share button does nothing.
  static inline std::function<std::shared_ptr<ShareSheet>(ReportResultViewController&)> shareSheetFactory;

  // Percent right: rightCount / allQuestionCount x 100; 0 without a paper, with a negative figure or
  // without questions.
  static float accuracyOf(const Paper* paper);
  // The pupils overtaken with the paper, from a rank cache (null: none held).
  static long long beatenCount(const nlohmann::ordered_json& rank, const Paper& paper, int lastPageType,
                               long long onePaperDoQuestionCount);
  // The grid's items in order (the parts of compound questions in place of them) and their titles.
  static std::vector<std::shared_ptr<Question>> gridItems(const Paper& paper);
  static std::vector<std::string> gridTitles(const std::vector<std::shared_ptr<Question>>& items);
  // The paper of the wrong questions: the finished paper's questions not all right, each marked with
  // its position; null when none is left.
  static std::shared_ptr<Paper> wrongQuestionPaper(const Paper& paper, const std::string& gradeID);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void back();
  void showShareView();
  void popViewToHomeController();
  void lookWrongQuestion();
  void niuBtnClick();
  // Closes the share sheet and opens the friend list in share mode on the paper.
  void shareToMyFriend();

  float accuracy() const { return accuracy_; }
  std::shared_ptr<NavHeaderView> navView;
  std::shared_ptr<platform::ScrollView> scrollView;
  std::shared_ptr<ReportResultPercentView> percentView;
  std::shared_ptr<platform::Label> questionCountLabel, beatenLabel, summaryLabel;
  std::vector<std::shared_ptr<platform::Button>> gridButtons;
  std::string shareResutltReportStr;
  std::shared_ptr<ShareSheet> vbShareView;

 private:
  std::weak_ptr<ReportResultViewController> weakSelf();
  void buildGrid(double top);
  void buildBottomBar();

  float accuracy_ = 0;
};

}  // namespace zorbe
