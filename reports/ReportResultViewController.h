#pragma once

#include <memory>

#include "app/ThinScreenViewController.h"

namespace zorbe {

class Paper;

// The result screen of a finished paper ("测评结果"). The opener sets the paper and the answering
// screen's origin code (0 when not set) before pushing it; its content comes with the reports.
class ReportResultViewController : public ThinScreenViewController {
 public:
  ReportResultViewController() : ThinScreenViewController("测评结果", Kind::Pushed) {}
  std::string typeName() const override { return "ReportResultViewController"; }

  std::shared_ptr<Paper> currentPaper;
  int lastPageType = 0;
};

}  // namespace zorbe
