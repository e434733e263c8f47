#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/Image.h"
#include "platform/kits/ZBarImageScanner.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace zorbe::platform {

class ZBarReaderViewController;

// The zbar reader's camera view. While it runs, every camera frame it is given is scanned; frames
// that hold codes are reported. There is no camera here: tests and the shell hand in the frames.
class ZBarReaderView : public View {
 public:
  explicit ZBarReaderView(std::shared_ptr<ZBarImageScanner> scanner);
  std::string typeName() const override { return "ZBarReaderView"; }

  int torchMode = 2;  // 0 off, 1 on, 2 automatic
  double zoom = 1.25;
  bool tracksSymbols = true;

  void start();
  void stop();
  bool isRunning() const { return running_; }
  ZBarImageScanner& scanner() { return *scanner_; }

  // A camera frame: ignored while the camera is stopped; otherwise scanned, and when it holds codes
  // `didReadSymbols` hears them with the frame. Returns the symbols found.
  std::vector<ZBarSymbol> captureFrame(const Image& frame);
  std::function<void(const std::vector<ZBarSymbol>&, const Image&)> didReadSymbols;

 protected:
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  std::shared_ptr<ZBarImageScanner> scanner_;
  bool running_ = false;
};

// What the reader hands its delegate for a frame that held codes.
struct ZBarReaderResults {
  std::vector<ZBarSymbol> symbols;  // ZBarReaderControllerResults
  Image image;                      // the frame (UIImagePickerControllerOriginalImage)
};

class ZBarReaderDelegate {
 public:
  virtual ~ZBarReaderDelegate() = default;
  virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ZBarReaderViewController& reader,
                                                                  const ZBarReaderResults& results) = 0;
  // The cancel button of the reader's controls.
  virtual void imagePickerControllerDidCancel(ZBarReaderViewController& /*reader*/) {}
};

// How a reader is presented: over the whole screen, or as a form sheet (on a phone's width the
// sheet covers the screen as well; the style is kept for the screens that ask for it).
enum class ModalPresentationStyle { FullScreen, FormSheet };

// The zbar library's reader screen: its camera view runs while the screen is shown (from
// viewDidAppear to viewDidDisappear) and reports what it reads to the reader delegate.
class ZBarReaderViewController : public ViewController {
 public:
  ZBarReaderViewController();
  std::string typeName() const override { return "ZBarReaderViewController"; }

  // Whether the device can read QR codes with its camera (the capability switch: the program's
  // device has a camera; a test turns it off to stand for one without).
  static bool supportsQRCodeReading();
  static void setSupportsQRCodeReading(bool supported);
  ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;

  std::shared_ptr<ZBarReaderView> readerView() const { return readerView_; }
  ZBarImageScanner& scanner() { return *scanner_; }
  std::weak_ptr<ZBarReaderDelegate> readerDelegate;

  // The orientations the reader view follows (zbar's mask; portrait only unless set).
  unsigned supportedOrientationsMask = OrientationMaskPortrait;
  bool wantsFullScreenLayout = false;
  bool showsZBarControls = true;
  bool tracksSymbols = true;
  int cameraCaptureMode = 0;  // 0 photo, 1 video
  // A view the opener lays over the camera picture.
  std::shared_ptr<View> cameraOverlayView;

  void loadView() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // The controls' cancel button.
  void cancel();

 private:
  void report(const std::vector<ZBarSymbol>& symbols, const Image& frame);

  std::shared_ptr<ZBarImageScanner> scanner_;
  std::shared_ptr<ZBarReaderView> readerView_;
};

}  // namespace zorbe::platform
