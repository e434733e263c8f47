#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace zorbe::platform {

class ViewController;

inline constexpr double WindowLevelNormal = 0;
inline constexpr double WindowLevelAlert = 2000;
inline constexpr double WindowLevelStatusBar = 1000;

// A window: the root of a view tree, shown at a level, with a root view controller whose view
// fills it. The application lists the windows that exist and are shown.
class Window : public View {
 public:
  Window();  // full screen, hidden until made visible
  explicit Window(Rect frame);
  ~Window() override;
  std::string typeName() const override { return "Window"; }

  double windowLevel = WindowLevelNormal;

  std::shared_ptr<ViewController> rootViewController() const { return root_; }
  void setRootViewController(std::shared_ptr<ViewController> controller);

  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  // Showing and hiding a window also makes its root controller appear or disappear.
  void show();
  void hide();

 protected:
  void layoutSubviews() override;
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  void registerWithApplication();
  std::shared_ptr<ViewController> root_;
};

using WindowPtr = std::shared_ptr<Window>;

}  // namespace zorbe::platform
