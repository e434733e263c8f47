#pragma once

#include <memory>
#include <string>

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

class NameAndEmailViewControllerDelegate {
 public:
  virtual ~NameAndEmailViewControllerDelegate() = default;
  virtual void changeNameInfo(const std::string&) {}
  virtual void changeEmailInfo(const std::string&) {}
};

// The one-line editor of the pupil's name (type 0) or e-mail address (type 1). "完成" checks the
// text and hands a changed value to the delegate; the editor sends nothing itself.
class NameAndEmailViewController : public platform::ViewController, public platform::TextFieldDelegate {
 public:
  static constexpr long kFieldTag = 10001;
  std::string typeName() const override { return "NameAndEmailViewController"; }

  long type = 0;
  std::string textName;
  std::weak_ptr<NameAndEmailViewControllerDelegate> delegate;
  bool isOk = false;
  bool isShow = false;
  std::shared_ptr<platform::TextField> firstField;
  std::string firstName;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void changeNameOrEmial();
  void backVC();

  bool shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                     const std::string& replacement) override;
};

}  // namespace zorbe
