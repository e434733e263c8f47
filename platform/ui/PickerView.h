#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace zorbe::platform {

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual long numberOfComponentsInPickerView(PickerView&) = 0;
  virtual long numberOfRowsInComponent(PickerView&, long component) = 0;
};

class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::string titleForRow(PickerView&, long row, long component) = 0;
  virtual void didSelectRow(PickerView&, long /*row*/, long /*component*/) {}
  virtual double widthForComponent(PickerView&, long /*component*/) { return 0; }      // 0: an equal share
  virtual double rowHeightForComponent(PickerView&, long /*component*/) { return 0; }  // 0: 32 points
};

// A picker of turning columns. Headless: each column shows its rows as buttons, one above the other
// with the selected row under the indicator and the rows that fit around it; a person turns a column by
// tapping a row (the shell's "tap TEXT"), which selects it and tells the delegate. Selecting in code tells
// nobody.
class PickerView : public View {
 public:
  explicit PickerView(Rect frame = {});
  std::string typeName() const override { return "PickerView"; }

  std::weak_ptr<PickerViewDataSource> dataSource;
  std::weak_ptr<PickerViewDelegate> delegate;
  bool showsSelectionIndicator = false;

  long numberOfComponents() const { return static_cast<long>(selected_.size()); }
  long numberOfRowsInComponent(long component) const;
  long selectedRowInComponent(long component) const;
  void selectRow(long row, long component, bool animated);
  void reloadAllComponents();
  void reloadComponent(long component);
  // A person turning `component` to `row`.
  void selectRowFromUser(long row, long component);
  std::string titleForRow(long row, long component) const;

 protected:
  void layoutSubviews() override;
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  void rebuildColumn(long component);

  std::vector<long> rows_;
  std::vector<long> selected_;
  std::vector<std::vector<std::string>> titles_;
  std::vector<std::shared_ptr<View>> columns_;
};

}  // namespace zorbe::platform
