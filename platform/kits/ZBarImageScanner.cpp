/*
 * Wraps zbar's C image scanner: frames are flattened to 8-bit grey, scanned, and the symbols found
 * are copied into plain structs. The zbar handle lives in State from constructor to destructor,
 * next to a copy of the accepted settings, which symbologySetting reads.
 */
#include "platform/kits/ZBarImageScanner.h"

#include <zbar.h>

#include <map>
#include <utility>

namespace zorbe::platform {

// zbar's C interface is declared in namespace zbar when seen from C++.
using namespace zbar;

struct ZBarImageScanner::State {
  zbar_image_scanner_t* scanner = nullptr;
  std::map<std::pair<int, int>, int> settings;
};

ZBarImageScanner::ZBarImageScanner() : state_(std::make_unique<State>()) {
  state_->scanner = zbar_image_scanner_create();
  // This goes straight to zbar and not into settings, so symbologySetting still answers -1 after
  // construction.
  zbar_image_scanner_set_config(state_->scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
}

ZBarImageScanner::~ZBarImageScanner() { zbar_image_scanner_destroy(state_->scanner); }

bool ZBarImageScanner::setSymbology(int symbology, int config, int value) {
  const int refused = zbar_image_scanner_set_config(
      state_->scanner, static_cast<zbar_symbol_type_t>(symbology), static_cast<zbar_config_t>(config), value);
  if (refused) return false;
  // Kept under exactly the pair given, and only once zbar accepted it. A value set for
  // kSymbologyAll is stored under symbology 0, so asking for kSymbologyQRCode does not find it.
  state_->settings[{symbology, config}] = value;
  return true;
}

int ZBarImageScanner::symbologySetting(int symbology, int config) const {
  const auto found = state_->settings.find({symbology, config});
  return found == state_->settings.end() ? -1 : found->second;
}

std::vector<ZBarSymbol> ZBarImageScanner::scanImage(const Image& frame) {
  std::vector<ZBarSymbol> symbols;
  const int width = frame.pixelWidth(), height = frame.pixelHeight();
  if (frame.isNull()) return symbols;
  // Grey levels (ITU-R BT.601 weights) over a white background.
  std::vector<unsigned char> grey(static_cast<std::size_t>(width) * height);
  const auto& rgba = frame.rgba();
  for (std::size_t p = 0; p < grey.size(); ++p) {
    const unsigned char* px = &rgba[p * 4];
    // The weights add up to 1000, so white stays at 255 and the result fits a byte.
    const int luma = (299 * px[0] + 587 * px[1] + 114 * px[2]) / 1000;
    // Blends with white by alpha: black at alpha 128 gives 255 * 127 / 255 = 127, and a fully
    // transparent pixel gives 255 whatever its colour.
    grey[p] = static_cast<unsigned char>((luma * px[3] + 255 * (255 - px[3])) / 255);
  }
  zbar_image_t* image = zbar_image_create();
  // Y800 is zbar's plain format of one grey byte per pixel, matching the buffer above.
  zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // With no cleanup handler the pixels stay owned by grey, which must therefore outlive the image.
  zbar_image_set_data(image, grey.data(), grey.size(), nullptr);
  // Zero means no symbols and a negative result an error; both end in an empty list.
  if (zbar_scan_image(state_->scanner, image) > 0) {
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image); symbol;
         symbol = zbar_symbol_next(symbol)) {
      const zbar_symbol_type_t type = zbar_symbol_get_type(symbol);
      // The explicit length keeps NUL bytes inside the data, and the copies remain valid after the
      // image is destroyed.
      symbols.push_back(
          ZBarSymbol{static_cast<int>(type), zbar_get_symbol_name(type),
                     std::string(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol))});
    }
  }
  zbar_image_destroy(image);
  return symbols;
}

}  // namespace zorbe::platform
