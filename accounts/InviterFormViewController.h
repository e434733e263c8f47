#pragma once

#include <memory>
#include <string>

#include "accounts/AuthCodeViewController.h"
#include "platform/kits/ZBarReaderViewController.h"
#include "platform/ui/ImageView.h"

namespace zorbe {

// The code form with a password typed twice and an optional inviter that the overlay registration
// and the conversion share: the inviter is typed, or scanned from an invite link through the QR
// reader, whose picture then shows beside the field. The form (`bgView`) slides up while the lower
// fields are edited and back down with the return key. A subclass builds the view and says what a
// scanned invite link does beyond keeping the inviter's id.
class InviterFormViewController : public AuthCodeViewController, public platform::ZBarReaderDelegate {
 public:
  // The form's resting height below the header.
  static constexpr double kFormY = 60;

  void saoBtnClick();
  // Presents the QR reader under the scanning overlay.
  void ErWeiMa();
  // What a scanned text means: an invite link keeps the inviter's id in `bindNum`.
  void erWeiMaInterface(const std::string& scanned);
  void back();

  // The inviter binding of a new account, with the account's token.
  static ServiceRequest bindingRequest(const std::string& inviterID, const std::string& accessToken);

  void imagePickerControllerDidFinishPickingMediaWithInfo(
      platform::ZBarReaderViewController& reader, const platform::ZBarReaderResults& results) override;
  bool shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                     const std::string& replacement) override;
  bool textFieldShouldBeginEditing(platform::TextField& field) override;
  bool textFieldShouldReturn(platform::TextField& field) override;

  std::shared_ptr<platform::TextField> passwordField, repasswordField, inviteidField;
  std::shared_ptr<platform::View> bgView;
  std::shared_ptr<platform::ImageView> imageview;
  std::string bindNum;

 protected:
  // `linkMessage`: the alert's text after an invite link was scanned.
  InviterFormViewController(Member member, std::string linkMessage);

  // Builds the view down to the scan button: the white root, the header with `title`, and on the
  // form the address, the code with its send button, the password twice (`passwordPlaceholder`)
  // and the inviter with the scan button, every field with this screen as its delegate. The
  // subclass adds the rest of the form to `bgView`.
  void addForm(const std::string& title, const std::string& passwordPlaceholder);
  // An invite link was read and its inviter kept, before its alert shows.
  virtual void inviterScanned() {}
  // Binds the kept inviter to the account now signed in, under `tag`; the reply is only logged.
  void bindInviter(int tag);
  void resignFieldsForCheck() override;

 private:
  void slideForm(double y);

  std::string linkMessage_;
};

}  // namespace zorbe
