/*
 * Lays out items in lines and keeps cells just for those in view. reloadData turns the data
 * source's counts and the delegate's sizes into item rectangles; layoutItems then compares these
 * with the visible bounds, on layout and on scrolling, recycling cells that left and asking the
 * data source for those that came in. Frame, count and selection queries read the stored
 * rectangles, so they answer for the last reload and not for the data source's present state.
 * Selection is kept as an index path, apart from the cells, so it outlives a cell's recycling.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace zorbe::platform {

CollectionViewCell::CollectionViewCell(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)) {}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
  // The old view is taken out only if it still belongs to this cell; it may have been given to
  // another parent since.
  if (backgroundView_ && backgroundView_->superview() == this) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  placeBackgrounds();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this)
    selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  placeBackgrounds();
}

void CollectionViewCell::setSelected(bool selected) {
  selected_ = selected;
  placeBackgrounds();
}

// Restores the order at the back of the cell: background at index 0, selected background at index
// 1 while selected, or at 0 when there is no background. A view already in the cell is removed
// first, so that inserting it moves it to the right index.
void CollectionViewCell::placeBackgrounds() {
  std::size_t index = 0;
  if (backgroundView_) {
    backgroundView_->setFrame({0, 0, bounds().width(), bounds().height()});
    if (backgroundView_->superview() == this) backgroundView_->removeFromSuperview();
    insertSubview(backgroundView_, index++);
  }
  if (!selectedBackgroundView_) return;
  if (selected_) {
    selectedBackgroundView_->setFrame({0, 0, bounds().width(), bounds().height()});
    if (selectedBackgroundView_->superview() == this) selectedBackgroundView_->removeFromSuperview();
    insertSubview(selectedBackgroundView_, index);
  } else if (selectedBackgroundView_->superview() == this) {
    selectedBackgroundView_->removeFromSuperview();
  }
}

// Only the frames follow the cell's size here. The selected background is resized even while it is
// out of the cell.
void CollectionViewCell::layoutSubviews() {
  Rect filled{0, 0, bounds().width(), bounds().height()};
  if (backgroundView_) backgroundView_->setFrame(filled);
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(filled);
}

void CollectionViewCell::describeProperties(nlohmann::ordered_json& out) const {
  if (!reuseIdentifier_.empty()) out["reuseIdentifier"] = reuseIdentifier_;
  if (selected_) out["selected"] = true;
}

CollectionView::CollectionView(Rect frame, CollectionViewFlowLayout flowLayout)
    : ScrollView(frame), layout(flowLayout) {}

// The delegate is stored twice: typed for the item callbacks, and in the scroll view's own field
// for the scrolling ones. Setting that field alone would leave the item callbacks with the earlier
// delegate.
void CollectionView::setDelegate(const std::shared_ptr<CollectionViewDelegate>& d) {
  collectionDelegate_ = d;
  delegate = d;
}

void CollectionView::registerClass(CellMaker maker, const std::string& reuseIdentifier) {
  classes_[reuseIdentifier] = std::move(maker);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, IndexPath) {
  // The cell recycled last is handed out first. prepareForReuse runs on this path only; a newly
  // made cell does not get it.
  if (auto it = reuse_.find(identifier); it != reuse_.end() && !it->second.empty()) {
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto maker = classes_.find(identifier);
  return maker == classes_.end() ? nullptr : maker->second(identifier);
}

long CollectionView::numberOfItemsInSection(long section) const {
  return section >= 0 && section < numberOfSections() ? static_cast<long>(itemRects_[section].size()) : 0;
}

// An unknown item gives an empty rectangle, and callers here test for width <= 0 to recognise one.
Rect CollectionView::frameForItemAtIndexPath(IndexPath indexPath) const {
  if (indexPath.row < 0 || indexPath.row >= numberOfItemsInSection(indexPath.section)) return {};
  return itemRects_[indexPath.section][indexPath.row];
}

// Rebuilds itemRects_, with y running on through the sections so that they share one content
// height. Without a data source there are no sections and the height is 0.
void CollectionView::computeGeometry() {
  itemRects_.clear();
  auto source = dataSource.lock();
  auto d = collectionDelegate();
  const double width = bounds().width();
  double y = 0;
  long sections = source ? source->numberOfSectionsInCollectionView(*this) : 0;
  for (long s = 0; s < sections; ++s) {
    EdgeInsets inset = layout.sectionInset;
    double lineSpacing = layout.minimumLineSpacing, itemSpacing = layout.minimumInteritemSpacing;
    if (d) {
      inset = d->insetForSectionAtIndex(*this, s).value_or(inset);
      lineSpacing = d->minimumLineSpacingForSectionAtIndex(*this, s).value_or(lineSpacing);
      itemSpacing = d->minimumInteritemSpacingForSectionAtIndex(*this, s).value_or(itemSpacing);
    }
    long count = std::max(0L, source->numberOfItemsInSection(*this, s));
    // Sizes are collected before any item is placed, as a line's break, gap and height depend on
    // the items that follow its first.
    std::vector<Size> sizes;
    for (long i = 0; i < count; ++i)
      sizes.push_back(d ? d->sizeForItemAtIndexPath(*this, {s, i}).value_or(layout.itemSize)
                        : layout.itemSize);
    std::vector<Rect> rects(count);
    const double room = width - inset.left - inset.right;
    y += inset.top;
    long first = 0;
    bool firstLine = true;
    while (first < count) {
      // As many items as fit the line (always at least one).
      long last = first + 1;
      double used = sizes[first].width;
      // The tolerance keeps a rounding error from breaking a line that fits exactly.
      while (last < count && used + itemSpacing + sizes[last].width <= room + 1e-9) {
        used += itemSpacing + sizes[last].width;
        ++last;
      }
      // Line spacing goes between the lines of a section, not above its first one, where the top
      // inset already applies.
      if (!firstLine) y += lineSpacing;
      firstLine = false;
      double lineHeight = 0;
      for (long i = first; i < last; ++i) lineHeight = std::max(lineHeight, sizes[i].height);
      long n = last - first;
      double widths = 0;
      for (long i = first; i < last; ++i) widths += sizes[i].width;
      // With a room of 320 and a spacing of 10, three items 100 wide use exactly 320, and the gap
      // is (320 - 300) / 2 = 10. A fourth item stands alone on the next line, 110 from the left
      // inset.
      double gap = n > 1 ? (room - widths) / static_cast<double>(n - 1) : 0;
      double x = n > 1 ? inset.left : inset.left + (room - widths) / 2;
      for (long i = first; i < last; ++i) {
        // Items of a line are centred on the line's height.
        rects[i] = Rect{x, y + (lineHeight - sizes[i].height) / 2, sizes[i].width, sizes[i].height};
        x += sizes[i].width + gap;
      }
      y += lineHeight;
      first = last;
    }
    y += inset.bottom;
    itemRects_.push_back(std::move(rects));
  }
  setContentSize({width, y});
}

void CollectionView::reloadData() {
  loaded_ = true;
  // Cells go to the reuse queues before the layout below, so the data source can dequeue them for
  // the new items.
  for (auto& [path, cell] : visible_) recycle(cell);
  visible_.clear();
  computeGeometry();
  // The selection stays if its index path still has an item, whatever item that now is.
  if (selected_ && frameForItemAtIndexPath(*selected_).width() <= 0) selected_.reset();
  layoutItems();
}

void CollectionView::layoutSubviews() {
  if (!loaded_)
    reloadData();
  else
    layoutItems();
}

// Works in two passes: cells out of view are recycled first, so the second pass can fill new items
// from the reuse queues.
void CollectionView::layoutItems() {
  if (!loaded_) return;
  auto source = dataSource.lock();
  Rect shown = bounds();
  // Only the vertical position counts, and touching an edge is outside: with 100 to 500 shown, an
  // item ending at 100 gets no cell.
  auto outside = [&](Rect r) { return r.maxY() <= shown.y() || r.y() >= shown.maxY(); };
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (outside(frameForItemAtIndexPath(it->first))) {
      recycle(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  if (!source) return;
  for (long s = 0; s < numberOfSections(); ++s)
    for (long i = 0; i < numberOfItemsInSection(s); ++i) {
      Rect rect = itemRects_[s][i];
      if (outside(rect) || visible_.count({s, i})) continue;
      auto cell = source->cellForItemAtIndexPath(*this, {s, i});
      // An item whose cell is null is not recorded as visible, so the data source is asked again
      // at the next layout.
      if (!cell) continue;
      cell->setFrame(rect);
      // A recycled cell was deselected, so its state is set again from the index path; with no
      // selection the comparison is false.
      cell->setSelected(selected_ == IndexPath{s, i});
      cell->setNeedsLayout();
      addSubview(cell);
      visible_[{s, i}] = cell;
    }
}

// Takes the cell off the grid and queues it by its identifier; a cell without one is not kept for
// reuse. The caller must drop the entry in visible_ itself.
void CollectionView::recycle(const std::shared_ptr<CollectionViewCell>& cell) {
  cell->removeFromSuperview();
  cell->setSelected(false);
  if (!cell->reuseIdentifier().empty()) reuse_[cell->reuseIdentifier()].push_back(cell);
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(IndexPath indexPath) const {
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
  std::vector<std::shared_ptr<CollectionViewCell>> cells;
  for (const auto& [path, cell] : visible_) cells.push_back(cell);
  return cells;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
  for (const auto& [path, shown] : visible_)
    if (shown.get() == &cell) return path;
  return std::nullopt;
}

void CollectionView::scrollToItemAtIndexPath(IndexPath indexPath) {
  Rect r = frameForItemAtIndexPath(indexPath);
  Rect shown = bounds();
  if (r.width() <= 0 || (r.y() >= shown.y() && r.maxY() <= shown.maxY())) return;
  // Scrolls by the least amount: with 100 to 500 shown, an item from 480 to 560 gives 560 - 400 =
  // 160, which puts its lower edge at the bottom.
  double y = r.y() < shown.y() ? r.y() : r.maxY() - shown.height();
  Point max = maximumOffset();
  setContentOffset({contentOffset().x, std::clamp(y, -contentInset.top, max.y)});
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
  if (!selected_) return {};
  return {*selected_};
}

// Selecting from code neither asks nor tells the delegate. If the item has no cell now,
// layoutItems marks it when one is made.
void CollectionView::selectItemAtIndexPath(IndexPath indexPath, bool) {
  if (frameForItemAtIndexPath(indexPath).width() <= 0) return;
  if (selected_)
    if (auto cell = cellForItemAtIndexPath(*selected_)) cell->setSelected(false);
  selected_ = indexPath;
  if (auto cell = cellForItemAtIndexPath(indexPath)) cell->setSelected(true);
}

void CollectionView::deselectItemAtIndexPath(IndexPath indexPath, bool) {
  if (selected_ != indexPath) return;
  if (auto cell = cellForItemAtIndexPath(indexPath)) cell->setSelected(false);
  selected_.reset();
}

void CollectionView::selectItemFromUser(IndexPath indexPath) {
  if (!allowsSelection || frameForItemAtIndexPath(indexPath).width() <= 0) return;
  // Delegate callbacks may release the last outside reference to this view; this one keeps it
  // alive to the end.
  auto keep = shared_from_this();
  auto d = collectionDelegate();
  if (d && !d->shouldSelectItemAtIndexPath(*this, indexPath)) return;
  scrollToItemAtIndexPath(indexPath);
  if (selected_ && *selected_ != indexPath) {
    // A copy is needed, since deselecting resets selected_ before the delegate is told. Tapping
    // the item already selected skips this block but still reports didSelect.
    IndexPath earlier = *selected_;
    deselectItemAtIndexPath(earlier);
    if (d) d->didDeselectItemAtIndexPath(*this, earlier);
  }
  selectItemAtIndexPath(indexPath);
  if (d) d->didSelectItemAtIndexPath(*this, indexPath);
}

void CollectionView::describeProperties(nlohmann::ordered_json& out) const {
  ScrollView::describeProperties(out);
  auto& counts = out["items"] = nlohmann::ordered_json::array();
  for (const auto& section : itemRects_) counts.push_back(section.size());
  if (selected_) out["selectedItem"] = {selected_->section, selected_->row};
}

}  // namespace zorbe::platform
