#pragma once

#include "app/ThinScreenViewController.h"

namespace zorbe {

// New practice by outline ("新练习"): the outline list and the practice settings come with later work.
class NewExamViewController : public ThinScreenViewController {
 public:
  NewExamViewController() : ThinScreenViewController("新练习", Kind::Pushed) {}
  std::string typeName() const override { return "NewExamViewController"; }
  int currentSubjectId = 0;
};

}  // namespace zorbe
