#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "practice/MissionRecord.h"

namespace zorbe {

// A tile of the mission grids: one paper or one notice, with an icon for its kind and state, the
// subject (or the notice's title), a kind label, the paper's name (or the notice's text), a date
// and the question count.
class MissionCollectionViewCell : public platform::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "CollectionCell";
  explicit MissionCollectionViewCell(std::string reuseIdentifier = kReuseIdentifier);
  std::string typeName() const override { return "MissionCollectionViewCell"; }

  // Fills the texts from the record (every text cleared first) and lays the tile out.
  void updateUIWithModel(const MissionRecord& record);
  void updateFrame();

  std::shared_ptr<platform::ImageView> typeImageView;
  std::shared_ptr<platform::Label> subjectLabel, missionTypeLabel, pointsLabel, timeLabel, countLabel;

  std::string type, subjectName, missionType, points, time, count, imageName;
  platform::Color subjectLabelColor = platform::Color::black();

  // The longest `points` text shown, in UTF-16 units.
  static constexpr std::size_t kPointsLimit = 10;

 private:
  void setupPaperModelData(const Paper& paper);
  void setupMessageNoticeData(const MessageNotice& notice);
};

// The last tile of the mission centre, which opens new practice.
class AddMissionCollectionViewCell : public platform::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "AddMissionCollectionViewCell";
  explicit AddMissionCollectionViewCell(std::string reuseIdentifier = kReuseIdentifier);
  std::string typeName() const override { return "AddMissionCollectionViewCell"; }
};

}  // namespace zorbe
