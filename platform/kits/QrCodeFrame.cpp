/*
 * Turns a text into a QR picture by letting libqrencode build the module matrix and painting each
 * dark module as a square block of black pixels.
 */
#include "platform/kits/QrCodeFrame.h"

#include <qrencode.h>

namespace zorbe::platform {

Image qrCodeFrame(const std::string& text, int modulePixels) {
  // Version 0 lets the library pick the smallest version that fits. Passing c_str() means encoding
  // ends at the first NUL in the text.
  QRcode* code = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M);
  if (!code) return {};
  constexpr int kQuietZone = 4;
  // For example, 21 modules at 4 pixels each give (21 + 8) * 4 = 116 pixels a side.
  const int side = (code->width + 2 * kQuietZone) * modulePixels;
  Image frame(side, side, 1, Color::white());
  for (int row = 0; row < code->width; ++row) {
    for (int column = 0; column < code->width; ++column) {
      // Bit 0 of a module byte is its colour, 1 for dark; the other bits must be masked off.
      if (!(code->data[row * code->width + column] & 1)) continue;
      for (int dy = 0; dy < modulePixels; ++dy) {
        for (int dx = 0; dx < modulePixels; ++dx) {
          frame.setPixel((column + kQuietZone) * modulePixels + dx, (row + kQuietZone) * modulePixels + dy,
                         Color::black());
        }
      }
    }
  }
  QRcode_free(code);
  return frame;
}

}  // namespace zorbe::platform
