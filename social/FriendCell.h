#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "social/ReturnUsers.h"

namespace zorbe {

// One row of the friend list: avatar, name and a bottom line.
class FriendCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "daikanCell";
  FriendCell();
  std::string typeName() const override { return "FriendCell"; }
  // A free cell of the friend rows from the table, else a new one.
  static std::shared_ptr<FriendCell> cellWithTableView(platform::TableView& table);
  void setDatalist(const DataList& user);

  std::shared_ptr<platform::ImageView> iconImageView;
  std::shared_ptr<platform::Label> nameLabe;
  std::shared_ptr<platform::View> seperateLine;
};

}  // namespace zorbe
