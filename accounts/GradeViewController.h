#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/Grade.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

class GradeViewControllerDelegate {
 public:
  virtual ~GradeViewControllerDelegate() = default;
  virtual void changeGrade(const Grade&) {}
};

// The grade list: every grade of the local grade table, the current user's with a check mark; the
// chosen grade goes to the delegate and the screen closes.
class GradeViewController : public platform::ViewController,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate {
 public:
  // Builds the list from the grade table and the current user's school system.
  GradeViewController();
  std::string typeName() const override { return "GradeViewController"; }

  // The junior grades' names in the five-four school system (ids 6 to 9), else nullopt.
  static std::optional<std::string> fiveFourGradeName(const std::string& gradeID);

  std::vector<std::shared_ptr<Grade>> gradeAll;
  std::weak_ptr<GradeViewControllerDelegate> delegate;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void backVC();

  long numberOfRowsInSection(platform::TableView&, long) override {
    return static_cast<long>(gradeAll.size());
  }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;

  std::shared_ptr<platform::TableView> tableView;
};

}  // namespace zorbe
