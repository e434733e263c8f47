#pragma once

#include "accounts/AuthCodeViewController.h"

namespace zorbe {

// The first step of password recovery: the account's mobile number or e-mail address and its
// verification code; a code the service accepts opens the new-password screen.
class findPWDAuthMobileController : public AuthCodeViewController {
 public:
  findPWDAuthMobileController();
  std::string typeName() const override { return "findPWDAuthMobileController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void pushToNextVC();
  void baseClickBti();

 protected:
  std::optional<std::string> checkFailure() override;
  void codeAccepted() override { pushToNextVC(); }
};

}  // namespace zorbe
