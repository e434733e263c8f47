#include "platform/image/FixOrientation.h"

namespace zorbe::platform {

Image fixOrientation(Image image) {
  if (image.orientation() == ImageOrientation::Up) return image;
  // Drawing the stored bitmap through the orientation's transform (a half turn for Down, a quarter
  // turn counter-clockwise for Left and clockwise for Right, each after a horizontal flip for the
  // mirrored forms) is what upright() does, pixel for pixel.
  return image.upright();
}

}  // namespace zorbe::platform
