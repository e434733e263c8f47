/*
 * Exercises vector layers at two levels, the drawing commands a host view records and the pixels
 * painted from them, and then the link between an activity indicator's spinning and its
 * visibility. The layer tests fill plain ShapeLayer values and hand them to addSublayer. Later
 * changes go through the handle it returns, not through the local value. The results are read back
 * from displayedCanvas or from an image made by ViewRasteriser.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GlyphRenderer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/ViewRasteriser.h"

namespace zorbe::platform {
namespace {

// Layers are drawn in z order (ties in the order added), each filled then stroked, and the
// stroke-end animation is recorded while the end state is drawn.
TEST(ShapeLayerTest, LayersDrawInZOrderWithTheirStrokeEnd) {
  auto host = std::make_shared<ShapeLayerView>(Rect{0, 0, 100, 100});
  ShapeLayer top;
  top.name = "top";
  top.zPosition = 2;
  top.fillColor = Color::white();
  top.path.addCircle({50, 50}, 5);
  ShapeLayer line;
  line.name = "line";
  line.zPosition = 1;
  line.fillColor = std::nullopt;
  line.strokeColor = Color::black();
  line.path.moveTo({0, 0});
  line.path.lineTo({100, 0});
  line.path.lineTo({100, 100});
  ShapeLayer bottom;
  bottom.name = "bottom";
  // This layer sets neither a z position nor a fill colour. The expectations below rely on the
  // defaults: it sorts beneath the line at z 1 although it is added last, and it still yields a
  // "fill" command.
  bottom.path.moveTo({0, 0});
  bottom.path.lineTo({10, 0});
  bottom.path.lineTo({10, 10});
  bottom.path.closePath();
  host->addSublayer(top);
  auto lineLayer = host->addSublayer(line);
  host->addSublayer(bottom);
  std::vector<std::string> order;
  for (const auto& layer : host->layersInDrawingOrder()) order.push_back(layer->name);
  EXPECT_EQ(order, (std::vector<std::string>{"bottom", "line", "top"}));

  host->animateStrokeEnd(lineLayer, 0, 1, 1);
  // The animation's key is "strokeEnd." followed by the layer's name.
  const auto* animation = host->animationForKey("strokeEnd.line");
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->duration, 1);
  std::vector<std::string> ops;
  for (const auto& c : host->displayedCanvas().commands()) ops.push_back(c.op);
  EXPECT_EQ(ops, (std::vector<std::string>{"fill", "stroke", "fill"}));
  // Command 1 is the line's stroke. Its last point is already the path's end, (100, 100), although
  // no time has passed for the animation.
  EXPECT_EQ(host->displayedCanvas().commands()[1].points.back().y, 100);

  // Half the stroke end: the line stops half way along its length.
  lineLayer->strokeEnd = 0.5;
  // The field was written directly on the layer, so the host is told to redraw before the canvas
  // is read again. The path is 200 long, 100 across and 100 down, so half of it ends exactly at
  // the corner, (100, 0).
  host->setNeedsDisplay();
  const auto& cut = host->displayedCanvas().commands()[1].points;
  EXPECT_NEAR(cut.back().x, 100, 1e-9);
  EXPECT_NEAR(cut.back().y, 0, 1e-9);
  // A shape layer takes no touches of its own.
  EXPECT_FALSE(host->hitTest({5, 5}));
}

TEST(ShapeLayerTest, TheRasteriserPaintsTheLayers) {
  auto host = std::make_shared<ShapeLayerView>(Rect{0, 0, 20, 20});
  ShapeLayer square;
  square.fillColor = Color::rgb255(255, 0, 0);
  square.path.moveTo({0, 0});
  square.path.lineTo({20, 0});
  square.path.lineTo({20, 20});
  square.path.lineTo({0, 20});
  square.path.closePath();
  host->addSublayer(square);
  // At scale 1 a point is a pixel, so (10, 10) below is the middle of the square.
  const auto result = ViewRasteriser(GlyphRenderer::shared()).view(*host, 1);
  ASSERT_TRUE(result.image);
  EXPECT_EQ(result.image->pixel(10, 10).red255(), 255);
  EXPECT_EQ(result.image->pixel(10, 10).green255(), 0);
}

TEST(ActivityIndicatorTest, ShowsWhileItSpins) {
  ActivityIndicatorView indicator(ActivityIndicatorStyle::Gray);
  EXPECT_FALSE(indicator.isAnimating());
  EXPECT_TRUE(indicator.isHidden());
  indicator.startAnimating();
  EXPECT_TRUE(indicator.isAnimating());
  EXPECT_FALSE(indicator.isHidden());
  indicator.stopAnimating();
  EXPECT_FALSE(indicator.isAnimating());
  EXPECT_TRUE(indicator.isHidden());
  // The stop above left the view hidden, so it has to be started again before a stop without
  // hiding can be told apart.
  indicator.hidesWhenStopped = false;
  indicator.startAnimating();
  indicator.stopAnimating();
  EXPECT_FALSE(indicator.isHidden());
}

}  // namespace
}  // namespace zorbe::platform
