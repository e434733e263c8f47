#pragma once

#include <functional>
#include <memory>

#include "accounts/ProvinceCityList.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/View.h"

namespace zorbe {

// The two-column region picker laid over a whole screen (tag 100003): a dimmed backdrop, a bar with
// the cancel and confirm buttons, and a white picker of provinces and their cities (tag 100005) at
// the bottom. It turns the rows in progress of the screen's RegionSelection; confirm and cancel
// update the selection, remove the panel and then tell the screen.
class RegionPickerPanel : public platform::View,
                          public platform::PickerViewDataSource,
                          public platform::PickerViewDelegate {
 public:
  static constexpr long kTag = 100003;
  static constexpr long kPickerTag = 100005;

  // Opens over `host` (the screen's view) on the confirmed rows.
  static std::shared_ptr<RegionPickerPanel> openOver(platform::View& host,
                                                     std::shared_ptr<RegionSelection> selection,
                                                     std::function<void()> onConfirm,
                                                     std::function<void()> onCancel);

  RegionPickerPanel(platform::Rect frame, std::shared_ptr<RegionSelection> selection);
  std::string typeName() const override { return "RegionPickerPanel"; }

  std::shared_ptr<platform::PickerView> picker() const { return picker_; }
  void selectOK();
  void clearCityPickerView();

  long numberOfComponentsInPickerView(platform::PickerView&) override { return 2; }
  long numberOfRowsInComponent(platform::PickerView&, long component) override;
  std::string titleForRow(platform::PickerView&, long row, long component) override;
  void didSelectRow(platform::PickerView&, long row, long component) override;
  double widthForComponent(platform::PickerView&, long component) override {
    return component == 0 ? 120 : 200;
  }
  double rowHeightForComponent(platform::PickerView&, long) override { return 40; }

 private:
  void build();

  std::shared_ptr<RegionSelection> selection_;
  std::shared_ptr<platform::PickerView> picker_;
  std::function<void()> onConfirm_, onCancel_;
};

}  // namespace zorbe
