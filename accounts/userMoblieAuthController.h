#pragma once

#include "accounts/AuthCodeViewController.h"

namespace zorbe {

// The first step of the registration road of "在线注册": the mobile number (or e-mail address) and
// its verification code; a code the service accepts opens the registration form.
class userMoblieAuthController : public AuthCodeViewController {
 public:
  userMoblieAuthController();
  std::string typeName() const override { return "userMoblieAuthController"; }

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
