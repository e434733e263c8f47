#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

namespace zorbe::platform {
class Button;
class Label;
}  // namespace zorbe::platform

namespace zorbe {

// One line of the chart: its values ({day → count}) and its colours.
struct QVPlot {
  std::vector<std::pair<long long, long long>> plottingValues;  // x key → value
  platform::Color fillColor = platform::Color::rgb255(186, 225, 255, 0.6);
  platform::Color strokeColor = platform::Color::rgb255(52, 152, 219);
  double strokeWidth = 2;
  platform::Color pointFillColor = platform::Color::rgb255(52, 152, 219);
  std::vector<platform::Point> xPoints;  // one per x entry, set by the chart
};

// The line chart of the trend screen: y labels on the left (0 to the maximum), the day labels along
// the bottom, ten grid lines, and for its plot the filled area, the line (drawn in 1 s) and a
// circle at each point with its label above. Drawn once by setupTheView.
class QVLineGraphView : public platform::View {
 public:
  explicit QVLineGraphView(platform::Rect frame);
  std::string typeName() const override { return "QVLineGraphView"; }

  double yAxisRange = 10;
  std::string yAxisSuffix;
  std::vector<std::string> xAxisValues;  // the text of each x entry (its key is its number)
  platform::Color gridColor = platform::Color::rgb255(200, 200, 200);
  platform::Color xLabelColor = platform::Color::rgb255(120, 120, 120),
                  yLabelColor = platform::Color::rgb255(120, 120, 120);

  void addPlot(std::shared_ptr<QVPlot> plot);
  void setupTheView(const std::vector<long long>& pointLabels);
  // The index of the x entry whose key is `value`, or -1.
  long getIndexForValue(long long value) const;

  std::vector<std::shared_ptr<QVPlot>> plots;
  std::shared_ptr<platform::ShapeLayerView> layers;
  std::vector<std::shared_ptr<platform::Label>> yLabels, xLabels, pointLabels;
  double leftMarginToLeave = 0;

  // The y of a value on a chart of height `height` and maximum `range`.
  static double yOf(long long value, double height, double range);
};

}  // namespace zorbe
