#pragma once

#include "app/DirectionZBarReaderViewController.h"

namespace zorbe {

// The QR scanner as the conversion and the overlay registration open it: the reader set up for
// invite codes (torch off, no zoom, every orientation, Interleaved 2 of 5 off) under our own
// overlay of dark bands around the 280 × 280 scanning window, the red aiming line, the hint and a
// "取消" button that closes the reader without a result. The reader's own buttons are taken away.
class ScanOverlay {
 public:
  static constexpr const char* kHint = "将二维码图像置于矩形方框内，离手机摄像头10CM左右，系统会自动识别。";

  static void prepare(DirectionZBarReaderViewController& reader);
  // setOverlayPickerView:
  static void install(platform::ZBarReaderViewController& reader);
};

}  // namespace zorbe
