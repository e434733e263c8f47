#pragma once

#include <memory>
#include <optional>
#include <string>

#include "accounts/GradeViewController.h"
#include "accounts/ProvinceCityList.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

struct ServiceOutcome;
class User;

// The profile completion after a registration on the first-run overlay ("个人设置"): region, grade,
// school system and, for senior grades, the stream, sent as a chain of four profile updates; when
// all are accepted the user is stored and the main tab bar entered. A refused step leaves the pupil
// here to try again from the first step.
class UpdateDataViewController : public platform::ViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate,
                                 public GradeViewControllerDelegate {
 public:
  std::string typeName() const override { return "UpdateDataViewController"; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void backVC();
  void changeUserCity();
  void changeGrade(const Grade& grade) override;
  void changeGradeType(const std::string& code);
  void changeWenLiType(const std::string& code);
  void updateData();
  // The step under way (1 to 4), or 0.
  int stepUnderWay() const { return step_; }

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
  std::shared_ptr<platform::ProgressHUD> hud;
  std::optional<Grade> grade;
  std::string xuezhiselected, wenliselected;

 private:
  void sendStep(int step);
  void stepReplied(int step, const ServiceOutcome& outcome);
  void finish();
  void editUser(const std::function<void(User&)>& edit);
  void chooseBySheet(std::vector<std::string> titles, std::vector<std::string> values,
                     void (UpdateDataViewController::*apply)(const std::string&));

  int step_ = 0;
  std::shared_ptr<platform::HttpRequest> request_;
};

}  // namespace zorbe
