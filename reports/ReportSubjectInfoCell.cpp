/*
 * Draws six months of a subject's rank as a bar chart in one table row and turns a tap on a bar
 * into a notification. The cell's constructor lays out scale, lines, labels and bars once;
 * setPrViewValueWithArrayPr then gives the bars their data and frames, and can do so again for
 * other data. Vertical positions derive from one step, a seventh of the row height. A bar carries
 * its year and month for whoever receives the notification.
 */
#include "reports/ReportSubjectInfoCell.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "app/ApplicationFont.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"

namespace zorbe {

using platform::Color;
using platform::Rect;

PRView::PRView() {
  setBackgroundColor(Color::clear());
  prView = std::make_shared<platform::View>();
  prView->setBackgroundColor(Color::rgb255(116, 134, 154));
  addSubview(prView);
  valueLabel = std::make_shared<platform::Label>(Rect{0, 0, 20, 20});
  valueLabel->textAlignment = platform::TextAlignment::Center;
  valueLabel->font = applicationFont(13);
  addSubview(valueLabel);
}

// Call it after setFrame, since the fill is sized from the current bounds: the top 20 points hold
// the number and the fill takes the rest. Without a value the fill gets zero height and the empty
// text hides the label.
void PRView::setprValue(const std::optional<std::string>& value) {
  const double w = bounds().width(), h = bounds().height();
  prView->setFrame({0, 20, w, value ? std::max(0.0, h - 20) : 0});
  valueLabel->text = value.value_or("");
  valueLabel->textColor = platform::text::integerValue(valueLabel->text) >= 50 ? Color::rgb255(245, 207, 14)
                                                                               : Color::rgb255(208, 97, 100);
  valueLabel->setHidden(platform::text::doubleValue(valueLabel->text) == 0);
}

// Needs a shared_ptr that already owns the bar, so it cannot run in the PRView constructor. The
// handler holds the bar weakly; a strong pointer would let the bar keep itself alive through its
// own recognizer.
void PRView::addGesWithSelected() {
  std::weak_ptr<PRView> weak = std::static_pointer_cast<PRView>(shared_from_this());
  addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
    if (auto me = weak.lock())
      platform::NotificationCenter::defaultCenter().post(kMonthBarNotification, me.get(), {{"bar", weak}});
  }));
}

std::string PRView::displayText() const { return valueLabel->isHidden() ? std::string() : valueLabel->text; }

void PRView::describeProperties(nlohmann::ordered_json& out) const {
  out["month"] = month;
  if (year) out["year"] = *year;
}

double ReportSubjectInfoCell::rowHeight() {
  return (platform::Screen::mainScreen().bounds().height() - 108) * 0.4666666666666666;
}

ReportSubjectInfoCell::ReportSubjectInfoCell(const std::string& reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, reuseIdentifier) {
  const double W = platform::Screen::mainScreen().bounds().width();
  const double u = rowHeight() / 7;
  const char* scale[] = {"牛值", "100", "80", "60", "40", "20", "0"};
  for (int i = 0; i <= 6; ++i) {
    auto label = std::make_shared<platform::Label>(Rect{8, u * i - 2, 27, 30});
    label->text = scale[i];
    label->textAlignment = platform::TextAlignment::Right;
    label->textColor = Color::rgb255(113, 121, 130);
    label->font = applicationFont(13);
    contentView()->addSubview(label);
  }
  // The "100" line is at u + 10 and the "0" line at u * 6 + 10, which leaves five steps of 20
  // units each.
  for (int i = 1; i <= 6; ++i) {
    auto line = std::make_shared<platform::View>(Rect{40, u * i + 10, W - 25, 1});
    line->setBackgroundColor(Color::rgb255(212, 212, 212));
    contentView()->addSubview(line);
  }
  for (int j = 0; j < 6; ++j) {
    auto label = std::make_shared<platform::Label>(Rect{j * W / 7 + 50, u * 6 + 10, 30, 20});
    label->tag = 2000 + j;
    label->text = fmt::format("{}月", j + 1);
    contentView()->addSubview(label);
    monthLabels.push_back(label);
    auto bar = std::make_shared<PRView>();
    bar->tag = 1000 + j;
    bar->setIdentifier("monthBar" + std::to_string(j));
    contentView()->addSubview(bar);
    bar->addGesWithSelected();
    bars.push_back(bar);
  }
}

void ReportSubjectInfoCell::setPrViewValueWithArrayPr(const std::vector<nlohmann::ordered_json>& months) {
  const double W = platform::Screen::mainScreen().bounds().width();
  const double u = rowHeight() / 7;
  for (std::size_t i = 0; i < bars.size() && i < months.size(); ++i) {
    const auto& entry = months[i];
    const double p = platform::text::doubleValue(platform::text::valueText(entry, "Pr"));
    auto& bar = bars[i];
    bar->year =
        entry.contains("Year") ? std::optional(platform::text::valueText(entry, "Year")) : std::nullopt;
    bar->month = platform::text::valueText(entry, "Month");
    // With u = 30 and p = 50, D is 115: the frame starts at 95 and is 95 high, so it ends on the
    // zero line at 190 and the fill is 75 high.
    const double D = u * (6 - p / 20) + 10;
    bar->setFrame({static_cast<double>(i) * W / 7 + 50, D - 20, 20, (u * 6 + 10) - D + 20});
    // Rounding affects only the text and its colour: 49.6 shows as "50" and is coloured as 50,
    // while the height still uses 49.6.
    bar->setprValue(p == 0 ? std::nullopt : std::optional(fmt::format("{:.0f}", p)));
    bar->prView->setBackgroundColor(i + 1 == months.size() ? Color::rgb255(0, 146, 216)
                                                           : Color::rgb255(190, 220, 234));
    auto& label = monthLabels[i];
    label->text = bar->month + "月";
    label->font = applicationFont(14);
    label->textColor = Color::rgb255(153, 153, 153);
  }
}

}  // namespace zorbe
