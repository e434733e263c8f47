#pragma once

#include "app/ThinScreenViewController.h"

namespace zorbe {

// The mission centre, root of the first tab ("待完成任务").
class MissionCenterViewController : public ThinScreenViewController {
 public:
  MissionCenterViewController() : ThinScreenViewController("待完成任务", Kind::TabRoot) {}
  std::string typeName() const override { return "MissionCenterViewController"; }
};

}  // namespace zorbe
