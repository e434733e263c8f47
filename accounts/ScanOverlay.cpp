/*
 * Sets up a code reader and puts a custom overlay on its view. prepare sets the reader's options
 * and then calls install, which removes the reader's buttons and adds the aiming line, the bands,
 * the hint and a cancel button. The layout uses fixed coordinates for a width of 320 points; only
 * the bottom band and the cancel button depend on the screen height.
 */
#include "accounts/ScanOverlay.h"

#include <memory>

#include "platform/kits/ZBarImageScanner.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/Picture.h"
#include "platform/ui/View.h"

namespace zorbe {

using platform::Color;
using platform::Rect;

namespace {

std::shared_ptr<platform::View> band(Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->setBackgroundColor(Color::black());
  view->setAlpha(0.3);
  return view;
}

}  // namespace

void ScanOverlay::prepare(DirectionZBarReaderViewController& reader) {
  reader.readerView()->torchMode = 0;
  reader.readerView()->zoom = 1.0;
  // 30 is 2 + 4 + 8 + 16, one bit for each of the four interface orientations.
  reader.supportedOrientationsMask = 30;
  reader.wantsFullScreenLayout = true;
  reader.showsZBarControls = true;
  reader.tracksSymbols = true;
  reader.scanner().setSymbology(platform::ZBarImageScanner::kSymbologyI25,
                                platform::ZBarImageScanner::kConfigEnable, 0);
  install(reader);
}

void ScanOverlay::install(platform::ZBarReaderViewController& reader) {
  auto root = reader.view();
  // The reader's own controls go: every button inside its view's direct subviews.
  for (const auto& child : root->subviews()) {
    // A copy of the list, because removeFromSuperview changes the child's own subviews while the
    // loop runs.
    const auto inner = child->subviews();
    for (const auto& view : inner)
      if (std::dynamic_pointer_cast<platform::Button>(view)) view->removeFromSuperview();
  }
  const double height = platform::Screen::mainScreen().bounds().height();

  auto line = std::make_shared<platform::View>(Rect{40, 264, 240, 1});
  line->setBackgroundColor(Color::rgb255(255, 0, 0));
  root->addSubview(line);

  auto top = band({0, 0, 320, 80});
  auto hint = std::make_shared<platform::Label>(Rect{15, 20, 290, 50});
  hint->text = kHint;
  hint->numberOfLines = 2;
  hint->textColor = Color::white();
  hint->setBackgroundColor(Color::clear());
  top->addSubview(hint);
  root->addSubview(top);
  // The side bands cover y 80 to 360 and leave x 20 to 300 clear. The bottom band takes the rest:
  // 208 points on a screen 568 high.
  root->addSubview(band({0, 80, 20, 280}));
  root->addSubview(band({300, 80, 20, 280}));
  root->addSubview(band({0, 360, 320, height - 360}));

  auto cancel =
      std::make_shared<platform::Button>(height == 568 ? Rect{20, 424, 280, 40} : Rect{20, 380, 280, 40});
  if (height == 568) cancel->setAlpha(0.7);
  cancel->setBackgroundImage(platform::Picture::named("btnbg"));
  cancel->setTitle("取消");
  cancel->titleLabel()->font = platform::Font::boldSystem(20);
  cancel->setTitleColor(Color::black());
  // The button belongs to the reader's own view, so its handler holds the reader weakly to avoid a
  // cycle.
  std::weak_ptr<platform::ViewController> weak = reader.shared_from_this();
  // dismissOverlayView: the reader closes, animated, with no result.
  cancel->addTarget(
      [weak](platform::Control&) {
        if (auto me = weak.lock()) me->dismissViewControllerAnimated(true);
      },
      platform::ControlEventTouchUpInside);
  root->addSubview(cancel);
}

}  // namespace zorbe
