#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

class NavHeaderView;
class SIAlertView;
class Subject;

// The wrong-question book ("错题本"): the subjects of the pupil's grade, each with the number of the
// pupil's answers marked wrong in it, read from the local store (on a high-priority queue) every time
// the screen comes into view. A subject with wrong answers opens its outlines
// (NewErrorQuestionViewController); one without offers new practice in it. Pushed, plain init.
class NewWrongQuestionViewController : public platform::ViewController,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate {
 public:
  static constexpr const char* kPageName = "科目错题数量页面";
  static constexpr const char* kNoWrongAnswersMessage = "该学科下没有错题";
  // The reuse identifier the rows' layout is registered under.
  static constexpr const char* kCellIdentifier = "Cell";

  std::string typeName() const override { return "NewWrongQuestionViewController"; }

  // The icon of a subject name: of every entry of the icon table whose name occurs in it, the last;
  // nullopt when none does.
  static std::optional<std::string> iconForSubjectName(const std::string& subjectName);

  // Makes the new-practice screen (NewExamViewController) on a subject id; set by the start-up.
  // Unset, "练几个" still saves the subject but opens nothing.
  std::function<std::shared_ptr<platform::ViewController>(long long subjectID)> newExamViewControllerFactory;

  std::vector<std::shared_ptr<Subject>> subjectArray;
  std::shared_ptr<platform::TableView> listTableView;
  std::shared_ptr<NavHeaderView> navView;
  // The dialog of the last tap on a subject without wrong answers.
  std::shared_ptr<SIAlertView> shownAlert;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void backVC();
  // Reads the rows off the main thread and shows them on it.
  void loadRows();

  // Table.
  long numberOfRowsInSection(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return 60;
  }
  std::optional<double> heightForHeaderInSection(platform::TableView&, long) override { return 10; }
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  void offerPractice(const std::shared_ptr<Subject>& subject);
};

}  // namespace zorbe
