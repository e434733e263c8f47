/*
 * Declares a grade list screen that acts as its own table data source and delegate, with public
 * fields through which the opener passes in a default and receives the choice.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/Grade.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

// The registration form's grade list: every grade of the grade table, the default one marked; a
// tap hands "name,id" to the callback and closes the list.
class SelectGradeViewController : public platform::ViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
 public:
  SelectGradeViewController();
  std::string typeName() const override { return "SelectGradeViewController"; }

  // May be left unset; a tap then just closes the list.
  std::function<void(const std::string&)> callback;
  // Set it before the cells are built; while it is empty, no row is marked.
  std::string gradeIDdefault;
  // Filled by the constructor. Rows index into it without a range check, so reload the table after
  // changing it.
  std::vector<std::shared_ptr<Grade>> listArray;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void baseClickBti();
  bool isMarked(const Grade& grade) const;

  long numberOfRowsInSection(platform::TableView&, long) override {
    return static_cast<long>(listArray.size());
  }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  // Matches the cell's panel: 3 points above, 44 for the panel and 3 below.
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return 50;
  }
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;

  std::shared_ptr<platform::TableView> tableView;
};

}  // namespace zorbe
