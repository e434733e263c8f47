#pragma once

#include <memory>

#include "platform/foundation/RandomSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/CircularProgressView.h"
#include "reports/KWDScrollNumView.h"

namespace zorbe {

// The accuracy ring of the result screen: a ring that grows from empty by 1 % every 0.02 s up to
// Single's circleStop, with "正确率", the percentage digits (rolling in from a random start number)
// and "%" on it. The timer holds the view weakly and ends when the ring reaches its value or the view
// leaves its window.
class ReportResultPercentView : public platform::View {
 public:
  // The ring for `accuracy` (0..100), growing; the start number comes from `random`.
  static std::shared_ptr<ReportResultPercentView> make(
      platform::Rect frame, float accuracy,
      std::shared_ptr<platform::RandomSource> random = platform::RandomSource::shared());
  // The ring, not yet growing (make starts it).
  ReportResultPercentView(platform::Rect frame, float accuracy,
                          std::shared_ptr<platform::RandomSource> random = platform::RandomSource::shared());
  ~ReportResultPercentView() override;
  std::string typeName() const override { return "ReportResultPercentView"; }

  std::shared_ptr<platform::CircularProgressView> largestProgressView;
  std::shared_ptr<KWDScrollNumView> percentNumber;

  // The timer's step.
  void progressChange();
  void updateZhiZhen(float) {}
  bool isGrowing() const { return timer_ != 0; }

  void didMoveToWindow() override;

 private:
  void start();
  void stop();

  float accuracy_;
  std::shared_ptr<platform::RandomSource> random_;
  platform::TimerId timer_ = 0;
  bool wasInWindow_ = false;
};

}  // namespace zorbe
