#pragma once

#include "app/ThinScreenViewController.h"

namespace zorbe {

// The profile screen, pushed from the personal tab's header row ("个人设置").
class PersonInfoViewController : public ThinScreenViewController {
 public:
  PersonInfoViewController() : ThinScreenViewController("个人设置", Kind::Pushed) {}
  std::string typeName() const override { return "PersonInfoViewController"; }
};

}  // namespace zorbe
