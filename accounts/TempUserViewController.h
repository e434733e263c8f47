#pragma once

#include <functional>
#include <memory>
#include <string>

#include "accounts/GradeViewController.h"
#include "accounts/ProvinceCityList.h"
#include "app/ServiceRequest.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

class User;

// The set-up of a temporary user: region, grade, school system and (senior grades) stream, then
// "进 入" creates the account bound to a new device code and enters the application.
class TempUserViewController : public platform::ViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public platform::HttpRequestDelegate,
                               public GradeViewControllerDelegate {
 public:
  static constexpr int kCreationTag = 1001;
  std::string typeName() const override { return "TempUserViewController"; }

  // The creation request for the user and the device code.
  static ServiceRequest creationRequest(const User& user, const std::string& deviceCode);
  // The grade row's name: the five-four names of grades 6 to 9, else the grade table's name.
  static std::string gradeNameFor(const std::string& gradeID, const std::string& gradeType);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void MakeTmpUser();
  void backVC();
  void selectOK();
  void clearCityPickerView();
  void changeGrade(const Grade& grade) override;
  void changeGradeType(const std::string& gradeType);
  void changeWenLiType(const std::string& wenLiType);

  void requestFinished(const std::shared_ptr<platform::HttpRequest>& request) override;
  void requestFailed(const std::shared_ptr<platform::HttpRequest>& request) override;

  long numberOfRowsInSection(platform::TableView&, long) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return 50;
  }
  std::optional<double> heightForHeaderInSection(platform::TableView&, long) override { return 20; }
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<RegionSelection> region;
  std::shared_ptr<platform::HttpRequest> makeUserTokenRequest;
  std::shared_ptr<platform::ProgressHUD> hud;
  std::optional<Grade> grade;
  std::string lastGradeType = "0", lastWenLiType = "3";

 private:
  std::shared_ptr<User> user() const;
  void editUser(const std::function<void(User&)>& edit);
  void chooseBySheet(std::vector<std::string> titles, std::vector<std::string> values,
                     void (TempUserViewController::*apply)(const std::string&));
};

}  // namespace zorbe
