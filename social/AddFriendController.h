#pragma once

#include <memory>
#include <string>

#include "app/NavHeaderView.h"
#include "platform/kits/ZBarReaderViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

// The add-friend screen "添加好友": the search by account, the scan of a friend's code and the
// pupil's own code (the invite link without "&t=1") for friends to scan. An accepted scan sends
// the add-friend request for the id it carries; any other scanned text is refused with an overlay
// and nothing is sent.
class AddFriendController : public platform::ViewController, public platform::ZBarReaderDelegate {
 public:
  std::string typeName() const override { return "AddFriendController"; }
  void viewDidLoad() override;

  void serchBtnClick();
  void scanBtnClick();
  void setupQrView();
  void back();
  // The scanned text: the add-friend request for an accepted code, else the refusal overlay.
  void didScanResult(const std::string& result);

  void imagePickerControllerDidFinishPickingMediaWithInfo(
      platform::ZBarReaderViewController& reader, const platform::ZBarReaderResults& results) override;
  void imagePickerControllerDidCancel(platform::ZBarReaderViewController& reader) override;

  // The one scanning view of the run, made on first use.
  static std::shared_ptr<platform::ZBarReaderViewController> scanningView();

  std::shared_ptr<NavHeaderView> navHeaderView;
  std::weak_ptr<platform::ImageView> qrView;
};

}  // namespace zorbe
