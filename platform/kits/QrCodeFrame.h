#pragma once

#include <string>

#include "platform/image/Image.h"

namespace zorbe::platform {

// A camera frame showing `text` as a QR code (libqrencode): black modules of `modulePixels` pixels
// on white, with the standard quiet zone of four modules around it. An empty image when the text
// cannot be encoded.
Image qrCodeFrame(const std::string& text, int modulePixels = 4);

}  // namespace zorbe::platform
