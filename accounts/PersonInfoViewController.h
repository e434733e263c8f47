#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "accounts/GradeViewController.h"
#include "accounts/NameAndEmailViewController.h"
#include "accounts/ProvinceCityList.h"
#include "app/Util.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

class ImageBrowser;
class User;
struct ServiceOutcome;

// The profile screen ("个人设置", pushed from the personal tab's header row): avatar, name, e-mail,
// sex, birthday, region, grade, school system, stream and the own QR code. Each change goes to the
// service as its own profile update. A change shown at once (name, e-mail, sex, birthday, region,
// stream) is undone when the service refuses it or the request fails; the grade and school system
// change only once accepted, and an accepted grade is followed by one silent re-login 2 s later.
// A reply that comes after the screen has closed still applies while the same pupil is signed in.
class PersonInfoViewController : public platform::ViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate,
                                 public NameAndEmailViewControllerDelegate,
                                 public GradeViewControllerDelegate,
                                 public UpLoadImageDelegate {
 public:
  // The requests' tags: the fields shown at once, the grade, the school system, the stream.
  static constexpr int kFieldTag = 1;
  static constexpr int kGradeTag = 2;
  static constexpr int kGradeTypeTag = 3;
  static constexpr int kStreamTag = 4;
  static constexpr double kReloginDelay = 2;

  using ScreenMaker = std::function<std::shared_ptr<platform::ViewController>()>;
  ScreenMaker makeMyQRCode;  // "我的二维码" (the friends work's screen)

  std::string typeName() const override { return "PersonInfoViewController"; }

  // The birthday row's text: the date part, "/" made "-".
  static std::string birthdayText(const std::string& birthDay);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void backVC();

  void changeNameInfo(const std::string& name) override;
  void changeEmailInfo(const std::string& email) override;
  void changSexInfo(const std::string& sex);
  void changeBirthDay(const std::string& birthDay);
  // The birthday panel (tag 100003) with its date picker (tag 100004, id "birthdayPicker").
  static constexpr long kBirthdayPanelTag = 100003;
  static constexpr long kBirthdayPickerTag = 100004;
  void openBirthdayPanel();
  void makeSuer();
  void clearBirthDayView();
  // The birthday text sent for a picked date: "yyyy/M/dd HH:mm:ss", Gregorian, ASCII digits.
  static std::string birthdayValue(platform::time::Date date);
  void changeUserCity();
  void changeGrade(const Grade& grade) override;
  void changeGradeType(const std::string& code);
  void changeWenLiType(const std::string& code);
  // The avatar: the photo picker and upload (the first row), and the viewer (the avatar button).
  void pickAvatar();
  void showAvatar();
  void selectPicOK() override;
  void requestFinishForImage(const platform::Image& image, const std::string& url) override;
  void requestFailForImage() override;

  // Changes still on their way to the service.
  int changesUnderWay() const { return underWay_; }

  long numberOfSectionsInTableView(platform::TableView&) override { return 2; }
  long numberOfRowsInSection(platform::TableView&, long) override { return 5; }
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                platform::IndexPath indexPath) override {
    return indexPath.section == 0 && indexPath.row == 0 ? 70 : 50;
  }
  std::optional<double> heightForHeaderInSection(platform::TableView&, long) override { return 10; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::ProgressHUD> hud;
  std::shared_ptr<RegionSelection> region;
  std::shared_ptr<platform::Button> imageView;
  std::optional<Grade> grade;
  std::string xuezhiselected, wenliselected;
  std::string birthDay;
  std::shared_ptr<Util> upLoadImageUntil;
  std::shared_ptr<ImageBrowser> browserView;

 private:
  struct Change {
    int tag = kFieldTag;
    nlohmann::ordered_json group;
    std::function<void(User&)> before;  // shown at once
    std::function<void(User&)> undo;    // when refused or failed
    std::function<void(User&)> after;   // when accepted
    bool savesRow = false;              // the user row is written with the record
  };
  void send(Change change);
  void changeField(std::string User::*member, const char* key, const std::string& value);
  void replied(const Change& change, const ServiceOutcome& outcome);
  void showOverlay(const std::string& text);
  void finishOverlay(const std::string& text, double seconds);
  void chooseBySheet(std::vector<std::string> titles, std::vector<std::string> values,
                     void (PersonInfoViewController::*apply)(const std::string&));
  void askForStream();

  int underWay_ = 0;
};

}  // namespace zorbe
