#pragma once

#include "app/ThinScreenViewController.h"

namespace zorbe {

// The conversion of a temporary user, pushed on the mission centre's stack ("转正").
class ZhuanZhengYeMianViewController : public ThinScreenViewController {
 public:
  ZhuanZhengYeMianViewController() : ThinScreenViewController("转正", Kind::Pushed) {}
  std::string typeName() const override { return "ZhuanZhengYeMianViewController"; }
};

}  // namespace zorbe
