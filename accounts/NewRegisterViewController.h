#pragma once

#include <memory>
#include <string>

#include "accounts/InviterFormViewController.h"
#include "platform/ui/Label.h"

namespace zorbe {

// The one-screen registration of the first-run overlay: the address with its code, the password
// twice and an optional inviter (typed, or scanned from an invite link). The account is made with
// the first grade and a fixed region; the sign-in road then opens the profile completion.
class NewRegisterViewController : public InviterFormViewController {
 public:
  static constexpr int kRegisterTag = 10;
  static constexpr int kBindTag = 10086;

  NewRegisterViewController();
  std::string typeName() const override { return "NewRegisterViewController"; }

  static ServiceRequest registrationRequest(const std::string& userName, const std::string& checkCode,
                                            const std::string& password, const std::string& inviter);

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void registerRequest();
  void makeBind() { bindInviter(kBindTag); }

  std::shared_ptr<platform::TextField> codeField;
  std::shared_ptr<platform::Label> tipLable;

 protected:
  std::optional<std::string> checkFailure() override;
  void codeAccepted() override { registerRequest(); }
  void otherRequestFinished(int tag, const ServiceOutcome& outcome) override;
  // The scanned inviter is confirmed on the overlay for a second.
  void inviterScanned() override;
};

}  // namespace zorbe
