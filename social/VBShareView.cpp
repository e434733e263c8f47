/*
 * Builds a sheet of share targets that slides up over a view and reports the user's choice to its
 * delegate. Construction runs build, which lays out the panel, cancel button and targets;
 * showShareView and dissmissShareView then move that panel and fade the sheet, so one sheet can be
 * shown many times. A tap tells the delegate the target's code, and shareWithTitle is the separate
 * step that hands content to ShareKit.
 */
#include "social/VBShareView.h"

#include <cmath>

#include "platform/kits/ShareKit.h"
#include "platform/log/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ProgressHUD.h"

namespace zorbe {

using namespace platform;

// The order sets each target's place in the layout and its index in targetArray and btnArray. The
// codes serve as button tags, are passed to the delegate and come back as `type` in
// shareWithTitle, so a changed code must be changed there too.
const std::vector<VBShareView::Target>& VBShareView::targets() {
  static const std::vector<Target> all = {{"微信好友", "share_wechat.png", 22},
                                          {"微信朋友圈", "share_pyq.png", 23},
                                          {"QQ好友", "share_qq.png", 24},
                                          {"QQ空间", "share_qzone.png", 6},
                                          {"我的好友", "share_my", kMyFriendCode}};
  return all;
}

VBShareView::VBShareView(std::vector<std::string> studentArray, std::weak_ptr<View>)
    : studentArray_(std::move(studentArray)) {
  build(false);
}

VBShareView::VBShareView(Landscape) { build(true); }

// Gives a shared_ptr because showShareView calls shared_from_this, which needs such an owner.
std::shared_ptr<VBShareView> VBShareView::horizontal() {
  return std::shared_ptr<VBShareView>(new VBShareView(Landscape{}));
}

void VBShareView::build(bool landscape) {
  const Rect screen = Screen::mainScreen().bounds();
  // Landscape takes the longer side as width whichever way the screen reports itself: 320 by 568
  // gives W 568 and H 320.
  const double W = landscape ? std::max(screen.width(), screen.height()) : screen.width();
  const double H = landscape ? std::min(screen.width(), screen.height()) : screen.height();
  setFrame({0, 0, W, H});
  setBackgroundColor(Color::rgb255(76, 76, 76, 0.5));
  for (const auto& target : targets()) targetArray.push_back(target.title);
  // One icon's width serves as the side of all the target buttons; 45 stands in when the picture
  // is missing or has no width.
  const double side = [] {
    const Picture icon = Picture::named("share_wechat.png");
    return icon.isNull() || icon.size().width <= 0 ? 45.0 : icon.size().width;
  }();
  // Portrait gives 90 points to each started row of three and 70 to the rest: five targets make
  // two rows, so 250. Dividing by 3.0 matters, as whole-number division would give one row.
  const double panelHeight = landscape ? H / 2 : std::ceil(targets().size() / 3.0) * 90 + 70;
  restingFrame = landscape ? Rect{0, H / 2, W, H / 2} : Rect{0, H - panelHeight, W, panelHeight};
  // In portrait the panel starts just below the screen so that the first showing can slide it up
  // to restingFrame; in landscape it starts in place.
  panel = std::make_shared<View>(landscape ? restingFrame : Rect{0, H, W, panelHeight});
  panel->setBackgroundColor(Color::white());
  panel->layer.borderWidth = 1;
  panel->layer.borderColor = Color{0.85, 0.85, 0.85, 1};
  const double lineY = landscape ? panelHeight - 44 : panelHeight - 60;
  auto line = std::make_shared<View>(Rect{0, lineY, W, 1});
  line->setBackgroundColor(Color::rgb255(223, 223, 223));
  panel->addSubview(line);
  auto cancel = std::make_shared<Button>(landscape ? Rect{0, panelHeight - 42, W, 44}
                                                   : Rect{0, panelHeight - 58, W, 60});
  cancel->setBackgroundColor(Color::white());
  cancel->setTitle("取消");
  cancel->setTitleColor(Color::rgb255(120, 120, 120));
  // Captures plain `this`: build runs inside the constructor, where shared_from_this does not work
  // yet, and an owning capture would make the sheet keep itself alive through its own button.
  cancel->addTarget([this](Control&) { dissmissShareView(); }, ControlEventTouchUpInside);
  panel->addSubview(cancel);
  for (std::size_t k = 0; k < targets().size(); ++k) {
    Rect frame;
    if (landscape) {
      // The width is cut into 11 parts and the icons start at parts 1, 3, 5, 7 and 9. With W 568
      // the first is at about 51.6 and the last at about 464.7. A sixth target would start at the
      // right edge.
      frame = {(2.0 * k + 1) * W / 11, 20, side, side};
    } else {
      // Left edges of the three columns; k % 3 picks the column and k / 3 the row. With W 320 and
      // side 45 they are 28, 137.5 and 241.5. Target 3 goes to column 0 of row 1, 75 points below
      // the first row, whose top is about 20.8.
      const double xs[] = {28, W / 2 - side / 2, W - 56 - side / 2};
      const double r = static_cast<double>(k / 3);
      frame = {xs[k % 3], r * (side + 30) + (W - 60) / 6 - side / 2, side, side};
    }
    addTarget(targets()[k], frame, side);
  }
  addSubview(panel);
  auto swipe = std::make_shared<SwipeGestureRecognizer>([this](GestureRecognizer&) { dissmissShareView(); });
  swipe->direction = SwipeDown;
  addGestureRecognizer(swipe);
  built_ = true;
}

void VBShareView::addTarget(const Target& target, Rect frame, double side) {
  auto button = std::make_shared<Button>(frame);
  button->setImage(Picture::named(target.icon));
  button->tag = target.code;
  const int code = target.code;
  button->addTarget(
      [this, code](Control&) {
        // The friend target has a delegate call of its own, without a code; the others share one
        // call and are told apart by the code.
        if (code == kMyFriendCode)
          shareToMyFriendClick();
        else
          shareToBtnNormal(code);
      },
      ControlEventTouchUpInside);
  panel->addSubview(button);
  btnArray.push_back(button);
  auto label = std::make_shared<Label>(Rect{0, 0, 80, 20});
  // The centre lies 10 points below the icon, half the label's height, so the label's top touches
  // the icon's lower edge. In portrait this uses 20 of the 30 points between icon rows.
  label->setCenter({frame.midX(), frame.midY() + side / 2 + 10});
  label->text = target.title;
  label->font = Font::system(11.5);
  label->textColor = Color{0.6, 0.6, 0.6, 1};
  label->textAlignment = TextAlignment::Center;
  label->setBackgroundColor(Color::clear());
  panel->addSubview(label);
  if (code == kMyFriendCode) {
    shareToMyFriendBtn = button;
    shareToMyFriendLabel = label;
  }
}

void VBShareView::showShareView(View& host) {
  // A sheet its owner did not place yet goes over the given view.
  if (!superview()) host.addSubview(shared_from_this());
  showing_ = true;
  View::animate(0.3, [this] {
    panel->setFrame(restingFrame);
    setAlpha(1);
  });
  // Undoes the disabling done by dissmissShareView; without it a sheet shown a second time would
  // ignore taps.
  setUserInteractionEnabled(true);
}

// Closes the sheet for the cancel button and the downward swipe alike. The delegate hears of it
// first, before any state changes. The sheet stays in its parent view, hidden, ready for the next
// showShareView.
void VBShareView::dissmissShareView() {
  // Each delegate operation is optional: it is called only if the delegate still exists and says
  // it answers that operation.
  if (auto listener = delegate.lock(); listener && listener->answers(ShareOperation::ShareCancel))
    listener->shareCancel();
  showing_ = false;
  // The panel moves to the sheet's bottom edge, just out of sight, with its size kept. A landscape
  // panel goes there too, so it slides up from its second showing on.
  const double height = bounds().height();
  View::animate(0.3, [this, height] {
    Rect frame = panel->frame();
    panel->setFrame({0, height, frame.width(), frame.height()});
    setAlpha(0);
  });
  // A sheet at opacity 0 takes no touches.
  setUserInteractionEnabled(false);
}

// Reports the choice and leaves the sheet open; closing it takes a separate call to
// dissmissShareView.
void VBShareView::shareToBtnNormal(int code) {
  if (auto listener = delegate.lock(); listener && listener->answers(ShareOperation::ShareToNormal))
    listener->shareToNormal(code);
}

void VBShareView::shareToMyFriendClick() {
  log::info("shareToMyFriendClick");
  if (auto listener = delegate.lock(); listener && listener->answers(ShareOperation::ShareToMyFriend))
    listener->shareToMyFriend();
}

void VBShareView::shareWithTitle(const std::string& title, const std::string& content,
                                 const std::string& iconName, const std::string& url, int type) {
  // The friend target is handled through the delegate, so ShareKit gets no publication for it.
  if (type == kMyFriendCode) return;
  ShareKit::Publication publication;
  // For code 23, "微信朋友圈", the content takes the title's place; the other targets get the title as
  // given.
  publication.title = type == 23 ? content : title;
  publication.content = content;
  publication.iconName = iconName;
  publication.url = url;
  publication.type = type;
  publication.defaultContent = "分享";
  publication.description = content;
  publication.mediaType = 2;
  publication.optionsTitle = "分享";
  // The callback captures nothing, so it works even if the sheet is gone by then. A failure is the
  // one outcome shown to the user; start and success are just logged, and a cancel passes
  // silently.
  ShareKit::shared().showShareView(publication, [](const ShareKit::ShareResponse& response) {
    switch (response.state) {
      case ShareKit::ShareState::Begin:
        log::info("开始");
        break;
      case ShareKit::ShareState::Success:
        log::info("分享成功 {} {}", response.code, response.description);
        break;
      case ShareKit::ShareState::Fail:
        log::info("分享失败 {} {}", response.code, response.description);
        ProgressHUD::showError("分享失败");
        break;
      case ShareKit::ShareState::Cancel:
        break;
    }
  });
}

}  // namespace zorbe
