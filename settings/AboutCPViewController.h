#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/ui/ButtonPopup.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

// The about screen ("关于"): the icon, the product introduction and the feature guide, the service
// hotline with its call button and the company's name (settings).
class AboutCPViewController : public platform::ViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate,
                              public platform::ActionSheetDelegate {
 public:
  static constexpr const char* kPageName = "关于页面";
  std::string typeName() const override { return "AboutCPViewController"; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void backVC();
  void callOutNumber();
  // The reply of a version check (nothing sends one): "更新" alerts of an equal version, else of
  // the new one with its details and a button that opens its address.
  void versionCheckFinished(const nlohmann::ordered_json& reply);
  // Whether the device model can place calls.
  static bool canPlaceCalls(const std::string& model);

  std::string poneNumber;
  std::shared_ptr<platform::TableView> tableView;

  long numberOfRowsInSection(platform::TableView&, long) override { return 2; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForHeaderInSection(platform::TableView&, long) override { return 0; }
  std::optional<double> heightForFooterInSection(platform::TableView&, long) override { return 0; }
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;
  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) override;
};

// The product-introduction page ("关于e卓禾").
class AboutQozViewController : public platform::ViewController {
 public:
  static constexpr const char* kPageName = "做题页面";
  static const char* introduction();
  std::string typeName() const override { return "AboutQozViewController"; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void back();

  std::weak_ptr<platform::TextView> infoTextView;
};

}  // namespace zorbe
