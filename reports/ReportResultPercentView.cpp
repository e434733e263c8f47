/*
 * Draws the accuracy ring with its caption and rolling digits, and fills the ring by a repeating
 * timer. make constructs the view and then starts the timer, whose ticks call progressChange. The
 * target is read from Single's circleStop and not from the accuracy passed in, so the caller must
 * set circleStop before the ring grows.
 */
#include "reports/ReportResultPercentView.h"

#include "app/ApplicationFont.h"
#include "app/Single.h"

namespace zorbe {

using platform::Color;
using platform::Rect;

namespace {

std::shared_ptr<platform::Label> whiteLabel(Rect frame, const std::string& text, platform::Font font) {
  auto label = std::make_shared<platform::Label>(frame);
  label->text = text;
  label->textColor = Color::white();
  label->font = std::move(font);
  label->setBackgroundColor(Color::clear());
  return label;
}

}  // namespace

ReportResultPercentView::ReportResultPercentView(Rect frame, float accuracy,
                                                 std::shared_ptr<platform::RandomSource> random)
    : platform::View(frame), accuracy_(accuracy), random_(std::move(random)) {
  largestProgressView = std::make_shared<platform::CircularProgressView>(Rect{85, 10, 150, 150});
  largestProgressView->setProgress(0);
  addSubview(largestProgressView);

  auto title = whiteLabel({58, 88, 80, 40}, "正确率", applicationFont(13));
  title->shadowColor = Color::black();
  largestProgressView->addSubview(title);
  largestProgressView->addSubview(whiteLabel({102, 60, 40, 40}, "%", platform::Font::system(20)));

  percentNumber = std::make_shared<KWDScrollNumView>(Rect{30, 40, 85, 55});
  percentNumber->random = random_;
  // The range drawn from follows the accuracy: 100 draws with 599, 55 draws with 99, and 9 or less
  // starts at 0 without a draw.
  const std::uint32_t start = accuracy == 100 ? random_->below(599) : accuracy > 9 ? random_->below(99) : 0;
  percentNumber->setNumber(start, KWDScrollNumView::Random, 0.3);
  percentNumber->digitColor = Color::white();
  percentNumber->digitFont = {"HiraKakuProN-W3", 50, false};
  percentNumber->didConfigFinishWithReport(accuracy);
  largestProgressView->addSubview(percentNumber);
}

ReportResultPercentView::~ReportResultPercentView() { stop(); }

// Starting is kept out of the constructor because shared_from_this works only once a shared_ptr
// owns the view.
std::shared_ptr<ReportResultPercentView> ReportResultPercentView::make(
    Rect frame, float accuracy, std::shared_ptr<platform::RandomSource> random) {
  auto view = std::make_shared<ReportResultPercentView>(frame, accuracy, std::move(random));
  view->start();
  return view;
}

void ReportResultPercentView::start() {
  // Cancels a running timer first, so its id isn't overwritten and lost.
  stop();
  timer_ = platform::RunLoop::main().scheduleTimer(
      std::chrono::milliseconds(20), true,
      [weak = std::weak_ptr<ReportResultPercentView>(
           std::static_pointer_cast<ReportResultPercentView>(shared_from_this()))] {
        if (auto self = weak.lock()) self->progressChange();
      });
}

void ReportResultPercentView::stop() {
  // 0 means no timer, so a repeated stop does nothing.
  if (timer_ == 0) return;
  platform::RunLoop::main().cancelTimer(timer_);
  timer_ = 0;
}

void ReportResultPercentView::progressChange() {
  const double stopAt = Single::sharedSingle().circleStop;
  double progress = largestProgressView->progress() + 0.01;
  // Clamps the last step: with a target of 0.555, the step after 0.55 lands on 0.555 and the timer
  // ends.
  if (progress > stopAt) progress = stopAt;
  largestProgressView->setProgress(progress);
  if (progress >= stopAt) stop();
}

void ReportResultPercentView::didMoveToWindow() {
  if (window()) {
    wasInWindow_ = true;
  } else if (wasInWindow_) {
    // The timer starts before the view is in a window, so a missing window counts as leaving only
    // after the view has been in one. Returning to a window doesn't restart it.
    stop();
  }
}

}  // namespace zorbe
