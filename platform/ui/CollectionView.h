#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

namespace zorbe::platform {

// One item of a collection view. Its background view fills it behind everything else; while the
// item is selected its selected background view lies over the background (both filling the cell).
class CollectionViewCell : public View {
 public:
  explicit CollectionViewCell(std::string reuseIdentifier = {});
  std::string typeName() const override { return "CollectionViewCell"; }

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  std::shared_ptr<View> backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> view);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  virtual void prepareForReuse() {}

 protected:
  void layoutSubviews() override;
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  friend class CollectionView;
  void placeBackgrounds();
  std::string reuseIdentifier_;
  std::shared_ptr<View> backgroundView_, selectedBackgroundView_;
  bool selected_ = false;
};

using CollectionViewCellPtr = std::shared_ptr<CollectionViewCell>;
class CollectionView;

// The metrics of a vertical flow layout: items are placed in lines from the left section inset; the
// room left in a line of several items is shared out evenly between them (at least the minimum
// inter-item spacing), a line of one item is centred; lines are at least the minimum line spacing
// apart, each as high as its highest item.
struct CollectionViewFlowLayout {
  Size itemSize{50, 50};
  EdgeInsets sectionInset;
  double minimumLineSpacing = 10;
  double minimumInteritemSpacing = 10;
};

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual long numberOfSectionsInCollectionView(CollectionView&) { return 1; }
  virtual long numberOfItemsInSection(CollectionView&, long section) = 0;
  virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&,
                                                                     IndexPath indexPath) = 0;
};

// Optional answers are "not implemented" when empty: the layout's own values apply.
class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, IndexPath) { return std::nullopt; }
  virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, long) { return std::nullopt; }
  virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, long) {
    return std::nullopt;
  }
  virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&, long) {
    return std::nullopt;
  }
  virtual bool shouldSelectItemAtIndexPath(CollectionView&, IndexPath) { return true; }
  virtual void didSelectItemAtIndexPath(CollectionView&, IndexPath) {}
  virtual void didDeselectItemAtIndexPath(CollectionView&, IndexPath) {}
};

// A scrolling grid of items in sections, laid out by a vertical flow layout. Cells are made from the
// class registered for their reuse identifier, asked for as items come into view, and go back to
// the reuse queue of their identifier when they leave it.
class CollectionView : public ScrollView {
 public:
  using CellMaker = std::function<std::shared_ptr<CollectionViewCell>(const std::string& reuseIdentifier)>;

  CollectionView(Rect frame, CollectionViewFlowLayout layout);
  std::string typeName() const override { return "CollectionView"; }

  CollectionViewFlowLayout layout;
  std::weak_ptr<CollectionViewDataSource> dataSource;
  void setDelegate(const std::shared_ptr<CollectionViewDelegate>& d);
  std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { return collectionDelegate_.lock(); }
  bool allowsSelection = true;

  // The class of the cells of a reuse identifier.
  void registerClass(CellMaker maker, const std::string& reuseIdentifier);
  template <typename Cell>
  void registerClass(const std::string& reuseIdentifier) {
    registerClass([](const std::string& identifier) { return std::make_shared<Cell>(identifier); },
                  reuseIdentifier);
  }
  // A cell from the reuse queue of the identifier, else a new one of its registered class (null when
  // no class is registered under it).
  std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                             IndexPath indexPath);

  void reloadData();
  long numberOfSections() const { return static_cast<long>(itemRects_.size()); }
  long numberOfItemsInSection(long section) const;
  // The item's frame in the grid's content (empty for an item the grid does not have).
  Rect frameForItemAtIndexPath(IndexPath indexPath) const;
  // The cell shown for the item (null when it is not in view).
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(IndexPath indexPath) const;
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
  void scrollToItemAtIndexPath(IndexPath indexPath);

  std::vector<IndexPath> indexPathsForSelectedItems() const;
  void selectItemAtIndexPath(IndexPath indexPath, bool animated = false);
  void deselectItemAtIndexPath(IndexPath indexPath, bool animated = false);
  // A person's tap on an item: scrolled into view, selected (the earlier one deselected) and told
  // to the delegate, unless the delegate refuses it.
  void selectItemFromUser(IndexPath indexPath);

 protected:
  void layoutSubviews() override;
  void didChangeOffset() override { layoutItems(); }
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  void computeGeometry();
  void layoutItems();
  void recycle(const std::shared_ptr<CollectionViewCell>& cell);

  std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
  std::map<std::string, CellMaker> classes_;
  std::vector<std::vector<Rect>> itemRects_;
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
  std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> reuse_;
  std::optional<IndexPath> selected_;
  bool loaded_ = false;
};

using CollectionViewPtr = std::shared_ptr<CollectionView>;

}  // namespace zorbe::platform
