/*
 * Checks the geometry, fonts, colours and pictures of three shared widgets: the navigation header,
 * the title button and the empty-list view. The header also depends on outside state, namely the
 * device's system version and the font choice in the shared Single, so its test sets both before
 * building one. Expected frames are written as x, y, width and height.
 */
#include <gtest/gtest.h>

#include "app/NavHeaderView.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "app/VBTitleButton.h"
#include "app/noDataView.h"
#include "platform/ui/Application.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using platform::Rect;

// The shared Single is reset before as well as after each test, so a font choice left by other
// tests cannot reach these widgets.
class SharedWidgetsTest : public test::UiTest {
 protected:
  SharedWidgetsTest() { Single::sharedSingle().resetForTesting(); }
  ~SharedWidgetsTest() override { Single::sharedSingle().resetForTesting(); }
  void chooseFont(const char* choice) {
    // Null means no settings object at all, which is a different case from a settings object whose
    // choice is empty.
    if (!choice) return Single::sharedSingle().setSystemConfig(nullptr);
    auto config = std::make_shared<SystemConfig>();
    config->setFontChoose(choice);
    Single::sharedSingle().setSystemConfig(config);
  }
};

TEST_F(SharedWidgetsTest, HeaderPositionsFollowTheSystemVersionAndFontChoice) {
  struct Case {
    const char* version;
    const char* fontChoose;  // null: no settings object
    double top;
    const char* font;
  };
  // The top offset is 0 on 6.1 and 20 from 7.0 on, with "7.1.2" covering a version of three parts.
  // Only the choice "1" gives Helvetica; a missing, empty or "0" choice keeps the default font.
  for (auto c : {Case{"6.1", nullptr, 0, "FZMiaoWuS-GB"}, Case{"7.0", "", 20, "FZMiaoWuS-GB"},
                 Case{"7.1.2", "0", 20, "FZMiaoWuS-GB"}, Case{"8.0", "1", 20, "Helvetica"}}) {
    platform::Device::currentDevice().systemVersion = c.version;
    chooseFont(c.fontChoose);
    NavHeaderView header;
    EXPECT_EQ(header.frame(), (Rect{0, 0, 320, 64})) << c.version;
    EXPECT_EQ(header.backIV->frame(), (Rect{0, 0, 320, 64}));
    EXPECT_EQ(header.backIV->pictureName(), "nav");
    EXPECT_EQ(header.titleLabel->frame(), (Rect{0, c.top, 320, 40})) << c.version;
    EXPECT_EQ(header.leftButton->frame(), (Rect{0, c.top, 48, 44}));
    // The right button ends at the edge of the header: 272 + 48 = 320.
    EXPECT_EQ(header.rightButon->frame(), (Rect{272, c.top, 48, 44}));
    EXPECT_EQ(header.titleLabel->text, "e卓禾");
    EXPECT_EQ(header.titleLabel->font, (platform::Font{c.font, 24, false})) << c.version;
    EXPECT_EQ(header.titleLabel->textColor, platform::Color::white());
  }
  // A header built with an explicit frame starts without the picture, title and buttons.
  NavHeaderView bare(Rect{0, 0, 10, 10});
  EXPECT_TRUE(bare.subviews().empty());
}

TEST_F(SharedWidgetsTest, TitleButtonPutsThePictureRightOfTheCaption) {
  VBTitleButton button(Rect{0, 0, 100, 44});
  button.setTitle("数学");
  button.setImage(platform::Picture::placeholder("arrow", {12, 8}));
  // The picture's area is the last 20 points of the 100, leaving 80 for the caption. The 12-point
  // picture is centred there at its own size, with 4 points free on either side.
  EXPECT_EQ(button.imageRectForContentRect(button.bounds()), (Rect{80, 0, 20, 44}));
  EXPECT_EQ(button.titleRectForContentRect(button.bounds()), (Rect{0, 0, 80, 44}));
  // The two rect methods only compute; the label takes its frame when layout runs.
  button.layoutIfNeeded();
  EXPECT_EQ(button.titleLabel()->frame(), (Rect{0, 0, 80, 44}));
  EXPECT_EQ(button.titleLabel()->textAlignment, platform::TextAlignment::Right);
  EXPECT_EQ(button.titleLabel()->font.name, "FZMiaoWuS-GB");
  EXPECT_EQ(button.titleLabel()->font.size, 20);
  EXPECT_EQ(button.imageView()->contentMode, platform::ContentMode::Center);
  EXPECT_FALSE(button.adjustsImageWhenHighlighted);
  EXPECT_EQ(button.currentTitleColor(), platform::Color::white());
}

TEST_F(SharedWidgetsTest, EmptyViewCentresPictureAndText) {
  noDataView empty(Rect{0, 64, 320, 400});
  // The lines below index both subviews and cast the second without a check, so the count and the
  // order, picture first and label second, matter.
  ASSERT_EQ(empty.subviews().size(), 2u);
  auto picture = empty.subviews()[0];
  auto label = std::static_pointer_cast<platform::Label>(empty.subviews()[1]);
  EXPECT_EQ(picture->pictureName(), "empty.png");
  // Across, (320 - 100) / 2 = 110. Frames are relative to the view itself, so its own offset of 64
  // plays no part.
  EXPECT_EQ(picture->frame(), (Rect{110, 110, 100, 100}));  // the bundle's picture is 100 x 100
  EXPECT_EQ(label->text, "暂无数据");
  // The text is 4 x 16 = 64 wide, so x is (320 - 64) / 2 = 128. The picture ends at 210 and the
  // label starts 20 below it.
  EXPECT_EQ(label->frame(), (Rect{128, 230, 64, 20}));  // four wide characters at 16
  EXPECT_EQ(label->textColor, platform::Color::rgb255(153, 153, 153));
  EXPECT_EQ(empty.backgroundColor(), platform::Color::rgb255(238, 238, 238));
}

}  // namespace
}  // namespace zorbe
