#pragma once

#include <memory>
#include <optional>
#include <string>

#include "accounts/ProvinceCityList.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

class ServiceRequest;
struct ServiceOutcome;

// The second step of the "在线注册" road: password twice, grade, region and an optional inviter's
// mobile number; registers the verified number, saves the sign-in values, welcomes the pupil and,
// once the welcome is dismissed, fetches the new user record, which enters the application.
class userRegisterController : public platform::ViewController, public platform::TextFieldDelegate {
 public:
  static constexpr int kRegisterTag = 1;
  static constexpr const char* kGradePrompt = "         请选择所在年级";
  static constexpr const char* kCityPrompt = "         请选择所在城市";

  std::string typeName() const override { return "userRegisterController"; }

  // The registration request of this form (fields in the order the service documents them).
  static ServiceRequest registrationRequest(const std::string& userName, const std::string& checkCode,
                                            const std::string& password, const std::string& gradeID,
                                            const std::string& province, const std::string& city,
                                            const std::string& inviter);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void baseClickBti();
  void selectGrade();
  void selectCity();
  void selectOK();
  void clearPickerView();
  void submitRegister();
  // The grade list's answer: "name,id".
  void gradeChosen(const std::string& choice);
  bool isSubmitting() const { return request_ != nullptr; }

  bool shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                     const std::string& replacement) override;
  bool textFieldShouldBeginEditing(platform::TextField& field) override;
  // How far and how fast the form slides up while the inviter's field is edited.
  static constexpr double kFormSlide = 100;
  static constexpr double kFormSlideSeconds = 0.4;
  // Slides the form up by kFormSlide, or back to its place.
  void slideForm(bool up);

  std::string userMobile;
  std::string checkCode;
  std::shared_ptr<platform::TextField> _passWord, _repeatPassWord, _inviteidField;
  std::shared_ptr<platform::Button> _selectGrade, _selectCity;
  std::string _gradeID;
  std::shared_ptr<RegionSelection> region;
  std::shared_ptr<platform::ProgressHUD> hud;

 private:
  void replied(const ServiceOutcome& outcome);
  std::shared_ptr<platform::HttpRequest> request_;
  std::optional<double> restY_;  // the form's place, known from its first slide
};

}  // namespace zorbe
