#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"

namespace zorbe::platform {
class Button;
}

namespace zorbe {

// The bar of buttons over a report pager (months on the report tab, subjects in the subject
// report): buttons tagged 100 + index with an orange underline under the selected one. A tap moves
// the underline in 0.25 s and then the pager to the button's page; a swipe of the pager that comes
// to rest selects its page's button. The selected button is kept in view at both edges.
class ReportTabStrip : public platform::ScrollView {
 public:
  using ScrollView::ScrollView;

  struct Style {
    double startX, extraWidth, underlineX, underlineY, underlineHeight;
    platform::Font measureFont, titleFont;
  };
  // Removes every subview and builds one button per title; button 0 selected.
  void buildButtons(const std::vector<std::string>& titles, const Style& style);

  void selectNameButton(platform::Button& button);
  // The pager's swipe came to rest on `page`.
  void pagerDidEndSwipe(long page);
  void setButtonUnSelect();
  void setButtonSelect();
  // Keeps the button of `tag` in view: far right, its left edge 18 points in; left of the edge, at it.
  void keepInView(long tag);
  std::shared_ptr<platform::Button> buttonWithTag(long tag) const;

  long userSelectedChannelID = 100;
  long scrollViewSelectedChannelID = 100;
  std::shared_ptr<platform::View> shadowImageView;
  std::vector<double> buttonOriginXArray, buttonWithArray;
  std::weak_ptr<platform::ScrollView> pager;

 protected:
  Style style_{};
};

}  // namespace zorbe
