#pragma once

#include "app/ThinScreenViewController.h"

namespace zorbe {

// The report tab, root of the second tab ("学习报告").
class NewReportViewController : public ThinScreenViewController {
 public:
  NewReportViewController() : ThinScreenViewController("学习报告", Kind::TabRoot) {}
  std::string typeName() const override { return "NewReportViewController"; }
};

}  // namespace zorbe
