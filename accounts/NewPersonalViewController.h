#pragma once

#include "app/ThinScreenViewController.h"

namespace zorbe {

// The personal tab, root of the fourth tab ("我的").
class NewPersonalViewController : public ThinScreenViewController {
 public:
  NewPersonalViewController() : ThinScreenViewController("我的", Kind::TabRoot) {}
  std::string typeName() const override { return "NewPersonalViewController"; }
};

}  // namespace zorbe
