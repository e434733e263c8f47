/*
 * Shows the chart sideways on an upright screen by turning the whole view a quarter turn.
 * viewDidLoad copies the input into the graph and draws it at once, so the input must be complete
 * before the view loads. The status bar is hidden from then until the screen leaves.
 */
#include "reports/QVRootController.h"

#include <numbers>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "reports/QVLineGraphView.h"

namespace zorbe {

using platform::Color;
using platform::Rect;

void QVRootController::viewDidLoad() {
  const auto screen = platform::Screen::mainScreen().bounds();
  view()->setBackgroundColor(Color::white());
  view()->setTransform(platform::AffineTransform::rotation(std::numbers::pi / 2));
  // Width and height are swapped to suit the rotation: a screen of 390 by 844 gives a chart 844
  // wide and 390 high.
  lineGraph = std::make_shared<QVLineGraphView>(Rect{0, 0, screen.height(), screen.width()});
  lineGraph->yAxisRange = input.maxForY;
  lineGraph->yAxisSuffix = "";
  lineGraph->xAxisValues = input.arrayForX;
  auto plot = std::make_shared<QVPlot>();
  // Keys start at 1, so the first count belongs to the x entry whose number is 1, not to index 0.
  for (std::size_t i = 0; i < input.arrayForY.size(); ++i)
    plot->plottingValues.emplace_back(static_cast<long long>(i + 1), input.arrayForY[i]);
  lineGraph->addPlot(plot);
  // Draws only what the graph holds at this moment, so range, x texts and plot have to be set
  // before it.
  lineGraph->setupTheView(input.arrayForP);

  auto back = std::make_shared<platform::Button>(Rect{-5, 0, 40, 40});
  back->tag = 5000;
  back->setImage(platform::Picture::named("tubiao-back.png"));
  back->setIdentifier("trendBack");
  // The controller holds the graph and the graph holds the button, so a strong pointer in the
  // handler would close a cycle.
  std::weak_ptr<QVRootController> weak = std::static_pointer_cast<QVRootController>(shared_from_this());
  back->addTarget(
      [weak](platform::Control&) {
        if (auto me = weak.lock()) me->back();
      },
      platform::ControlEventTouchUpInside);
  lineGraph->addSubview(back);

  auto title = std::make_shared<platform::Label>(Rect{screen.width() / 2 + 70, 0, 130, 30});
  title->text = "本月做题量/排名";
  view()->addSubview(title);
  platform::Application::shared().statusBarHidden = true;
  view()->addSubview(lineGraph);
}

void QVRootController::viewWillDisappear(bool) { platform::Application::shared().statusBarHidden = false; }

void QVRootController::back() {
  platform::Application::shared().statusBarHidden = false;
  // Without a navigation controller the screen stays, but the status bar is already back.
  if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace zorbe
