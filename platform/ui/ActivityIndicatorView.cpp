/*
 * Ties the spinner's visibility to its animation flag: starting shows it, and stopping hides it
 * only if hidesWhenStopped is set at that moment.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <nlohmann/json.hpp>

namespace zorbe::platform {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : View(Rect{0, 0, 20, 20}), style_(style) {
  if (style == ActivityIndicatorStyle::WhiteLarge) setBounds({0, 0, 37, 37});
  // A new indicator is not animating and hidesWhenStopped defaults to true, so it stays hidden
  // until startAnimating() or a direct setHidden(false).
  setHidden(hidesWhenStopped);
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped) setHidden(true);
}

void ActivityIndicatorView::describeProperties(nlohmann::ordered_json& out) const {
  out["style"] = style_ == ActivityIndicatorStyle::Gray    ? "gray"
                 : style_ == ActivityIndicatorStyle::White ? "white"
                                                           : "whiteLarge";
  out["animating"] = animating_;
}

}  // namespace zorbe::platform
