#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ButtonPopup.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

// The settings screen ("设置"): sound and vibration, the label font, the days the mission lists
// load, the subjects of the weekly practice, and the logout. Opened with showVoice YES from the
// personal tab (all three sections and the logout button), NO from the mission list (the data
// range and the subjects only).
class NewSettingViewController : public platform::ViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate,
                                 public platform::ActionSheetDelegate {
 public:
  static constexpr const char* kPageName = "修改个人信息页面";
  static constexpr long kVoiceTag = 1;
  static constexpr long kShakeTag = 2;
  static constexpr long kFirstSubjectTag = 100;

  // Builds `subjects` from the current pupil's grade and loads the sound and vibration state.
  NewSettingViewController();
  std::string typeName() const override { return "NewSettingViewController"; }

  bool showVoice = false;
  bool voice = false;
  bool shake = false;
  std::vector<std::string> subjects;
  std::shared_ptr<platform::TableView> tableView;

  // Ends a sign-in of the login object under way, so that its late replies sign nobody in; the
  // start-up sets it (the login object lives in a later folder).
  std::function<void()> abandonSignIn;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void outLine();
  void back();
  void changeVoiceOrShake(platform::Switch& control);
  void changeSubject(platform::Switch& control);
  void popViewToHomeController();

  // The stored code of a sound and vibration pair ("1" to "4"), and the pair of a code (both off
  // for a code outside 1 to 4).
  static std::string voiceOrShakeCode(bool voice, bool shake);
  static std::pair<bool, bool> voiceAndShakeOf(const std::string& code);
  // The shown name of a fontChoose value.
  static std::string fontName(const std::string& fontChoose);
  // The chosen subjects as stored: a JSON object in the stored text's key order; an empty object for
  // a text that is no JSON object.
  static nlohmann::ordered_json chosenSubjectsOf(const std::string& text);
  // The first key (in the object's order) that `subject` contains.
  static std::optional<std::string> matchingKey(const nlohmann::ordered_json& chosen,
                                                const std::string& subject);

  // Table.
  long numberOfSectionsInTableView(platform::TableView&) override { return 3; }
  long numberOfRowsInSection(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return 44;
  }
  std::optional<double> heightForHeaderInSection(platform::TableView&, long section) override;
  std::optional<double> heightForFooterInSection(platform::TableView&, long) override { return 10; }
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView&, long section) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;

  // The font sheet.
  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) override;
  void actionSheetDidDismissWithButtonIndex(platform::ActionSheet& sheet, long index) override;

 private:
  void storeVoiceOrShake();
  // Sets the subject's matching value (nothing without a matching key) and stores the object.
  void storeSubject(const std::string& subject, const std::function<std::string(const std::string&)>& change);
  std::shared_ptr<platform::View> rowView(const std::string& title) const;
};

}  // namespace zorbe
