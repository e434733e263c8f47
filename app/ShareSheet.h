#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace zorbe {

// The operations of ShareDelegate, for asking whether a delegate answers one.
enum class ShareOperation { ShareToMyFriend, ShareToNormal, ShareCancel };

// What a share sheet tells the screen that opened it; each is optional: the sheet asks `answers`
// before each call and makes none the delegate does not answer.
class ShareDelegate {
 public:
  virtual ~ShareDelegate() = default;
  virtual bool answers(ShareOperation) const { return true; }
  // The pupil chose "我的好友".
  virtual void shareToMyFriend() {}
  // The pupil chose a messaging platform (its code).
  virtual void shareToNormal(int platformType) { (void)platformType; }
  // The sheet is being hidden (every time).
  virtual void shareCancel() {}
};

// The share sheet as the screens below the friends' folder see it; the friends' sheet implements
// it and the start-up hands it to them through a factory member.
class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual void showShareView(platform::View& over) = 0;
  virtual void dissmissShareView() = 0;
  virtual void shareWithTitle(const std::string& title, const std::string& content,
                              const std::string& iconName, const std::string& url, int platformType) = 0;
  std::weak_ptr<ShareDelegate> delegate;
};

}  // namespace zorbe
