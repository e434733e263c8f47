#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/image/Image.h"

namespace zorbe::platform {

// One code found in a frame.
struct ZBarSymbol {
  int type = 0;          // zbar's symbology number (64 for QR codes)
  std::string typeName;  // zbar's name of it ("QR-Code")
  std::string data;      // the decoded text
  bool operator==(const ZBarSymbol&) const = default;
};

// The zbar image scanner: finds bar codes and QR codes in frames. Every symbology zbar knows is on
// until switched off with setSymbology.
class ZBarImageScanner {
 public:
  static constexpr int kSymbologyAll = 0;   // ZBAR_NONE: the setting applies to every symbology
  static constexpr int kSymbologyI25 = 25;  // Interleaved 2 of 5
  static constexpr int kSymbologyQRCode = 64;
  static constexpr int kConfigEnable = 0;  // ZBAR_CFG_ENABLE

  ZBarImageScanner();
  ~ZBarImageScanner();
  ZBarImageScanner(const ZBarImageScanner&) = delete;
  ZBarImageScanner& operator=(const ZBarImageScanner&) = delete;

  // Sets one zbar configuration value of a symbology; false when zbar refuses it.
  bool setSymbology(int symbology, int config, int value);
  // The value last set through setSymbology; -1 when it was never set.
  int symbologySetting(int symbology, int config) const;

  // Scans one frame (drawn over white where it is transparent, read as grey levels) and returns the
  // symbols found in it, in zbar's order.
  std::vector<ZBarSymbol> scanImage(const Image& frame);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zorbe::platform
