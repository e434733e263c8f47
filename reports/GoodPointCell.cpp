/*
 * Lays out a row of a report table as a title over a sideways-scrolling strip of bars, one bar per
 * outline. The cell builds its fixed views once in the constructor; later calls pass outlines to
 * the strip, which replaces its bars and resizes its content, so a reused cell can be filled
 * again.
 */
#include "reports/GoodPointCell.h"

#include "app/ApplicationFont.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "reports/PointPRView.h"

namespace zorbe {

using platform::Color;
using platform::Rect;

void PointPrScrollView::setValueWithArray(const std::vector<nlohmann::ordered_json>& outlines,
                                          const std::string&) {
  // The loop walks a copy because removal changes the subview list. Only bars are taken out; other
  // subviews stay.
  for (const auto& sub : std::vector(subviews())) {
    if (std::dynamic_pointer_cast<PointPRView>(sub)) sub->removeFromSuperview();
  }
  double x = 50;
  for (const auto& outline : outlines) {
    const std::string title = "(" + platform::text::valueText(outline, "QuestionCount") + ")\n" +
                              platform::text::valueText(outline, "OutlineName");
    auto bar = std::make_shared<PointPRView>(
        Rect{x, 50, 20, 90}, platform::text::doubleValue(platform::text::valueText(outline, "Pr")), title);
    addSubview(bar);
    // Each step is the bar's width plus a gap. Three outlines stand at 50, 135 and 220, and the
    // content becomes 305 wide.
    x += 20 + 65;
  }
  setContentSize({x, 180});
}

GoodPointCell::GoodPointCell(const std::string& reuseIdentifier, const std::string& title)
    : TableViewCell(platform::TableViewCellStyle::Default, reuseIdentifier) {
  selectionStyle = platform::TableViewCellSelectionStyle::None;
  const double W = platform::Screen::mainScreen().bounds().width();
  prScrollView = std::make_shared<PointPrScrollView>(Rect{0, 0, W, 180});
  prScrollView->setBackgroundColor(Color::white());
  contentView()->addSubview(prScrollView);
  auto divider = std::make_shared<platform::View>(Rect{0, 179, W, 1});
  divider->setBackgroundColor(Color::rgb255(212, 212, 212));
  contentView()->addSubview(divider);
  // Added last so that the title lies above the strip, whose white background covers the same
  // area.
  titleLabel = std::make_shared<platform::Label>(Rect{20, 0, 200, 40});
  titleLabel->text = title;
  titleLabel->font = applicationFont(17);
  contentView()->addSubview(titleLabel);
}

void GoodPointCell::setPointPrViewWithArray(const std::vector<nlohmann::ordered_json>& outlines,
                                            const std::string& subjectID) {
  prScrollView->setValueWithArray(outlines, subjectID);
}

}  // namespace zorbe
