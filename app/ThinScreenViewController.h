#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace zorbe {

class NavHeaderView;

// A screen that shows only its header bar with its title: the tab roots and the screens whose
// content comes with later work. A tab root shows the main tab bar again when it comes into view;
// a pushed screen hides it and has a back button ("back_n") that pops it; a presented one has the
// same button, which dismisses it.
class ThinScreenViewController : public platform::ViewController {
 public:
  enum class Kind { TabRoot, Pushed, Presented };
  ThinScreenViewController(std::string headerTitle, Kind kind);
  std::string typeName() const override { return "ThinScreenViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void backVC();

  std::shared_ptr<NavHeaderView> navHeaderView;

 private:
  Kind kind_;
};

}  // namespace zorbe
