/*
 * Fits a QR code into a square of a requested size by scaling libqrencode's module matrix with a
 * fractional module side and rounding the module edges to pixels.
 */
#include "platform/kits/QrCodeImage.h"

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace zorbe::platform {

std::optional<Image> qrCodeImage(const std::string& text, double side) {
  // Written as a negation so that NaN is refused too; side < 1 would let it through.
  if (text.empty() || !(side >= 1)) return std::nullopt;
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
  if (!code) return std::nullopt;
  const int pixels = static_cast<int>(side);
  const int width = code->width;
  const double module = static_cast<double>(pixels) / (width + 6);
  if (module < 1) return std::nullopt;
  // Each edge is computed from its index, so rounding errors do not add up. With 21 modules at
  // side 100 the module is 100 / 27, about 3.70: edges 0 to 3 fall on 11, 15, 19 and 22, giving
  // widths of 4, 4 and 3.
  auto edge = [module](int index) { return static_cast<int>(std::lround(module * (index + 3))); };
  Image image(pixels, pixels, 1, Color::clear());
  for (int row = 0; row < width; ++row) {
    for (int column = 0; column < width; ++column) {
      if (!(code->data[row * width + column] & 1)) continue;
      for (int y = edge(row); y < edge(row + 1); ++y)
        for (int x = edge(column); x < edge(column + 1); ++x) image.setPixel(x, y, Color::black());
    }
  }
  return image;
}

}  // namespace zorbe::platform
