/*
 * Draws a percentile on a two-colour scale and can turn the bar into a link to a subject's report.
 * The constructor builds the fixed parts and then calls setPrValue, which places whatever depends
 * on the value or the title and can be called again to move the marker. The tap is added
 * separately; its handler reads currentSid when the tap comes, not when the gesture is added, and
 * pushes onto the stack of the controller that Single names as current.
 */
#include "reports/PointPRView.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/ApplicationFont.h"
#include "app/CustomTabBar.h"
#include "app/Single.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "reports/ReportSubjectViewController.h"

namespace zorbe {

using platform::Color;
using platform::Rect;

namespace {

const Color kGold = Color::rgb255(255, 213, 7);
const Color kRed = Color::rgb255(242, 109, 110);

}  // namespace

PointPRView::PointPRView(Rect frame, double value, const std::string& title) : View(frame) {
  setBackgroundColor(Color::clear());
  const double w = frame.width(), h = frame.height();
  auto upper = std::make_shared<platform::View>(Rect{0, 0, w, h / 2});
  upper->setBackgroundColor(kGold);
  addSubview(upper);
  auto lower = std::make_shared<platform::View>(Rect{0, h / 2, w, h / 2});
  lower->setBackgroundColor(kRed);
  addSubview(lower);
  const char* marks[] = {"100", "50", "0"};
  for (int i = 0; i < 3; ++i) {
    auto mark = std::make_shared<platform::Label>(Rect{0, 0, 30, 30});
    // The marks sit on the top edge, the middle and the bottom edge: with h = 200 their centres
    // are at y = 0, 100 and 200, each 12 to the right of the bar.
    mark->setCenter({w + 12, h / 2 * i});
    mark->text = marks[i];
    mark->textAlignment = platform::TextAlignment::Center;
    mark->textColor = Color::rgb255(177, 180, 187);
    mark->font = applicationFont(14);
    addSubview(mark);
  }
  prValueView = std::make_shared<platform::View>();
  prValueView->layer.borderColor = Color::white();
  prValueView->layer.borderWidth = 0.5;
  addSubview(prValueView);
  prValueLabel = std::make_shared<platform::Label>();
  addSubview(prValueLabel);
  prTitleLabel = std::make_shared<platform::Label>();
  prTitleLabel->textAlignment = platform::TextAlignment::Center;
  prTitleLabel->lineBreakMode = platform::LineBreakMode::CharWrap;
  addSubview(prTitleLabel);
  // The radius is half the side, which makes the dot round; setPrValue must keep the 6 by 6 size
  // for it to stay so.
  prValueViewC = std::make_shared<platform::View>(Rect{0, 0, 6, 6});
  prValueViewC->layer.cornerRadius = 3;
  addSubview(prValueViewC);
  // Comes last because setPrValue uses the marker views and both labels without checking them.
  setPrValue(title, value);
}

void PointPRView::setPrValue(const std::string& title, double p) {
  // NaN would carry through into every frame computed below, so it is shown as 0.
  if (std::isnan(p)) p = 0;
  prValue = p;
  const double w = bounds().width(), h = bounds().height();
  prValueLabel->text = fmt::format("{:.0f}", p);
  prValueLabel->textColor = Color::black();
  prValueLabel->font = applicationFont(17);
  prValueLabel->sizeToFit();
  // Exactly 50 counts as the upper half and is gold.
  const Color colour = p >= 50 ? kGold : kRed;
  prValueView->setBackgroundColor(colour);
  prValueViewC->setBackgroundColor(colour);
  // y grows downwards, so a high value gives a small y. With h = 200 and p = 75 the line starts at
  // 200 * 0.25 - 1 = 49 and covers 49 to 52, about the true position 50.
  const double lineTop = h * (1 - p / 100) - 1;
  prValueView->setFrame({-25, lineTop, w + 25, 3});
  prValueViewC->setFrame({-26, lineTop - 1.5, 6, 6});
  const auto fitted = prValueLabel->bounds().size;
  // The label's bottom edge meets the line's bottom edge. This needs the size fitted above, after
  // text and font were set.
  prValueLabel->setFrame({-25, lineTop + 3 - fitted.height, fitted.width, fitted.height});

  prTitleLabel->numberOfLines = 2;
  prTitleLabel->text = title;
  prTitleLabel->font = applicationFont(16);
  prTitleLabel->setBackgroundColor(Color::clear());
  const auto size = prTitleLabel->textSize({80, 1000});
  double height = size.height + 20;
  prTitleLabel->setFrame({w / 2 - size.width / 2, h + 10, 80, height});
  double centreY = h + 15;
  // Titles of seven or more characters get a taller frame: a measured height of 40 gives 60 at
  // first and 140 here. The setCenter below then decides the position, so the origins given to
  // these frames do not last.
  if (platform::text::length(title) >= 7) {
    height = height * 2 + 20;
    prTitleLabel->setFrame({w / 2 - size.width / 2, h + 10, 80, height});
    centreY = h + 20;
  }
  prTitleLabel->setCenter({w / 2, centreY});
  platform::log::debug("百分位标题 {} {}x{}", title, size.width, size.height);
}

// Needs the view to be owned by a shared_ptr already, so it cannot be called from the constructor.
// The handler holds the view weakly because the view keeps its recognizer, and a strong pointer
// would keep both alive for good.
void PointPRView::addGesToReportMonthWithSubjectID(const std::string& subjectID) {
  currentSid = subjectID;
  std::weak_ptr<PointPRView> weak = std::static_pointer_cast<PointPRView>(shared_from_this());
  addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
    auto me = weak.lock();
    // Only digits with a value above 0 pass: "12" opens a report, while "", "-3", "12a" and "0" do
    // nothing.
    if (!me || me->currentSid.empty() ||
        me->currentSid.find_first_not_of("0123456789") != std::string::npos ||
        platform::text::integerValue(me->currentSid) <= 0)
      return;
    auto current = Single::sharedSingle().currentVC.lock();
    auto* navigation = current ? current->navigationController() : nullptr;
    // Leaving before the tab bar is hidden keeps the bar in place when there is no stack to push
    // onto.
    if (!navigation) return;
    auto report = std::make_shared<ReportSubjectViewController>();
    report->currentSubjectID = me->currentSid;
    if (auto bar = Single::sharedSingle().mainTabBar) bar->hideBar();
    navigation->pushViewController(report, true);
  }));
}

std::string PointPRView::displayText() const { return prTitleLabel ? prTitleLabel->text : std::string(); }

void PointPRView::describeProperties(nlohmann::ordered_json& out) const {
  out["pr"] = prValue;
  if (!currentSid.empty()) out["subjectID"] = currentSid;
}

}  // namespace zorbe
