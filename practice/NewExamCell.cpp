/*
 * Draws one outline as a title with its question count, a separator line and, for ranks other than
 * "0", a vertical bar. The constructor creates the title and the line once; setOutLineInfo then
 * refills them for each row and builds the bar anew. The content view owns these views and the
 * cell keeps weak pointers, so each is locked before use.
 */
#include "practice/NewExamCell.h"

#include "app/ApplicationFont.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"

namespace zorbe {

using platform::Color;
using platform::Rect;

NewExamCell::NewExamCell() : TableViewCell(platform::TableViewCellStyle::Subtitle, kReuseIdentifier) {
  auto title = std::make_shared<platform::Label>();
  title->font = applicationFont(18);
  contentView()->addSubview(title);
  titleView = title;
  auto line = std::make_shared<platform::View>();
  line->setBackgroundColor(Color::rgb255(220, 220, 220));
  contentView()->addSubview(line);
  separateLine = line;
}

std::shared_ptr<NewExamCell> NewExamCell::cellWithTableView(platform::TableView& table) {
  // The cast gives null both when the table has no cell to reuse and when the cell is of another
  // type; either way a new one is made.
  if (auto reused =
          std::dynamic_pointer_cast<NewExamCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
    return reused;
  return std::make_shared<NewExamCell>();
}

void NewExamCell::setOutLineInfo(std::shared_ptr<OutLineInfo> outline) {
  outLineInfo = std::move(outline);
  if (!outLineInfo) return;
  const double W = platform::Screen::mainScreen().bounds().width();
  if (auto title = titleView.lock()) {
    // "name(N题)": the name in black, the count from its "(" to its ")" in light grey and smaller.
    const std::string whole = outLineInfo->OutLineName + "(" + outLineInfo->QuestionCount + "题)";
    const auto open = whole.find('(');
    const auto close = whole.find(')', open);
    std::vector<platform::TextRun> runs;
    runs.push_back({whole.substr(0, open), applicationFont(18), Color::black()});
    // For "集合(12题)" this run is "(12题)"; the + 1 takes in the closing bracket.
    runs.push_back({whole.substr(open, close - open + 1), applicationFont(14),
                    Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1} /* the platform's light grey */});
    if (close + 1 < whole.size())
      runs.push_back({whole.substr(close + 1), applicationFont(18), Color::black()});
    title->setAttributedRuns(std::move(runs));
    title->setFrame({10, 0, W - W / 5, 43});
    title->numberOfLines = 0;
  }
  // A reused cell may still show the bar of its former row, which a row ranked "0" would otherwise
  // keep.
  if (auto bar = prBgView.lock()) bar->removeFromSuperview();
  prBgView.reset();
  prFillView.reset();
  if (outLineInfo->Pr != "0") {
    const int pr = platform::text::intValue(outLineInfo->Pr);
    auto track = std::make_shared<platform::View>(Rect{W - 30, 5, 10, 34});
    track->setBackgroundColor(Color::rgb255(235, 235, 235));
    // The fill stands on the bottom of the 34 point track: a rank of 40 gives a height of 13.6
    // starting at y 20.4. Yellow holds up to and including 50, red begins at 51.
    const double height = 34.0 * pr / 100;
    auto fill = std::make_shared<platform::View>(Rect{0, 34 - height, 10, height});
    fill->setBackgroundColor(pr <= 50 ? Color::rgb255(254, 207, 13) : Color::rgb255(235, 85, 91));
    track->addSubview(fill);
    contentView()->addSubview(track);
    prBgView = track;
    prFillView = fill;
  }
  if (auto line = separateLine.lock()) line->setFrame({0, 43.5, W, 0.5});
}

}  // namespace zorbe
