#pragma once

#include <memory>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

class ServiceRequest;

// The password change of a signed-in pupil (from the personal tab): old password, new password
// twice. The request's own completion saves an accepted new password for automatic login, also
// when the pupil has left the screen meanwhile (then without an alert).
class ChangePasswordViewController : public platform::ViewController, public platform::TextFieldDelegate {
 public:
  static constexpr int kChangeTag = 1;
  std::string typeName() const override { return "ChangePasswordViewController"; }

  static ServiceRequest changeRequest(const std::string& userID, const std::string& oldPassword,
                                      const std::string& newPassword);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void changePassworld();
  void changePassworldInfo();
  void backVC();
  bool isChanging() const { return request_ != nullptr; }

  bool shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                     const std::string& replacement) override;

  std::shared_ptr<platform::TextField> firstField, secondField, thirdField;
  std::string firstStr, secondStr, thirdStr;
  bool isShow = false;

 private:
  std::shared_ptr<platform::HttpRequest> request_;
};

}  // namespace zorbe
