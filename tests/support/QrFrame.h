#pragma once

#include <string>

#include "platform/image/Image.h"

namespace zorbe {

// A camera frame showing `text` as a QR code: black modules of `modulePixels` pixels on white, with
// the standard quiet zone of four modules around it.
platform::Image makeQrFrame(const std::string& text, int modulePixels = 4);

}  // namespace zorbe
