/*
 * Copies row counts and titles from a data source and a delegate and shows them as columns of
 * buttons. A reload fills the parallel per-component lists and builds the buttons; the layout pass
 * then places them around the selected row. The component count is the length of the selection
 * list, so the picker is empty until reloadAllComponents has run.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/ui/Button.h"

namespace zorbe::platform {

PickerView::PickerView(Rect frame) : View(frame) { setBackgroundColor(Color::white()); }

long PickerView::numberOfRowsInComponent(long component) const {
  return component >= 0 && component < numberOfComponents() ? rows_[component] : 0;
}

// An empty component gives -1, although its stored selection is 0.
long PickerView::selectedRowInComponent(long component) const {
  if (component < 0 || component >= numberOfComponents() || rows_[component] == 0) return -1;
  return selected_[component];
}

std::string PickerView::titleForRow(long row, long component) const {
  if (component < 0 || component >= numberOfComponents() || row < 0 || row >= rows_[component]) return {};
  return titles_[component][row];
}

void PickerView::selectRow(long row, long component, bool) {
  if (component < 0 || component >= numberOfComponents() || row < 0 || row >= rows_[component]) return;
  selected_[component] = row;
  setNeedsLayout();
}

// The selection is stored before the delegate is called, so a delegate asking for the selected row
// gets the new one. Tapping the row already selected tells the delegate again.
void PickerView::selectRowFromUser(long row, long component) {
  if (component < 0 || component >= numberOfComponents() || row < 0 || row >= rows_[component]) return;
  selected_[component] = row;
  setNeedsLayout();
  if (auto d = delegate.lock()) d->didSelectRow(*this, row, component);
}

void PickerView::reloadAllComponents() {
  auto source = dataSource.lock();
  const long components = source ? std::max(0L, source->numberOfComponentsInPickerView(*this)) : 0;
  for (auto& column : columns_) column->removeFromSuperview();
  columns_.clear();
  rows_.assign(components, 0);
  // Unlike counts and titles, selections survive a reload: going from 2 components to 3 keeps the
  // first two and starts the third at 0.
  selected_.resize(components, 0);
  titles_.assign(components, {});
  for (long c = 0; c < components; ++c) {
    auto column = std::make_shared<View>();
    columns_.push_back(column);
    addSubview(column);
    rebuildColumn(c);
  }
  setNeedsLayout();
}

void PickerView::reloadComponent(long component) {
  if (component < 0 || component >= numberOfComponents()) return;
  rebuildColumn(component);
  setNeedsLayout();
}

void PickerView::rebuildColumn(long component) {
  auto source = dataSource.lock();
  auto d = delegate.lock();
  rows_[component] = source ? std::max(0L, source->numberOfRowsInComponent(*this, component)) : 0;
  titles_[component].clear();
  for (long r = 0; r < rows_[component]; ++r)
    titles_[component].push_back(d ? d->titleForRow(*this, r, component) : "");
  // With row 4 selected and only 3 rows left, the selection goes back to 0.
  if (selected_[component] >= rows_[component]) selected_[component] = 0;
  auto& column = columns_[component];
  // Loops over a copy, because removing a child changes the column's own list.
  for (auto children = column->subviews(); auto& child : children) child->removeFromSuperview();
  // The picker owns the buttons through its columns, so a strong reference here would be a cycle.
  // shared_from_this needs the picker to be held by a shared_ptr already.
  std::weak_ptr<PickerView> self = std::static_pointer_cast<PickerView>(shared_from_this());
  for (long r = 0; r < rows_[component]; ++r) {
    auto row = std::make_shared<Button>();
    row->setTitle(titles_[component][r]);
    row->setTitleColor(Color::black());
    row->addTarget(
        [self, r, component](Control&) {
          if (auto picker = self.lock()) picker->selectRowFromUser(r, component);
        },
        ControlEventTouchUpInside);
    column->addSubview(row);
  }
}

void PickerView::layoutSubviews() {
  auto d = delegate.lock();
  const long components = numberOfComponents();
  double x = 0;
  for (long c = 0; c < components; ++c) {
    double width = d ? d->widthForComponent(*this, c) : 0;
    if (width <= 0) width = bounds().width() / static_cast<double>(components);
    double height = d ? d->rowHeightForComponent(*this, c) : 0;
    if (height <= 0) height = 32;
    auto& column = columns_[c];
    column->setFrame({x, 0, width, bounds().height()});
    // The selected row sits in the middle, under the indicator; the others above and below it.
    const double middle = (bounds().height() - height) / 2;
    const auto& rows = column->subviews();
    for (long r = 0; r < static_cast<long>(rows.size()); ++r) {
      // In a 160-point column with 32-point rows, middle is 64; with row 2 selected, rows 0 to 4
      // start at 0 to 128 and show, while row 5 starts at 160 and is hidden.
      Rect frame{0, middle + static_cast<double>(r - selected_[c]) * height, width, height};
      rows[r]->setFrame(frame);
      // Rows turned out of the column's window are out of sight.
      rows[r]->setHidden(frame.origin.y < 0 || frame.origin.y + height > bounds().height());
    }
    x += width;
  }
}

void PickerView::describeProperties(nlohmann::ordered_json& out) const {
  auto selected = nlohmann::ordered_json::array();
  // An empty component adds an empty string, so array positions still match components.
  for (long c = 0; c < numberOfComponents(); ++c) selected.push_back(titleForRow(selected_[c], c));
  out["selected"] = selected;
}

}  // namespace zorbe::platform
