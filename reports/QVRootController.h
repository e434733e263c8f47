#pragma once

#include <memory>

#include "platform/ui/ViewController.h"
#include "reports/TrendInput.h"

namespace zorbe {

class QVLineGraphView;

// The daily trend of this month ("本月做题量/排名"), a landscape chart over the portrait stack: one
// point per day by its question count, the day's rank over it. Built once from the input it is given.
class QVRootController : public platform::ViewController {
 public:
  std::string typeName() const override { return "QVRootController"; }

  TrendInput input;
  std::shared_ptr<QVLineGraphView> lineGraph;

  void viewDidLoad() override;
  // However the screen leaves, the status bar comes back.
  void viewWillDisappear(bool animated) override;
  void back();
};

}  // namespace zorbe
