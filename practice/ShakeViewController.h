#pragma once

#include "app/ThinScreenViewController.h"

namespace zorbe {

// The lucky-wheel tab, root of the third tab ("欢乐大转盘").
class ShakeViewController : public ThinScreenViewController {
 public:
  ShakeViewController() : ThinScreenViewController("欢乐大转盘", Kind::TabRoot) {}
  std::string typeName() const override { return "ShakeViewController"; }
};

}  // namespace zorbe
