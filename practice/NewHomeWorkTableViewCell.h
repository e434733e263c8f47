#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace zorbe {

// A row of a subject list: icon, title, subtitle, state picture, time (or count) and a trailing
// picture. Made as its layout file "NewHomeWorkTableViewCell" lays it out (fromLayout), which gives
// it the layout's default icon and, once loaded, its selected background; made plainly it is a
// plain table cell.
class NewHomeWorkTableViewCell : public platform::TableViewCell {
 public:
  // The layout file's name, which is also how a table registers the layout for a reuse identifier.
  static constexpr const char* kLayoutName = "NewHomeWorkTableViewCell";
  // The icon the layout file gives its subject image view.
  static constexpr const char* kDefaultIcon = "xk_default@2x.png";
  // The colour of the selected background the layout's cell gets: (255, 251, 234)/255.
  static platform::Color selectedBackgroundColor() { return platform::Color::rgb255(255, 251, 234); }

  explicit NewHomeWorkTableViewCell(std::string reuseIdentifier = {});
  std::string typeName() const override { return "NewHomeWorkTableViewCell"; }

  // A cell as the layout file makes it: its views placed, the default icon set, awakeFromNib run.
  static std::shared_ptr<NewHomeWorkTableViewCell> fromLayout(const std::string& reuseIdentifier);
  // Run once the layout has made the cell: the selected background of the cell's bounds.
  void awakeFromNib();

  std::weak_ptr<platform::ImageView> subectIV;
  std::weak_ptr<platform::Label> tittleLabel;
  std::weak_ptr<platform::Label> SubTittleLabel;
  std::weak_ptr<platform::ImageView> StateIv;
  std::weak_ptr<platform::Label> timeLabel;
  std::weak_ptr<platform::ImageView> outimage;
};

}  // namespace zorbe
