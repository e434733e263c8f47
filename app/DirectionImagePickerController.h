#pragma once

#include <string>

#include "platform/kits/ImagePickerController.h"

namespace zorbe {

// The platform's image picker with its content moved below the status bar from system version 7.
class DirectionImagePickerController : public platform::ImagePickerController {
 public:
  std::string typeName() const override { return "DirectionImagePickerController"; }
  void viewWillAppear(bool animated) override;
};

}  // namespace zorbe
