#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace zorbe::platform {

class TabBarController;

// The platform's tab bar view (49 points along the bottom).
class TabBar : public View {
 public:
  using View::View;
  std::string typeName() const override { return "TabBar"; }
};

class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  virtual bool shouldSelectViewController(TabBarController&, ViewController&) { return true; }
  virtual void didSelectViewController(TabBarController&, ViewController&) {}
};

// Tabs of controllers; the selected one's view fills the content view above the tab bar. The
// controller's view holds the content view (first) and the tab bar.
class TabBarController : public ViewController {
 public:
  TabBarController() = default;
  std::string typeName() const override { return "TabBarController"; }

  virtual void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
  std::size_t selectedIndex() const { return selected_; }
  void setSelectedIndex(std::size_t index);
  std::shared_ptr<ViewController> selectedViewController() const;
  std::shared_ptr<TabBar> tabBar();
  std::shared_ptr<View> contentView();
  std::weak_ptr<TabBarControllerDelegate> delegate;

  // A person chose tab `index` on the bar (the shell's "tab" command): asks the delegate, selects.
  virtual void selectTabFromUser(std::size_t index);

  static constexpr double kTabBarHeight = 49;

 protected:
  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

 private:
  void install(ViewController& controller);
  std::vector<std::shared_ptr<ViewController>> tabs_;
  std::size_t selected_ = 0;
  std::shared_ptr<View> content_;
  std::shared_ptr<TabBar> bar_;
};

}  // namespace zorbe::platform
