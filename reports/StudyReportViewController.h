#pragma once

#include <string>

#include "app/ThinScreenViewController.h"

namespace zorbe {

// The study report of one finished paper ("学习报告"); the opener sets the paper's id. Its content
// comes with the reports' study report.
class StudyReportViewController : public ThinScreenViewController {
 public:
  StudyReportViewController() : ThinScreenViewController("学习报告", Kind::Pushed) {}
  std::string typeName() const override { return "StudyReportViewController"; }

  std::string paperID;
};

}  // namespace zorbe
