#pragma once

#include <optional>
#include <string>

#include "platform/image/Image.h"

namespace zorbe::platform {

class GlyphRenderer;
class View;

// Paints view trees into bitmaps, as the screen would show them: backgrounds with their corner
// radii, borders (over the subviews), pictures in their content modes (stretchable ones by their
// caps), the canvases of views that draw (Canvas::rasterise), texts through FreeType (labels with
// their runs and shadow colour, buttons' titles, text fields and text views), web views (the page
// host's snapshot, else the page's text on white), transforms, view alpha (a view with subviews as
// one group), and clipping to bounds (rounded clips included). Hidden and transparent views are
// left out. Main thread, like the views it reads.
class ViewRasteriser {
 public:
  // The pixels of a screenshot per point.
  static constexpr double kShotScale = 2;
  // A larger picture is refused (a view may be far taller than the screen).
  static constexpr long long kLargestPixels = 8192LL * 8192LL;

  struct Result {
    std::optional<Image> image;
    std::string error;  // why there is no image
  };

  explicit ViewRasteriser(GlyphRenderer& glyphs);

  // The visible screen: the shown windows, lowest first, over black.
  Result screen(double scale = kShotScale);
  // One view alone: its bounds at the top left, transparent where it paints nothing; its own
  // position and transform are left out, its alpha is kept.
  Result view(View& view, double scale = kShotScale);

 private:
  std::optional<std::string> check(double width, double height, double scale);
  GlyphRenderer& glyphs_;
};

}  // namespace zorbe::platform
