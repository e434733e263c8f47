/*
 * Lays a two-column picker over a host view and turns its events into calls on a shared
 * RegionSelection. openOver creates the panel, stores the callbacks, builds the subviews and then
 * attaches the panel to the host. The picker asks the panel for counts and titles, and the panel
 * passes these questions on to the selection, so the screen and the picker work from the same
 * indices.
 */
#include "accounts/RegionPickerPanel.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace zorbe {

using namespace platform;

RegionPickerPanel::RegionPickerPanel(Rect frame, std::shared_ptr<RegionSelection> selection)
    : View(frame), selection_(std::move(selection)) {}

std::shared_ptr<RegionPickerPanel> RegionPickerPanel::openOver(View& host,
                                                               std::shared_ptr<RegionSelection> selection,
                                                               std::function<void()> onConfirm,
                                                               std::function<void()> onCancel) {
  auto panel = std::make_shared<RegionPickerPanel>(host.bounds(), std::move(selection));
  panel->onConfirm_ = std::move(onConfirm);
  panel->onCancel_ = std::move(onCancel);
  // build() calls shared_from_this(), which needs an owning shared_ptr, so it cannot run inside
  // the constructor.
  panel->build();
  host.addSubview(panel);
  return panel;
}

void RegionPickerPanel::build() {
  tag = kTag;
  setBackgroundColor(Color::clear());
  const double width = bounds().width(), height = bounds().height();
  // The lower 230 points are the 30-point bar plus the 200-point picker: in a view 568 high, the
  // backdrop ends at 338 and the picker starts at 368.
  auto backdrop = std::make_shared<View>(Rect{0, 0, width, height - 230});
  backdrop->setBackgroundColor(Color::black());
  backdrop->setAlpha(0.4);
  addSubview(backdrop);

  auto bar = std::make_shared<ImageView>(Rect{0, height - 230, width, 30});
  bar->setImage(Picture::named("birthdayBack.png"));
  bar->setUserInteractionEnabled(true);
  addSubview(bar);
  // The panel owns these buttons through its subviews, so a strong reference in their handlers
  // would form a cycle.
  std::weak_ptr<RegionPickerPanel> self = std::static_pointer_cast<RegionPickerPanel>(shared_from_this());
  auto cancel = std::make_shared<Button>(Rect{10, 0, 30, 30});
  cancel->setImage(Picture::named("errorBirthday.png"));
  cancel->addTarget(
      [self](Control&) {
        if (auto panel = self.lock()) panel->clearCityPickerView();
      },
      ControlEventTouchUpInside);
  bar->addSubview(cancel);
  auto confirm = std::make_shared<Button>(Rect{280, 0, 30, 30});
  confirm->setImage(Picture::named("rightBirthday.png"));
  confirm->addTarget(
      [self](Control&) {
        if (auto panel = self.lock()) panel->selectOK();
      },
      ControlEventTouchUpInside);
  bar->addSubview(confirm);

  picker_ = std::make_shared<PickerView>(Rect{0, height - 200, width, 200});
  picker_->tag = kPickerTag;
  picker_->showsSelectionIndicator = true;
  auto me = std::static_pointer_cast<RegionPickerPanel>(shared_from_this());
  picker_->dataSource = std::static_pointer_cast<PickerViewDataSource>(me);
  picker_->delegate = std::static_pointer_cast<PickerViewDelegate>(me);
  addSubview(picker_);
  // Opens on the confirmed rows.
  selection_->cancel();
  picker_->reloadAllComponents();
  picker_->selectRow(selection_->selectProvinceIndexOk, 0, true);
  picker_->selectRow(selection_->selectCityIndexOk, 1, true);
}

long RegionPickerPanel::numberOfRowsInComponent(PickerView&, long component) {
  return selection_->numberOfRowsInComponent(component);
}

std::string RegionPickerPanel::titleForRow(PickerView&, long row, long component) {
  return selection_->titleForRow(row, component);
}

void RegionPickerPanel::didSelectRow(PickerView& picker, long row, long component) {
  selection_->didSelectRow(row, component);
  if (component == 0) {
    // Column 1 takes its rows from the province in progress, which has just changed; turning it to
    // row 0 matches the city index the selection was reset to.
    picker.reloadComponent(1);
    picker.selectRow(0, 1, true);
  }
}

void RegionPickerPanel::selectOK() {
  // Removal from the host may drop the last outside reference; this one keeps the panel and its
  // callbacks alive until the end.
  auto keep = shared_from_this();
  const bool confirmed = selection_->confirm();
  removeFromSuperview();
  if (confirmed && onConfirm_) {
    onConfirm_();
  } else if (!confirmed && onCancel_) {
    onCancel_();
  }
}

void RegionPickerPanel::clearCityPickerView() {
  auto keep = shared_from_this();
  selection_->cancel();
  removeFromSuperview();
  if (onCancel_) onCancel_();
}

}  // namespace zorbe
