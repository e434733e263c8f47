#pragma once

#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace zorbe::platform {

struct IndexPath {
  long section = 0, row = 0;
  auto operator<=>(const IndexPath&) const = default;
};

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessory { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewStyle { Plain, Grouped };

class TableViewCell : public View {
 public:
  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                         std::string reuseIdentifier = {});
  std::string typeName() const override { return "TableViewCell"; }

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  std::shared_ptr<View> contentView() const { return contentView_; }
  std::shared_ptr<Label> textLabel() const { return textLabel_; }
  std::shared_ptr<Label> detailTextLabel() const { return detailTextLabel_; }
  std::shared_ptr<ImageView> imageView() const { return imageView_; }
  TableViewCellAccessory accessoryType = TableViewCellAccessory::None;
  std::shared_ptr<View> accessoryView;
  TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::Default;
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);
  // The view shown behind the content while the cell is selected (unless the selection style is
  // None), filling the cell; not in the cell otherwise.
  std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> view);
  // The view behind everything else of the cell, filling it (null: none).
  std::shared_ptr<View> backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  virtual void prepareForReuse() {}

 protected:
  void layoutSubviews() override;
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_, detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<View> selectedBackgroundView_, backgroundView_;
  bool selected_ = false;
  void placeSelectedBackground();
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;
class TableView;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual long numberOfSectionsInTableView(TableView&) { return 1; }
  virtual long numberOfRowsInSection(TableView&, long section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath indexPath) = 0;
  virtual std::optional<std::string> titleForHeaderInSection(TableView&, long) { return std::nullopt; }
  virtual std::optional<std::string> titleForFooterInSection(TableView&, long) { return std::nullopt; }
  virtual bool canEditRowAtIndexPath(TableView&, IndexPath) { return false; }
  virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, IndexPath) {}
};

// Optional answers are "not implemented" when empty: the table then uses its own defaults.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath) { return std::nullopt; }
  virtual std::optional<double> heightForHeaderInSection(TableView&, long) { return std::nullopt; }
  virtual std::optional<double> heightForFooterInSection(TableView&, long) { return std::nullopt; }
  virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, long) { return nullptr; }
  virtual std::shared_ptr<View> viewForFooterInSection(TableView&, long) { return nullptr; }
  virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
  virtual void didSelectRowAtIndexPath(TableView&, IndexPath) {}
  virtual void didDeselectRowAtIndexPath(TableView&, IndexPath) {}
  virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, IndexPath) {
    return TableViewCellEditingStyle::Delete;
  }
  virtual std::string titleForDeleteConfirmationButton(TableView&, IndexPath) { return "Delete"; }
};

// A scrolling list of sections and rows. Cells are asked for as rows come into view; cells
// that leave it go to the reuse queue of their identifier.
class TableView : public ScrollView {
 public:
  explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
  std::string typeName() const override { return "TableView"; }
  TableViewStyle style() const { return style_; }

  std::weak_ptr<TableViewDataSource> dataSource;
  void setDelegate(const std::shared_ptr<TableViewDelegate>& d);
  std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }

  double rowHeight = 44;
  double sectionHeaderHeight = 22, sectionFooterHeight = 22;
  std::shared_ptr<View> tableHeaderView() const { return headerView_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  std::shared_ptr<View> tableFooterView() const { return footerView_; }
  void setTableFooterView(std::shared_ptr<View> view);
  bool separatorNone = false;
  Color separatorColor = Color::rgb255(200, 199, 204);
  // Where the line between rows starts and ends, from the row's edges.
  EdgeInsets separatorInset{0, 15, 0, 0};
  bool allowsSelection = true;

  void reloadData();
  long numberOfSections() const { return static_cast<long>(rows_.size()); }
  long numberOfRowsInSection(long section) const;
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // The cell class of a reuse identifier: how to make a cell of it (a layout file's cell, or a
  // class). Registering again replaces the maker; cells already made stay queued.
  using CellMaker = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;
  void registerCellForReuseIdentifier(CellMaker maker, const std::string& identifier);
  // A queued cell of the identifier, else a new one of its registered class; null when the
  // identifier has none registered and none is queued.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                   IndexPath indexPath);
  // The cell shown for the row (null when the row is not in view).
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath indexPath) const;
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
  Rect rectForRowAtIndexPath(IndexPath indexPath) const;
  void scrollToRowAtIndexPath(IndexPath indexPath, bool animated = false);

  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  void selectRowAtIndexPath(IndexPath indexPath, bool animated = false);
  void deselectRowAtIndexPath(IndexPath indexPath, bool animated = false);

  // Row changes: the table reloads its rows from the data source.
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, bool animated = false);
  void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, bool animated = false);
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, bool animated = false);
  void beginUpdates() {}
  void endUpdates() { reloadData(); }

  bool isEditing() const { return editing_; }
  void setEditing(bool editing, bool animated = false);

  // A person's tap on a row (scrolled into view, selected, told to the delegate) and a
  // person's swipe-to-delete on a row.
  void selectRowFromUser(IndexPath indexPath);
  bool deleteRowFromUser(IndexPath indexPath);

 protected:
  void layoutSubviews() override;
  void didChangeOffset() override { layoutRows(); }
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  void layoutRows();
  // Takes a cell out of the view, into the reuse queue of its identifier (if it has one).
  void recycle(const std::shared_ptr<TableViewCell>& cell);
  void computeGeometry();
  double headerHeight(long section);
  double footerHeight(long section);

  TableViewStyle style_;
  std::weak_ptr<TableViewDelegate> tableDelegate_;
  std::shared_ptr<View> headerView_, footerView_;
  std::vector<long> rows_;  // rows per section
  std::vector<std::vector<Rect>> rowRects_;
  struct SectionViews {
    Rect headerRect, footerRect;
    std::shared_ptr<View> header, footer;
  };
  std::vector<SectionViews> sections_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reuse_;
  std::map<std::string, CellMaker> makers_;
  std::optional<IndexPath> selected_;
  bool editing_ = false;
  bool loaded_ = false;
};

using TableViewPtr = std::shared_ptr<TableView>;

}  // namespace zorbe::platform
