#pragma once

#include "platform/ui/Window.h"

namespace zorbe {

// The main window. Shake motions that reach it end here and go no further.
class PaintingWindow : public platform::Window {
 public:
  using Window::Window;
  std::string typeName() const override { return "PaintingWindow"; }
  void motionBegan() {}
  void motionEnded() {}
  void motionCancelled() {}
};

}  // namespace zorbe
