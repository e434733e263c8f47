#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RandomSource.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

class NavHeaderView;
class OutLineInfo;
class Paper;
class Question;
class SIAlertView;
class Subject;

// One subject of the wrong-question book ("错题本"): the outlines in which the pupil answered
// top-level questions wrong, with their counts in ascending outline id, and last a row "复合题" for
// wrong answers to parts of compound questions (only when there are some). A tapped row builds a
// temporary paper of those questions, off the main thread, and offers to open it in the answering
// screen as the wrong-question book (origin code 4): "查看错题" with the stored answers, or
// "错题强化", a drill of at most five of them with fresh answer records of paper "0" that are
// never stored. Pushed by the book, which sets currentSubject.
class NewErrorQuestionViewController : public platform::ViewController,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate {
 public:
  static constexpr const char* kPageName = "大纲错题数量页面";
  static constexpr const char* kCompoundRowName = "复合题";
  static constexpr const char* kNoDataText = "暂无数据";
  static constexpr const char* kChoiceMessage = "请选择您要进行的操作";
  // The paper id of a drill's fresh answer records, which match no stored record.
  static constexpr const char* kDrillPaperID = "0";
  static constexpr std::size_t kDrillSize = 5;

  std::string typeName() const override { return "NewErrorQuestionViewController"; }

  std::shared_ptr<Subject> currentSubject;
  std::vector<std::shared_ptr<OutLineInfo>> outlineArray;
  std::shared_ptr<OutLineInfo> selectOutLine;
  std::shared_ptr<platform::TableView> listTableView;
  std::shared_ptr<NavHeaderView> navView;
  // The choice dialog of the last built paper, and that paper.
  std::shared_ptr<SIAlertView> shownAlert;
  std::shared_ptr<Paper> temporaryPaper;
  // The drill's draws; the program's source unless a test gives one.
  std::shared_ptr<platform::RandomSource> randomSource = platform::RandomSource::shared();

  // Whether a tapped row's paper is being built (a tap meanwhile does nothing).
  bool isBuildingPaper() const { return building_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void backVC();
  void loadRows();

  // The rows of a subject for the current user: outlines ascending by id, then "复合题" when its
  // count is above 0. Reads the store; any thread.
  static std::vector<std::shared_ptr<OutLineInfo>> outlineRows(const std::string& subjectID);
  // The temporary paper of a row, read from the store; any thread. Never stored.
  static std::shared_ptr<Paper> buildTemporaryPaper(const OutLineInfo& row, const std::string& subjectID);
  // questionCount and allQuestionCount (parts, a question without parts counting 1) of the list.
  static void countQuestions(Paper& paper);
  // The drill of a list: all of it when it holds at most five, else five draws without putting back.
  static std::vector<std::shared_ptr<Question>> drawDrill(std::vector<std::shared_ptr<Question>> list,
                                                          platform::RandomSource& random);
  // Gives the question and each of its parts a fresh, unstored answer record of paper "0".
  static void giveFreshAnswerRecords(Question& question);

  // The two choices of the dialog.
  void reviewWrongQuestions();
  void drillWrongQuestions();

  // Table.
  long numberOfRowsInSection(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  std::shared_ptr<platform::View> customCell(platform::IndexPath indexPath);
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return 50;
  }
  std::optional<double> heightForHeaderInSection(platform::TableView&, long) override { return 10; }
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  void offerChoice(std::shared_ptr<Paper> paper);
  void openPaper(std::shared_ptr<Paper> paper);
  bool building_ = false;
};

}  // namespace zorbe
