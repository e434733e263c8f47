#pragma once

#include <memory>
#include <string>

#include "accounts/AuthCodeViewController.h"
#include "platform/kits/ZBarReaderViewController.h"
#include "platform/ui/ImageView.h"

namespace zorbe {

class User;

// The conversion of a temporary user ("转正"): the login name with its code, a password twice and
// an optional inviter (typed, or scanned from an invite link); the service turns the temporary
// account into one with that name and password, keeping its grade and region.
class ZhuanZhengYeMianViewController : public AuthCodeViewController, public platform::ZBarReaderDelegate {
 public:
  static constexpr int kConversionTag = 5;
  static constexpr int kBindTag = 10;

  ZhuanZhengYeMianViewController();
  std::string typeName() const override { return "ZhuanZhengYeMianViewController"; }

  // The conversion request for the current user; a value the user lacks leaves its key out.
  static ServiceRequest conversionRequest(const User& user, const std::string& userName,
                                          const std::string& password, const std::string& inviter);

  void viewDidLoad() override;

  void zhuanzhengRequest();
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

  std::shared_ptr<platform::TextField> passwordField, repasswordField, inviteidField;
  std::shared_ptr<platform::View> bgView;
  std::shared_ptr<platform::ImageView> imageview;
  std::string bindNum;

 protected:
  std::optional<std::string> checkFailure() override;
  void codeAccepted() override { zhuanzhengRequest(); }
  void otherRequestFinished(int tag, const ServiceOutcome& outcome) override;
  void resignFieldsForCheck() override;

 private:
  void slideForm(double y);
};

}  // namespace zorbe
