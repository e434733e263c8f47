/*
 * Hands the text and module size to the platform's QR encoder.
 */
#include "tests/support/QrFrame.h"

#include "platform/kits/QrCodeFrame.h"

namespace zorbe {

platform::Image makeQrFrame(const std::string& text, int modulePixels) {
  return platform::qrCodeFrame(text, modulePixels);
}

}  // namespace zorbe
