/*
 * Runs the reader screen: the view scans the frames handed to captureFrame while it is running,
 * and the controller passes the results to its delegate. loadView builds the view tree and
 * connects didReadSymbols to report; viewDidAppear and viewDidDisappear then switch scanning on
 * and off. The view and the controller share one scanner. The delegate is held weakly, so results
 * and cancels go nowhere once it is gone.
 */
#include "platform/kits/ZBarReaderViewController.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"

namespace zorbe::platform {

ZBarReaderView::ZBarReaderView(std::shared_ptr<ZBarImageScanner> scanner) : scanner_(std::move(scanner)) {}

void ZBarReaderView::start() { running_ = true; }

void ZBarReaderView::stop() { running_ = false; }

std::vector<ZBarSymbol> ZBarReaderView::captureFrame(const Image& frame) {
  if (!running_) return {};
  auto symbols = scanner_->scanImage(frame);
  // Frames without codes do not reach the callback. The caller still gets the symbols when no
  // callback is set.
  if (!symbols.empty() && didReadSymbols) didReadSymbols(symbols, frame);
  return symbols;
}

void ZBarReaderView::describeProperties(nlohmann::ordered_json& out) const {
  View::describeProperties(out);
  out["running"] = running_;
  out["torchMode"] = torchMode;
  out["zoom"] = zoom;
}

// scanner_ is declared before readerView_, so it exists when the view is built. Settings made
// through either scanner() act on the same object.
ZBarReaderViewController::ZBarReaderViewController()
    : scanner_(std::make_shared<ZBarImageScanner>()),
      readerView_(std::make_shared<ZBarReaderView>(scanner_)) {}

namespace {
// One switch for the whole process, atomic so that threads can read and set it without a lock.
std::atomic<bool> qrCodeReading{true};
}  // namespace

bool ZBarReaderViewController::supportsQRCodeReading() { return qrCodeReading.load(); }
void ZBarReaderViewController::setSupportsQRCodeReading(bool supported) { qrCodeReading.store(supported); }

void ZBarReaderViewController::loadView() {
  ViewController::loadView();
  auto root = view();
  const Rect screen = Screen::mainScreen().bounds();
  root->setFrame(screen);
  readerView_->setFrame({0, 0, screen.width(), screen.height()});
  readerView_->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
  root->addSubview(readerView_);
  // Read once here, so an overlay has to be set before the view is loaded. It goes in after the
  // camera view and before the tool bar.
  if (cameraOverlayView) root->addSubview(cameraOverlayView);
  // The controller owns the views and they own these callbacks, so a strong capture would form a
  // cycle and keep all of them alive. shared_from_this needs the controller to be held by a
  // shared_ptr already.
  std::weak_ptr<ZBarReaderViewController> weakSelf =
      std::static_pointer_cast<ZBarReaderViewController>(shared_from_this());
  if (showsZBarControls) {
    // zbar's own tool bar: a cancel button at the bottom of the camera picture.
    auto controls = std::make_shared<View>(Rect(0, screen.height() - 54, screen.width(), 54));
    controls->setIdentifier("zbarControls");
    auto cancelButton = Button::buttonWithType(ButtonType::System);
    // 5 above, 44 for the button and 5 below fill the bar's height of 54.
    cancelButton->setFrame({10, 5, 80, 44});
    cancelButton->setTitle("Cancel");
    cancelButton->setIdentifier("zbarCancel");
    cancelButton->addTarget(
        [weakSelf](Control&) {
          if (auto self = weakSelf.lock()) self->cancel();
        },
        ControlEventTouchUpInside);
    controls->addSubview(cancelButton);
    root->addSubview(controls);
  }
  // Assigning replaces a callback put on the view earlier; one set after loading would cut off
  // report and so the delegate.
  readerView_->didReadSymbols = [weakSelf](const std::vector<ZBarSymbol>& symbols, const Image& frame) {
    if (auto self = weakSelf.lock()) self->report(symbols, frame);
  };
}

void ZBarReaderViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // Copied at each appearance, so a change made while the screen is shown waits for the next one.
  readerView_->tracksSymbols = tracksSymbols;
  readerView_->start();
}

void ZBarReaderViewController::viewDidDisappear(bool animated) {
  readerView_->stop();
  ViewController::viewDidDisappear(animated);
}

void ZBarReaderViewController::cancel() {
  // This only tells the delegate; the screen is not closed here, and the default handler does
  // nothing.
  if (auto listener = readerDelegate.lock()) listener->imagePickerControllerDidCancel(*this);
}

void ZBarReaderViewController::report(const std::vector<ZBarSymbol>& symbols, const Image& frame) {
  // The results are a temporary holding copies of both arguments, gone after the call, so a
  // delegate that needs them later must copy them.
  if (auto listener = readerDelegate.lock())
    listener->imagePickerControllerDidFinishPickingMediaWithInfo(*this, {symbols, frame});
}

}  // namespace zorbe::platform
