#pragma once

#include <memory>

#include "app/ThinScreenViewController.h"
#include "practice/MessageHeaderView.h"

namespace zorbe {

// The mission centre, root of the first tab ("待完成任务").
class MissionCenterViewController : public ThinScreenViewController {
 public:
  MissionCenterViewController() : ThinScreenViewController("待完成任务", Kind::TabRoot) {}
  std::string typeName() const override { return "MissionCenterViewController"; }

  // The banner under the header bar; showHeaderView slides it out with what it holds.
  std::shared_ptr<MessageHeaderView> headerView = std::make_shared<MessageHeaderView>();
  void showHeaderView() {
    if (!headerView->superview()) view()->addSubview(headerView);
    headerView->setHidden(false);
  }
};

}  // namespace zorbe
