/*
 * Builds a scrolling table from a data source and delegate, holding cells just for rows that cross
 * the visible bounds. reloadData recycles the shown cells, then computeGeometry measures sections
 * and rows from top to bottom into rows_, rowRects_ and sections_, and layoutRows asks for cells
 * by those rectangles. Scrolling runs layoutRows alone, so counts and heights stay cached until
 * the next reload. Recycled cells wait in reuse_ under their identifier until a data source
 * dequeues them. The table holds the selection as an index path, and cells mirror it.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace zorbe::platform {
namespace {

// The view of a section's header or footer title.
std::shared_ptr<View> sectionTitleView(const std::string& title, Font font, double width, double height) {
  // Insets the title 15 points on both sides: in a 320-point table the label is 290 wide. The
  // wrapping view gets its own frame later, in computeGeometry.
  auto label = std::make_shared<Label>(Rect{15, 0, width - 30, height});
  label->text = title;
  label->font = font;
  auto view = std::make_shared<View>();
  view->addSubview(label);
  return view;
}

}  // namespace

// The 320 by 44 frame lasts until layoutRows applies the row's rectangle. Image and labels go into
// contentView_ rather than the cell, so narrowing that one view keeps them clear of the accessory.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
  setBackgroundColor(Color::white());
  contentView_ = std::make_shared<View>(bounds());
  contentView_->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
  textLabel_ = std::make_shared<Label>();
  textLabel_->font = Font::boldSystem(18);
  detailTextLabel_ = std::make_shared<Label>();
  detailTextLabel_->font = Font::system(14);
  detailTextLabel_->textColor = Color::rgb255(128, 128, 128);
  imageView_ = std::make_shared<ImageView>();
  addSubview(contentView_);
  contentView_->addSubview(imageView_);
  contentView_->addSubview(textLabel_);
  contentView_->addSubview(detailTextLabel_);
}

// The animated flag is ignored. selected_ must change before placeSelectedBackground, which reads
// it.
void TableViewCell::setSelected(bool selected, bool) {
  selected_ = selected;
  textLabel_->highlighted = selected;
  placeSelectedBackground();
}

// The old view is removed just when this cell is still its parent, as it may have been moved
// elsewhere since. On a selected cell the new view appears at once.
void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this)
    selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  placeSelectedBackground();
}

// The old view leaves before the null check, so passing null clears the background. Setting the
// frame here fills the cell without waiting for a layout pass.
void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_ && backgroundView_->superview() == this) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (!backgroundView_) return;
  backgroundView_->setFrame(bounds());
  backgroundView_->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
  insertSubview(backgroundView_, 0);  // behind the selected background and the content
}

// Matches the subviews to selected_ and selectionStyle. selectionStyle is a plain field, so
// changing it shows no effect until setSelected or setSelectedBackgroundView runs this again.
void TableViewCell::placeSelectedBackground() {
  if (!selectedBackgroundView_) return;
  if (selected_ && selectionStyle != TableViewCellSelectionStyle::None) {
    selectedBackgroundView_->setFrame(bounds());
    selectedBackgroundView_->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    // behind the content, over the background view
    insertSubview(selectedBackgroundView_, backgroundView_ && backgroundView_->superview() == this ? 1 : 0);
  } else if (selectedBackgroundView_->superview() == this) {
    selectedBackgroundView_->removeFromSuperview();
  }
}

void TableViewCell::layoutSubviews() {
  Rect b = bounds();
  if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this)
    selectedBackgroundView_->setFrame(b);
  if (backgroundView_ && backgroundView_->superview() == this) backgroundView_->setFrame(b);
  // Either kind of accessory reserves the strip: a 320-point cell leaves 287 for the content view,
  // and the text widths below follow from that.
  double accessory = accessoryType != TableViewCellAccessory::None || accessoryView ? 33 : 0;
  contentView_->setFrame({0, 0, b.width() - accessory, b.height()});
  // accessoryView keeps its own size, centred in the strip: 13 points wide in a 320-point cell, it
  // starts at 287 + 10 = 297.
  if (accessoryView)
    accessoryView->setFrame({b.width() - accessory + (accessory - accessoryView->bounds().width()) / 2,
                             (b.height() - accessoryView->bounds().height()) / 2,
                             accessoryView->bounds().width(), accessoryView->bounds().height()});
  double x = 15;
  Size image = imageView_->image().size();
  // A 30-point image moves the text from 15 to 60; without an image the text stays at 15.
  if (!imageView_->image().isNull()) {
    imageView_->setFrame({x, (b.height() - image.height) / 2, image.width, image.height});
    x += image.width + 15;
  }
  // The clamp keeps the width from going negative in a narrow cell or beside a wide image.
  double width = std::max(0.0, contentView_->bounds().width() - x - 15);
  // A Subtitle cell without detail text takes the other branch, which centres the title alone.
  bool subtitle = style_ == TableViewCellStyle::Subtitle && !detailTextLabel_->text.empty();
  double textHeight = textLabel_->textSize({width, 0}).height;
  if (subtitle) {
    double detailHeight = detailTextLabel_->textSize({width, 0}).height;
    // Title and detail are centred as one block: heights 22 and 17 in a 44-point cell put the
    // title at 2.5 and the detail at 24.5.
    double top = (b.height() - textHeight - detailHeight) / 2;
    textLabel_->setFrame({x, top, width, textHeight});
    detailTextLabel_->setFrame({x, top + textHeight, width, detailHeight});
  } else {
    textLabel_->setFrame({x, (b.height() - textHeight) / 2, width, textHeight});
    double detailWidth = detailTextLabel_->textSize({0, 0}).width;
    double detailHeight = detailTextLabel_->textSize({0, 0}).height;
    // Aligned from the right: with a 287-point content view, a 40-point detail starts at 232.
    detailTextLabel_->setFrame({contentView_->bounds().width() - 15 - detailWidth,
                                (b.height() - detailHeight) / 2, detailWidth, detailHeight});
  }
}

void TableViewCell::describeProperties(nlohmann::ordered_json& out) const {
  if (!reuseIdentifier_.empty()) out["reuseIdentifier"] = reuseIdentifier_;
  if (selected_) out["selected"] = true;
  // Written as the enum's number (Checkmark is 3), so reordering TableViewCellAccessory changes
  // the output.
  if (accessoryType != TableViewCellAccessory::None) out["accessory"] = static_cast<int>(accessoryType);
}

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  setBackgroundColor(Color::white());
}

// Stored twice: tableDelegate_ answers the table's own questions, while the inherited delegate
// serves the scroll view. Assigning only the inherited field would leave tableDelegate_ on the
// previous object.
void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& d) {
  tableDelegate_ = d;
  delegate = d;
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  if (headerView_) headerView_->removeFromSuperview();
  headerView_ = std::move(view);
  if (headerView_) addSubview(headerView_);
  // The header's height shifts every section below it, so a loaded table must measure again.
  // Before the first load, the first layout pass does it.
  if (loaded_) reloadData();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  if (footerView_) footerView_->removeFromSuperview();
  footerView_ = std::move(view);
  if (footerView_) addSubview(footerView_);
  if (loaded_) reloadData();
}

// Reads the cached counts, so it gives 0 for a section out of range and for any section before the
// first load.
long TableView::numberOfRowsInSection(long section) const {
  return section >= 0 && section < numberOfSections() ? rows_[section] : 0;
}

// The delegate's height wins, even 0, which leaves the header out. Otherwise a grouped section
// without a title gets a 10-point gap, and a plain one gets height only if the delegate has a view
// for it. That view is only tested here; computeGeometry asks for it again.
double TableView::headerHeight(long section) {
  auto d = tableDelegate();
  if (d)
    if (auto h = d->heightForHeaderInSection(*this, section)) return *h;
  auto source = dataSource.lock();
  bool titled = source && source->titleForHeaderInSection(*this, section).has_value();
  if (style_ == TableViewStyle::Grouped) return titled ? sectionHeaderHeight : 10;
  return titled || (d && d->viewForHeaderInSection(*this, section)) ? sectionHeaderHeight : 0;
}

double TableView::footerHeight(long section) {
  auto d = tableDelegate();
  if (d)
    if (auto h = d->heightForFooterInSection(*this, section)) return *h;
  auto source = dataSource.lock();
  bool titled = source && source->titleForFooterInSection(*this, section).has_value();
  if (style_ == TableViewStyle::Grouped) return titled ? sectionFooterHeight : 10;
  return titled || (d && d->viewForFooterInSection(*this, section)) ? sectionFooterHeight : 0;
}

// Runs y down the table. With two plain sections titled at the top, no footers and three 44-point
// rows in the first, the rows start at 22, 66 and 110 and the second header at 154. Old section
// views are removed before sections_ is cleared, since it is the table's record of them.
void TableView::computeGeometry() {
  auto source = dataSource.lock();
  auto d = tableDelegate();
  rows_.clear();
  rowRects_.clear();
  for (auto& s : sections_) {
    if (s.header) s.header->removeFromSuperview();
    if (s.footer) s.footer->removeFromSuperview();
  }
  sections_.clear();
  double width = bounds().width();
  double y = 0;
  if (headerView_) {
    headerView_->setFrame({0, 0, width, headerView_->bounds().height()});
    y += headerView_->bounds().height();
  }
  // Without a data source there are no sections, so source is not null inside the loop.
  long sections = source ? source->numberOfSectionsInTableView(*this) : 0;
  for (long s = 0; s < sections; ++s) {
    SectionViews views;
    double h = headerHeight(s);
    views.headerRect = {0, y, width, h};
    if (h > 0) {
      views.header = d ? d->viewForHeaderInSection(*this, s) : nullptr;
      if (!views.header)
        if (auto title = source->titleForHeaderInSection(*this, s))
          views.header = sectionTitleView(*title, Font::boldSystem(17), width, h);
    }
    y += h;
    long rows = std::max(0L, source->numberOfRowsInSection(*this, s));
    // rows_ grows as the loop runs, so a delegate that calls numberOfSections() from here sees
    // just the sections measured so far.
    rows_.push_back(rows);
    std::vector<Rect> rects;
    for (long r = 0; r < rows; ++r) {
      double rh = rowHeight;
      if (d)
        if (auto custom = d->heightForRowAtIndexPath(*this, {s, r})) rh = *custom;
      rects.push_back({0, y, width, rh});
      y += rh;
    }
    rowRects_.push_back(std::move(rects));
    double fh = footerHeight(s);
    views.footerRect = {0, y, width, fh};
    if (fh > 0) {
      views.footer = d ? d->viewForFooterInSection(*this, s) : nullptr;
      if (!views.footer)
        if (auto title = source->titleForFooterInSection(*this, s))
          views.footer = sectionTitleView(*title, Font::system(14), width, fh);
    }
    y += fh;
    for (auto [view, rect] :
         {std::pair{views.header, views.headerRect}, std::pair{views.footer, views.footerRect}})
      if (view) {
        view->setFrame(rect);
        addSubview(view);
      }
    sections_.push_back(std::move(views));
  }
  if (footerView_) {
    footerView_->setFrame({0, y, width, footerView_->bounds().height()});
    y += footerView_->bounds().height();
  }
  // Comes last because a change of offset runs layoutRows, which needs rows_ and rowRects_
  // complete.
  setContentSize({width, y});
}

void TableView::reloadData() {
  loaded_ = true;
  // Old cells are queued before measuring, because visible_ is keyed by the old rows, and so that
  // layoutRows below can get them back through the data source.
  for (auto& [path, cell] : visible_) recycle(cell);
  visible_.clear();
  computeGeometry();
  // The section is checked before it indexes rows_. Selected row 4 is dropped when its section
  // shrinks to 4 rows; a path still in range stays selected, whatever data is now there.
  if (selected_ && (selected_->section >= numberOfSections() || selected_->row >= rows_[selected_->section]))
    selected_.reset();
  layoutRows();
}

void TableView::layoutSubviews() {
  if (!loaded_)
    reloadData();
  else
    layoutRows();
}

void TableView::layoutRows() {
  if (!loaded_) return;
  auto source = dataSource.lock();
  auto d = tableDelegate();
  // The bounds' y is the scroll offset, so rows compare directly. For 100 to 300 with 44-point
  // rows from 0, row 1 (44 to 88) is out, rows 2 to 6 are in, and row 7 (from 308) is out.
  Rect shown = bounds();
  // Cells that left the view go to the reuse queue.
  for (auto it = visible_.begin(); it != visible_.end();) {
    Rect r = rectForRowAtIndexPath(it->first);
    if (r.maxY() <= shown.y() || r.y() >= shown.maxY()) {
      recycle(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  if (!source) return;
  for (long s = 0; s < numberOfSections(); ++s)
    for (long r = 0; r < rows_[s]; ++r) {
      Rect rect = rowRects_[s][r];
      if (rect.maxY() <= shown.y() || rect.y() >= shown.maxY() || rect.height() <= 0) continue;
      // A row already shown keeps its cell and the data source isn't asked again, so changed
      // content needs a reload.
      if (visible_.count({s, r})) continue;
      auto cell = source->cellForRowAtIndexPath(*this, {s, r});
      if (!cell) continue;
      cell->setFrame(rect);
      // Set for unselected rows too, since a reused cell may still carry its former row's
      // selection.
      cell->setSelected(selected_ == IndexPath{s, r});
      cell->setNeedsLayout();
      addSubview(cell);
      if (headerView_) bringSubviewToFront(*headerView_);
      // Recorded before willDisplayCell, so the delegate can already find the cell by its path and
      // has the last word on its looks.
      visible_[{s, r}] = cell;
      if (d) d->willDisplayCell(*this, *cell, {s, r});
    }
}

// Leaves visible_ alone: callers must erase the entry themselves. A cell without an identifier
// isn't queued.
void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  if (!cell->reuseIdentifier().empty()) reuse_[cell->reuseIdentifier()].push_back(cell);
}

// Takes the most recently queued cell. prepareForReuse runs here only, so newly made cells don't
// get it.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto it = reuse_.find(identifier);
  if (it == reuse_.end() || it->second.empty()) return nullptr;
  auto cell = it->second.back();
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

// An empty maker unregisters the identifier.
void TableView::registerCellForReuseIdentifier(CellMaker maker, const std::string& identifier) {
  if (maker)
    makers_[identifier] = std::move(maker);
  else
    makers_.erase(identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                            IndexPath) {
  if (auto queued = dequeueReusableCellWithIdentifier(identifier)) return queued;
  auto maker = makers_.find(identifier);
  // The maker must give the cell this identifier, or recycle won't queue it where the next dequeue
  // looks.
  return maker == makers_.end() ? nullptr : maker->second(identifier);
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath indexPath) const {
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

// The map's order makes this top to bottom: by section, then by row.
std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> cells;
  for (auto& [path, cell] : visible_) cells.push_back(cell);
  return cells;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
  for (auto& [path, shown] : visible_)
    if (shown.get() == &cell) return path;
  return std::nullopt;
}

Rect TableView::rectForRowAtIndexPath(IndexPath p) const {
  if (p.section < 0 || p.section >= numberOfSections() || p.row < 0 || p.row >= rows_[p.section]) return {};
  return rowRects_[p.section][p.row];
}

// Moves as little as needed: a row already in view leaves the offset alone. In a 200-point table
// at offset 0, a row from 264 to 308 scrolls to 108.
void TableView::scrollToRowAtIndexPath(IndexPath indexPath, bool animated) {
  Rect r = rectForRowAtIndexPath(indexPath);
  Point offset = contentOffset();
  if (r.y() < offset.y)
    offset.y = r.y();
  else if (r.maxY() > offset.y + bounds().height())
    offset.y = r.maxY() - bounds().height();
  // The inner max keeps the upper bound at 0 or more, as std::clamp needs when the content is
  // shorter than the table.
  offset.y = std::clamp(offset.y, 0.0, std::max(0.0, maximumOffset().y));
  setContentOffset(offset, animated);
}

// Off-screen rows need no cell here, because layoutRows applies selected_ when they appear. The
// delegate isn't told; selectRowFromUser does that.
void TableView::selectRowAtIndexPath(IndexPath indexPath, bool) {
  if (selected_)
    if (auto old = cellForRowAtIndexPath(*selected_)) old->setSelected(false);
  selected_ = indexPath;
  if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(true);
}

void TableView::deselectRowAtIndexPath(IndexPath indexPath, bool) {
  if (selected_ != indexPath) return;
  if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false);
  selected_.reset();
}

// The paths are unused, so the data source must already hold the changed rows when any of these
// three is called.
void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>&, bool) { reloadData(); }
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>&, bool) { reloadData(); }
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>&, bool) { reloadData(); }

void TableView::setEditing(bool editing, bool) {
  editing_ = editing;
  setNeedsLayout();
}

void TableView::selectRowFromUser(IndexPath indexPath) {
  if (!allowsSelection || rectForRowAtIndexPath(indexPath).height() <= 0) return;
  // Delegate code may drop the last other reference to the table; this one keeps it alive to the
  // end. It requires the table to be owned by a shared_ptr.
  auto keep = shared_from_this();
  // Scrolling comes first so that the row's cell is in place when the selection marks it.
  scrollToRowAtIndexPath(indexPath);
  selectRowAtIndexPath(indexPath);
  if (auto d = tableDelegate()) d->didSelectRowAtIndexPath(*this, indexPath);
}

// Without a delegate, the data source's consent is enough. The table removes nothing itself: the
// data source must change its rows and then have the table reload.
bool TableView::deleteRowFromUser(IndexPath indexPath) {
  auto source = dataSource.lock();
  if (!source || !source->canEditRowAtIndexPath(*this, indexPath)) return false;
  auto d = tableDelegate();
  if (d && d->editingStyleForRowAtIndexPath(*this, indexPath) != TableViewCellEditingStyle::Delete)
    return false;
  source->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, indexPath);
  return true;
}

void TableView::describeProperties(nlohmann::ordered_json& out) const {
  ScrollView::describeProperties(out);
  auto& counts = out["rows"] = nlohmann::ordered_json::array();
  // Filled before further keys are added: ordered_json stores its members in a vector, so a later
  // insertion could invalidate the counts reference.
  for (long n : rows_) counts.push_back(n);
  if (selected_) out["selectedRow"] = {selected_->section, selected_->row};
  if (editing_) out["editing"] = true;
  if (separatorInset != EdgeInsets{0, 15, 0, 0})
    out["separatorInset"] = {separatorInset.top, separatorInset.left, separatorInset.bottom,
                             separatorInset.right};
}

}  // namespace zorbe::platform
