#pragma once

#include "platform/image/Image.h"

namespace zorbe::platform {

// The photo with its pixels turned upright and orientation Up, as every photo upload needs before
// it compresses the picture. An upright image is handed back as it came (moved, never redrawn); any
// other is redrawn at its full pixel size, keeping its scale and its size in points.
Image fixOrientation(Image image);

}  // namespace zorbe::platform
