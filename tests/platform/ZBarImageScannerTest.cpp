/*
 * Checks that the barcode scanner reads generated QR frames back to the exact text, finds nothing
 * in frames without a code, and obeys its settings for each symbology. Frames come from a helper
 * that draws the text as a QR code.
 */
#include <gtest/gtest.h>

#include "platform/kits/ZBarImageScanner.h"
#include "tests/support/QrFrame.h"

namespace zorbe::platform {
namespace {

TEST(ZBarImageScannerTest, ReadsBackTheTextOfAQrFrame) {
  ZBarImageScanner scanner;
  for (const std::string text :
       {"http://d.zorbe.example/invite?userid=1024", "08|5521", "邀请码 userid=77"}) {
    const auto symbols = scanner.scanImage(makeQrFrame(text));
    ASSERT_EQ(symbols.size(), 1u) << text;
    EXPECT_EQ(symbols[0].data, text);
    EXPECT_EQ(symbols[0].type, ZBarImageScanner::kSymbologyQRCode);
    EXPECT_EQ(symbols[0].typeName, "QR-Code");
  }
}

TEST(ZBarImageScannerTest, FramesWithoutACodeGiveNothing) {
  ZBarImageScanner scanner;
  EXPECT_TRUE(scanner.scanImage(Image(64, 48, 1, Color::white())).empty());
  // An image with no pixels is valid input and gives an empty result, not an error.
  EXPECT_TRUE(scanner.scanImage(Image()).empty());
  // A transparent frame reads as white, not as black.
  EXPECT_TRUE(scanner.scanImage(Image(64, 48, 1, Color::clear())).empty());
}

TEST(ZBarImageScannerTest, SymbologiesCanBeSwitchedOff) {
  ZBarImageScanner scanner;
  // A setting that was never made reads as -1, which keeps it apart from an explicit 0.
  EXPECT_EQ(scanner.symbologySetting(ZBarImageScanner::kSymbologyI25, ZBarImageScanner::kConfigEnable), -1);
  EXPECT_TRUE(scanner.setSymbology(ZBarImageScanner::kSymbologyI25, ZBarImageScanner::kConfigEnable, 0));
  EXPECT_EQ(scanner.symbologySetting(ZBarImageScanner::kSymbologyI25, ZBarImageScanner::kConfigEnable), 0);
  // QR reading works without having been enabled, and switching off another symbology leaves it
  // on.
  EXPECT_EQ(scanner.scanImage(makeQrFrame("still read")).size(), 1u);

  EXPECT_TRUE(scanner.setSymbology(ZBarImageScanner::kSymbologyQRCode, ZBarImageScanner::kConfigEnable, 0));
  EXPECT_TRUE(scanner.scanImage(makeQrFrame("not read")).empty());
}

}  // namespace
}  // namespace zorbe::platform
