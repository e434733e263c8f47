/*
 * Keeps a row of tabs and a paged scroll view in step. Two tags hold the state: one for the tab
 * chosen last, the other for the page the pager has settled on. A tap enters at selectNameButton,
 * which selects the tab, moves the underline and then the pager; a swipe enters at
 * pagerDidEndSwipe, which moves the underline first and then selects the tab. Each path updates
 * the other path's tag only when its animation completes. buildButtons has to run first, because
 * it fills the origin and width arrays that keepInView and pagerDidEndSwipe check against.
 */
#include "reports/ReportTabStrip.h"

#include <cmath>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zorbe {

using platform::Color;
using platform::Rect;

namespace {

const Color kOrange = Color::rgb255(248, 108, 0);

}  // namespace

void ReportTabStrip::buildButtons(const std::vector<std::string>& titles, const Style& style) {
  style_ = style;
  // The loop walks a copy, since removing a view changes the list it sits in. The underline goes
  // out here too and is added again at the end.
  for (const auto& sub : std::vector(subviews())) sub->removeFromSuperview();
  userSelectedChannelID = scrollViewSelectedChannelID = 100;
  buttonOriginXArray.clear();
  buttonWithArray.clear();
  double x = style.startX;
  // The strip holds its buttons and they hold this handler, so a shared pointer here would keep
  // the strip alive for ever. shared_from_this also means the strip must already be owned by a
  // shared_ptr.
  std::weak_ptr<ReportTabStrip> weak = std::static_pointer_cast<ReportTabStrip>(shared_from_this());
  for (std::size_t i = 0; i < titles.size(); ++i) {
    auto button = std::make_shared<platform::Button>();
    button->setTitle(titles[i]);
    button->tag = 100 + static_cast<long>(i);
    button->setTitleColor(Color::rgb255(49, 49, 49));
    button->setTitleColor(kOrange, platform::ControlStateSelected);
    button->titleLabel()->font = style.measureFont;
    platform::Label measure;
    measure.font = style.measureFont;
    measure.text = titles[i];
    // Whole points of text plus padding: a measured 31.7 with an extraWidth of 20 gives 51. The
    // measuring font may differ from the font the title is drawn in.
    const double width = std::trunc(measure.textSize({150, 18}).width) + style.extraWidth;
    button->setFrame({x, 18, width, 18});
    button->titleLabel()->font = style.titleFont;
    button->setSelected(i == 0);
    button->addTarget(
        [weak](platform::Control& control) {
          if (auto me = weak.lock()) me->selectNameButton(static_cast<platform::Button&>(control));
        },
        platform::ControlEventTouchUpInside);
    addSubview(button);
    buttonOriginXArray.push_back(x);
    buttonWithArray.push_back(width);
    x += width;
  }
  setContentSize({x, 0});
  if (!shadowImageView) {
    shadowImageView = std::make_shared<platform::View>();
    shadowImageView->setBackgroundColor(kOrange);
    shadowImageView->setIdentifier("stripUnderline");
  }
  shadowImageView->setFrame({style.underlineX, style.underlineY,
                             buttonWithArray.empty() ? 0 : buttonWithArray[0], style.underlineHeight});
  // The same underline view is reused on every rebuild and goes in after the buttons, so it lies
  // above them.
  addSubview(shadowImageView);
}

std::shared_ptr<platform::Button> ReportTabStrip::buttonWithTag(long tag) const {
  for (const auto& sub : subviews()) {
    if (sub->tag == tag) {
      if (auto button = std::dynamic_pointer_cast<platform::Button>(sub)) return button;
    }
  }
  return nullptr;
}

void ReportTabStrip::keepInView(long tag) {
  const long index = tag - 100;
  if (index < 0 || index >= static_cast<long>(buttonOriginXArray.size())) return;
  const double W = platform::Screen::mainScreen().bounds().width();
  const double x = buttonOriginXArray[static_cast<std::size_t>(index)];
  const double w = buttonWithArray[static_cast<std::size_t>(index)];
  // With a 320 wide screen, offset 0 and a 60 wide button at 300, 300 exceeds 240 and the offset
  // becomes 282.
  if (x - contentOffset().x > W - (w + 20)) setContentOffset({x - 18, 0}, true);
  if (x - contentOffset().x < 5) setContentOffset({x, 0}, true);
}

void ReportTabStrip::selectNameButton(platform::Button& button) {
  keepInView(button.tag);
  if (button.tag != userSelectedChannelID) {
    // The old tab must be looked up before the tag is overwritten, or the lookup would find the
    // new one.
    if (auto old = buttonWithTag(userSelectedChannelID)) old->setSelected(false);
    userSelectedChannelID = button.tag;
  }
  // A tap on the tab already selected ends here: it may scroll into view, but neither underline
  // nor pager moves.
  if (button.isSelected()) return;
  button.setSelected(true);
  const Rect target{button.frame().x(), style_.underlineY, button.frame().width(), style_.underlineHeight};
  const long tag = button.tag;
  std::weak_ptr<ReportTabStrip> weak = std::static_pointer_cast<ReportTabStrip>(shared_from_this());
  View::animate(
      0.25, [this, target] { shadowImageView->setFrame(target); },
      [weak, tag](bool) {
        auto me = weak.lock();
        if (!me) return;
        // Pages are one screen wide, so tag 102 on a 320 wide screen scrolls the pager to 640.
        const double W = platform::Screen::mainScreen().bounds().width();
        if (auto pages = me->pager.lock())
          pages->setContentOffset({static_cast<double>(tag - 100) * W, 0}, true);
        me->scrollViewSelectedChannelID = tag;
      });
}

void ReportTabStrip::setButtonUnSelect() {
  if (auto button = buttonWithTag(scrollViewSelectedChannelID)) button->setSelected(false);
}

void ReportTabStrip::setButtonSelect() {
  auto button = buttonWithTag(scrollViewSelectedChannelID);
  if (!button) return;
  const Rect target{button->frame().x(), style_.underlineY, button->frame().width(), style_.underlineHeight};
  std::weak_ptr<ReportTabStrip> weak = std::static_pointer_cast<ReportTabStrip>(shared_from_this());
  std::weak_ptr<platform::Button> weakButton = button;
  View::animate(
      0.25, [this, target] { shadowImageView->setFrame(target); },
      [weak, weakButton](bool) {
        auto me = weak.lock();
        auto b = weakButton.lock();
        if (!me || !b) return;
        if (!b->isSelected()) b->setSelected(true);
        // Brings the tap path up to date, so that the next tap deselects this tab.
        me->userSelectedChannelID = b->tag;
        me->keepInView(b->tag);
      });
}

void ReportTabStrip::pagerDidEndSwipe(long page) {
  if (page < 0 || page >= static_cast<long>(buttonOriginXArray.size())) return;
  // The order matters: the old tab is found through scrollViewSelectedChannelID, so it has to be
  // cleared before the new page is stored, and the new one selected after.
  setButtonUnSelect();
  scrollViewSelectedChannelID = 100 + page;
  setButtonSelect();
}

}  // namespace zorbe
