/*
 * Adjusts the image picker's view and the key window each time the picker is about to appear.
 */
#include "app/DirectionImagePickerController.h"

#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace zorbe {

using namespace platform;

void DirectionImagePickerController::viewWillAppear(bool animated) {
  ImagePickerController::viewWillAppear(animated);
  if (text::doubleValue(Device::currentDevice().systemVersion) >= 7) {
    Rect bounds = view()->bounds();
    // The origin is set, not added to, so repeated appearances don't pile up: content at y 0 shows
    // 20 points down.
    bounds.origin = {0, -20};
    view()->setBounds(bounds);
  }
  if (auto window = Application::shared().keyWindow()) window->setFrame(Screen::mainScreen().bounds());
}

}  // namespace zorbe
