/*
 * Lays out and draws a line chart in one pass. The caller sets the range, the x texts and the
 * plots first, then calls setupTheView, which works from left to right in its dependencies: the y
 * labels' width fixes the left margin, the margin fixes the columns, and the columns fix the
 * points that the shapes, buttons and point labels use. Values reach their column through
 * getIndexForValue and their height through yOf.
 */
#include "reports/QVLineGraphView.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/text/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zorbe {

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// The strip under the plot that holds the x labels; yOf, the row height and the filled area all
// leave it out.
constexpr double kBottom = 34;
constexpr double kSideMargin = 30;

}  // namespace

QVLineGraphView::QVLineGraphView(Rect frame) : View(frame) {
  setBackgroundColor(Color::white());
  setIdentifier("lineGraph");
}

void QVLineGraphView::addPlot(std::shared_ptr<QVPlot> plot) {
  if (plot) plots.push_back(std::move(plot));
}

// Compares the x texts by their integer value; with duplicates the first one is taken.
long QVLineGraphView::getIndexForValue(long long value) const {
  for (std::size_t i = 0; i < xAxisValues.size(); ++i) {
    if (platform::text::integerValue(xAxisValues[i]) == value) return static_cast<long>(i);
  }
  return -1;
}

double QVLineGraphView::yOf(long long value, double height, double range) {
  const double plotHeight = height - kBottom;
  // Dividing by ten ninths of the range puts the maximum one row below the top, on the highest
  // grid line. With height 334 and range 90 the plot is 300 high: 0 gives y = 300, 45 gives 165
  // and 90 gives 30. The range must not be 0.
  return std::ceil(plotHeight - static_cast<double>(value) * plotHeight / (range + range / 9));
}

void QVLineGraphView::setupTheView(const std::vector<long long>& labels) {
  const double H = bounds().height(), W = bounds().width();
  const double row = (H - kBottom) / 10;
  const double R = yAxisRange;
  layers = std::make_shared<platform::ShapeLayerView>(bounds());
  layers->setIdentifier("graphLayers");
  // The shapes are added before the labels and buttons, which therefore lie above them.
  addSubview(layers);

  for (auto& plot : plots) {
    // Y labels.
    double widest = 0;
    for (int d = 0; d <= 9; ++d) {
      // Rows count downwards and values upwards: with a range of 90, d = 0 is "0" on row 10 and d
      // = 3 is "30" on row 7, matching yOf.
      const int n = 10 - d;
      auto label = std::make_shared<platform::Label>(Rect{0, row * n - row / 2, 100, row});
      const float v = static_cast<float>(R) / 9.0f * static_cast<float>(d);
      label->text = fmt::format("{:.0f}", v) + (v > 0 ? yAxisSuffix : std::string());
      label->textColor = yLabelColor;
      label->font = platform::Font::system(12);
      label->textAlignment = platform::TextAlignment::Center;
      label->sizeToFit();
      // Fitting the text changes the label's height, so it is centred on its grid line again.
      label->setCenter({label->center().x, row * n});
      widest = std::max(widest, label->bounds().width());
      addSubview(label);
      yLabels.push_back(label);
    }
    leftMarginToLeave = widest + kSideMargin;
    // A second pass, because the widest label is known only once all ten have been measured.
    for (auto& label : yLabels) {
      auto frame = label->frame();
      label->setFrame({frame.x(), frame.y(), leftMarginToLeave, frame.height()});
    }

    // X labels and the points' x.
    const std::size_t N = xAxisValues.size();
    plot->xPoints.assign(N, Point{0, 0});
    // Without x entries the step is 0 instead of a division by zero.
    const double step = N ? (W - leftMarginToLeave) / static_cast<double>(N) : 0;
    for (std::size_t i = 0; i < N; ++i) {
      const double x = step * static_cast<double>(i) + leftMarginToLeave;
      // The point stands in the middle of its column: with W = 330, a margin of 50 and 28 entries
      // the step is 10, so index 2 starts at 70 and its point is at 75. The y is filled in from
      // the plot's values below.
      plot->xPoints[i] = {std::trunc(x + step / 2), 0};
      auto label = std::make_shared<platform::Label>(Rect{x, H - kBottom, step, kBottom});
      label->text = xAxisValues[i];
      label->textColor = xLabelColor;
      label->font = platform::Font::system(12);
      label->textAlignment = platform::TextAlignment::Center;
      addSubview(label);
      xLabels.push_back(label);
    }

    // Grid.
    platform::ShapeLayer grid;
    grid.name = "grid";
    grid.fillColor = std::nullopt;
    grid.strokeColor = gridColor;
    grid.lineWidth = 0.1;
    for (int n = 10; n >= 1; --n) {
      grid.path.moveTo({leftMarginToLeave, row * n});
      grid.path.lineTo({W, row * n});
    }
    layers->addSublayer(std::move(grid));

    // The points.
    std::vector<bool> placed(N, false);
    for (const auto& [key, count] : plot->plottingValues) {
      const long k = getIndexForValue(key);
      // A value whose key has no x entry is left out.
      if (k < 0) continue;
      auto& point = plot->xPoints[static_cast<std::size_t>(k)];
      point = {std::ceil(point.x), yOf(count, H, R)};
      placed[static_cast<std::size_t>(k)] = true;
    }
    // The shortest of the three lists sets the number of points, so indexing pts and labels stays
    // in range. With none, only the axes and the grid are drawn, since the paths below need a
    // first and a last point.
    const std::size_t drawn = std::min({N, plot->plottingValues.size(), labels.size()});
    if (drawn == 0) continue;
    platform::ShapeLayer fill, line, circles;
    fill.name = "fill";
    fill.fillColor = plot->fillColor;
    fill.strokeColor = std::nullopt;
    line.name = "line";
    line.fillColor = std::nullopt;
    line.strokeColor = plot->strokeColor;
    line.lineWidth = std::trunc(plot->strokeWidth);
    line.zPosition = 1;
    circles.name = "points";
    circles.fillColor = Color::white();
    circles.strokeColor = plot->pointFillColor;
    circles.lineWidth = 2;
    circles.zPosition = 2;
    const auto& pts = plot->xPoints;
    // Area and line share one outline, run level from the first and last point to the chart's
    // edges. Only the area is then taken down to the base and closed; doing so to the line would
    // draw a frame.
    for (auto* path : {&fill.path, &line.path}) {
      path->moveTo({leftMarginToLeave, pts[0].y});
      for (std::size_t i = 0; i < drawn; ++i) path->lineTo(pts[i]);
      path->lineTo({W, pts[drawn - 1].y});
    }
    fill.path.lineTo({W, H - kBottom});
    fill.path.lineTo({leftMarginToLeave, H - kBottom});
    fill.path.closePath();
    for (std::size_t i = 0; i < drawn; ++i) circles.path.addCircle(pts[i], 5);
    layers->addSublayer(std::move(fill));
    auto lineLayer = layers->addSublayer(std::move(line));
    // Works on the returned layer because the local one has been moved from.
    layers->animateStrokeEnd(lineLayer, 0, 1, 1);
    layers->addSublayer(std::move(circles));

    for (std::size_t i = 0; i < drawn; ++i) {
      // Centred on the point, with the point's index as its tag.
      auto button = std::make_shared<platform::Button>(Rect{pts[i].x - 20, pts[i].y - 20, 40, 40});
      button->tag = static_cast<long>(i);
      addSubview(button);
      auto label = std::make_shared<platform::Label>(Rect{pts[i].x - 20, pts[i].y - 30, 40, 20});
      label->font = platform::Font::system(10);
      label->textAlignment = platform::TextAlignment::Center;
      label->text = std::to_string(labels[i]);
      // With more than 10 x entries the labels at odd indexes are hidden to save room. They are
      // still created and stored, so the label order follows the points.
      label->setHidden(N > 10 && i % 2 == 1);
      addSubview(label);
      pointLabels.push_back(label);
    }
  }
}

}  // namespace zorbe
