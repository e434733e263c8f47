#pragma once

#include <memory>

#include "platform/ui/CollectionView.h"

namespace zorbe {

// The grid of the mission centre and the mission list: three tiles a line, each 11/9 as high as
// wide, 15 points from the sides.
class MissionCollectionView : public platform::CollectionView {
 public:
  MissionCollectionView(platform::Rect frame, double screenWidth)
      : CollectionView(frame, flowLayoutFor(screenWidth)) {}
  std::string typeName() const override { return "MissionCollectionView"; }

  static platform::CollectionViewFlowLayout flowLayoutFor(double screenWidth) {
    platform::CollectionViewFlowLayout layout;
    layout.itemSize = {(screenWidth - 30 - 20) / 3, (screenWidth - 30 - 20) * 1.2222222222222223 / 3};
    layout.sectionInset = {10, 15, 20, 15};
    layout.minimumLineSpacing = 20;
    layout.minimumInteritemSpacing = 0;
    return layout;
  }
};

}  // namespace zorbe
