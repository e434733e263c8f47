/*
 * Stores a progress fraction, directly or inside a 0.25-second view animation, and describes it
 * together with the names of the pictures that are set.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace zorbe::platform {

void ProgressView::setProgress(double progress, bool animated) {
  // clamp would pass NaN through, since its comparisons are false for it.
  double value = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
  if (animated)
    View::animate(0.25, [&] { progress_ = value; });
  else
    progress_ = value;
}

void ProgressView::describeProperties(nlohmann::ordered_json& out) const {
  out["progress"] = progress_;
  if (!progressImage.isNull()) out["progressImage"] = progressImage.name();
  if (!trackImage.isNull()) out["trackImage"] = trackImage.name();
}

}  // namespace zorbe::platform
