#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"

namespace zorbe {

// The application's main four-tab controller with its own picture bar along the bottom, one
// picture button per tab and the unread dot on the fourth tab.
class CustomTabBar : public platform::TabBarController {
 public:
  CustomTabBar();
  std::string typeName() const override { return "CustomTabBar"; }

  std::vector<std::shared_ptr<platform::Button>> buttons;
  std::shared_ptr<platform::ImageView> SelectedButtonImageView, LastSelectedButtonImageView;
  std::shared_ptr<platform::ImageView> tabBarBackgroundView;
  double height = 0;
  std::shared_ptr<platform::Label> messageCountLabel;

  void viewWillAppear(bool animated) override;
  void hideBar();
  void showBar();
  void selectedTabBarItem(platform::Button& button);
  void selectedAtIndex(long index);
  void hidesTabBar();
  void customTabBar();
  void selectTabFromUser(std::size_t index) override;
  unsigned supportedInterfaceOrientations() const override { return platform::OrientationMaskPortrait; }

  // The unread-message count of the current user as text holding a whole number (the message
  // store's UnReadMsgModelCountFormUserID: with Single.userInfo's userID). The start-up sets it when
  // it creates the bar; without a source the count is "0".
  using UnreadCountSource = std::function<std::string()>;
  UnreadCountSource unreadCountSource;

 private:
  std::string unreadCount() const;
};

}  // namespace zorbe
