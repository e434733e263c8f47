#pragma once

#include <string>

#include "app/ThinScreenViewController.h"

namespace zorbe {

// The list of friend requests; its content comes with the friends' work.
class FriendRequestController : public ThinScreenViewController {
 public:
  FriendRequestController() : ThinScreenViewController("好友请求", Kind::Pushed) {}
  std::string typeName() const override { return "FriendRequestController"; }
};

}  // namespace zorbe
