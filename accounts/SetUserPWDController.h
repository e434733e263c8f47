#pragma once

#include <memory>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

class ServiceRequest;

// The second step of password recovery: the new password twice, sent with the verified code; a
// reset the service accepts returns to the login screen.
class SetUserPWDController : public platform::ViewController, public platform::TextFieldDelegate {
 public:
  static constexpr int kResetTag = 1;
  std::string typeName() const override { return "SetUserPWDController"; }

  // The reset request for the account, code and new password.
  static ServiceRequest resetRequest(const std::string& userMobile, const std::string& checkCode,
                                     const std::string& newPassword);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void submitFindPWD();
  void baseClickBti();
  bool isSubmitting() const { return request_ != nullptr; }

  bool shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                     const std::string& replacement) override;

  std::string userMobile;
  std::string checkCode;
  std::shared_ptr<platform::TextField> _passWord;
  std::shared_ptr<platform::TextField> _repeatPassWord;

 private:
  void replied(const struct ServiceOutcome& outcome);
  std::shared_ptr<platform::HttpRequest> request_;
};

}  // namespace zorbe
