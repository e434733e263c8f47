#pragma once

#include <string>

#include "app/ThinScreenViewController.h"

namespace zorbe {

// The details page of another user; its content comes with the friends' work.
class FriendDetailController : public ThinScreenViewController {
 public:
  FriendDetailController() : ThinScreenViewController("详细资料", Kind::Pushed) {}
  std::string typeName() const override { return "FriendDetailController"; }
  // The user whose details are shown.
  void setUerID(const std::string& value) { uerID = value; }
  std::string uerID;
};

}  // namespace zorbe
