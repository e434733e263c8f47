#pragma once

#include <memory>
#include <string>

#include "accounts/AuthCodeViewController.h"
#include "platform/kits/ZBarReaderViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace zorbe {

// The one-screen registration of the first-run overlay: the address with its code, the password
// twice and an optional inviter (typed, or scanned from an invite link). The account is made with
// the first grade and a fixed region; the sign-in road then opens the profile completion.
class NewRegisterViewController : public AuthCodeViewController, public platform::ZBarReaderDelegate {
 public:
  static constexpr int kRegisterTag = 10;
  static constexpr int kBindTag = 10086;

  NewRegisterViewController();
  std::string typeName() const override { return "NewRegisterViewController"; }

  static ServiceRequest registrationRequest(const std::string& userName, const std::string& checkCode,
                                            const std::string& password, const std::string& inviter);
  // The inviter binding of a new account (also the conversion's).
  static ServiceRequest bindingRequest(const std::string& inviterID, const std::string& accessToken);

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void registerRequest();
  void makeBind();
  void saoBtnClick();
  void ErWeiMa();
  void erWeiMaInterface(const std::string& scanned);
  void back();

  void imagePickerControllerDidFinishPickingMediaWithInfo(
      platform::ZBarReaderViewController& reader, const platform::ZBarReaderResults& results) override;
  bool shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                     const std::string& replacement) override;
  bool textFieldShouldBeginEditing(platform::TextField& field) override;
  bool textFieldShouldReturn(platform::TextField& field) override;

  std::shared_ptr<platform::TextField> passwordField, repasswordField, inviteidField, codeField;
  std::shared_ptr<platform::Label> tipLable;
  std::shared_ptr<platform::View> bgView;
  std::shared_ptr<platform::ImageView> imageview;
  std::string bindNum;

 protected:
  std::optional<std::string> checkFailure() override;
  void codeAccepted() override { registerRequest(); }
  void otherRequestFinished(int tag, const ServiceOutcome& outcome) override;
  void resignFieldsForCheck() override;

 private:
  void slideForm(double y);
};

}  // namespace zorbe
