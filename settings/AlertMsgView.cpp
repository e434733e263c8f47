/*
 * Builds a dimmed, full-screen panel with a card in one of two forms, chosen once in the
 * constructor from the reply's "IsCheck" text. The lesson form sets the flag that lets the main
 * button reach the delegate; in the failure form the same button just closes the panel. Both
 * buttons end in cancelBtnClick, which takes the panel off its parent view. Replies with absent or
 * null members are accepted, since the member texts then come out empty.
 */
#include "settings/AlertMsgView.h"

#include "app/ApplicationFont.h"
#include "app/Util.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"
#include "platform/time/Time.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Picture.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

namespace {

constexpr Size kPictureFallback{280, 240};  // when the picture "layer_bg" is not in the bundle

// Converts the server's time value to a fixed-width text; dateText and timeText cut it by
// position, so a change of this pattern must be matched there.
std::string serverTimeText(const ordered_json& content, const char* key) {
  return time::format(Util::ConvertServerTimeIntervalToNSDate(text::valueText(content, key)),
                      "yyyy-MM-dd HH:mm:ss");
}

// Gives an empty text when the content is not an object or the member is absent or null, so the
// constructor can take an empty object.
std::string memberText(const ordered_json& content, const char* key) {
  return content.is_object() && content.contains(key) && !content[key].is_null()
             ? text::valueText(content[key])
             : std::string();
}

}  // namespace

// The first 10 characters are the date: "2024-03-08 18:30:00" gives "2024-03-08".
std::string AlertMsgView::dateText(const ordered_json& content) {
  return text::substringToIndex(serverTimeText(content, "StartTime"), 10);
}

std::string AlertMsgView::timeText(const ordered_json& content) {
  const auto clock = [&](const char* key) {
    // Skips the 10 characters of the date and the space, then takes five: "2024-03-08 18:30:00"
    // gives "18:30". With an end at 20:00 the row reads "18:30~20:00".
    return text::substringWithRange(serverTimeText(content, key), 11, 5);
  };
  return clock("StartTime") + "~" + clock("EndTime");
}

AlertMsgView::AlertMsgView(const ordered_json& content, std::string code)
    : View(Screen::mainScreen().bounds()), code_(std::move(code)) {
  const Rect screen = Screen::mainScreen().bounds();
  setBackgroundColor(Color::rgb255(10, 10, 10, 0.7));
  Picture picture = Picture::named("layer_bg");
  const Size size = picture.size().width > 0 ? picture.size() : kPictureFallback;
  auto card = std::make_shared<ImageView>(Rect{0, 0, size.width, size.height});
  card->setImage(picture);
  // Sits 44 above the middle to leave room for the button below. With the fallback size on a
  // screen 568 high, the card runs from y 120 to 360.
  card->setCenter({screen.width() / 2, screen.height() / 2 - 44});
  card->setUserInteractionEnabled(true);
  addSubview(card);

  const std::string isCheck = memberText(content, "IsCheck");
  log::info("IsCheck = {}", isCheck);
  auto button = std::make_shared<Button>();
  button->titleLabel()->font = applicationFont(18);
  const Rect cardFrame = card->frame();
  // Only the exact text "1" selects the lesson form; a missing "IsCheck" falls through to the
  // failure form.
  if (isCheck == "1") {
    needCallDelegate_ = true;
    auto close = std::make_shared<Button>(Rect{size.width - 44, 0, 44, 44});
    close->setImage(Picture::named("close_sk"));
    close->addTarget(
        [this](Control&) {
          // Closing removes the panel from its parent, which may drop the last owner while the
          // handler still runs; this reference keeps the object alive until the handler returns.
          // The raw capture of this avoids a cycle, as the panel owns its buttons.
          auto keep = shared_from_this();
          cancelBtnClick();
        },
        ControlEventTouchUpInside);
    card->addSubview(close);
    const std::pair<const char*, std::string> rows[] = {{"科目", memberText(content, "SubjecyName")},
                                                        {"日期", dateText(content)},
                                                        {"时间", timeText(content)},
                                                        {"教师", memberText(content, "TeacherName")}};
    // Rows start at y 44, just below the close button, and step by 40: 44, 84, 124 and 164. The
    // last separator is at 200, inside the fallback height of 240.
    double y = 44;
    for (const auto& [title, value] : rows) {
      auto name = std::make_shared<Label>(Rect{24, y, 40, 36});
      name->font = applicationFont(18);
      name->text = title;
      card->addSubview(name);
      auto shown = std::make_shared<Label>(Rect{84, y, size.width - 100, 36});
      shown->font = applicationFont(18);
      shown->textColor = Color::rgb255(128, 128, 128);
      shown->text = value;
      card->addSubview(shown);
      auto line = std::make_shared<View>(Rect{24, y + 36, size.width - 48, 0.5});
      line->setBackgroundColor(Color::rgb255(220, 220, 220));
      card->addSubview(line);
      y += 40;
    }
    button->setTitle("确认上课");
    button->setBackgroundImage(Picture::named("btn_yellow_n"));
    button->setBackgroundImage(Picture::named("btn_yellow_h"), ControlStateHighlighted);
    button->setFrame(Rect{screen.width() / 2 - 100, cardFrame.maxY() + 10, 200, 44});
  } else {
    auto title = std::make_shared<Label>(Rect{0, 40, size.width, 30});
    title->font = applicationFont(24);
    title->textColor = Color::rgb255(229, 0, 23);
    title->textAlignment = TextAlignment::Center;
    title->text = "信息验证失败!";
    card->addSubview(title);
    auto message = std::make_shared<Label>(Rect{24, 80, size.width - 48, size.height - 100});
    // Zero means no limit on lines, so a long message wraps within the card.
    message->numberOfLines = 0;
    message->textColor = Color{0.35, 0.35, 0.35, 1};
    message->text = memberText(content, "Msg");
    card->addSubview(message);
    button->setTitle("确定");
    button->setBackgroundImage(Picture::named("btn_blue_n"));
    button->setBackgroundImage(Picture::named("btn_blue_h"), ControlStateHighlighted);
    button->setFrame(Rect{screen.width() / 2 - 100, cardFrame.maxY() + 44, 200, 44});
  }
  button->addTarget(
      [this](Control&) {
        auto keep = shared_from_this();
        sureBtnClick();
      },
      ControlEventTouchUpInside);
  // Added to the panel and not to the card, because its frame lies below the card's lower edge and
  // is given in the panel's coordinates.
  addSubview(button);
}

// Tells the delegate before closing, so the panel and its code are still there during the call. A
// delegate that has gone is skipped and the panel closes all the same.
void AlertMsgView::sureBtnClick() {
  log::info("点击了确定按钮");
  if (needCallDelegate_)
    if (auto d = delegate.lock()) d->alerMsgViewSureBtnDidClick(*this);
  cancelBtnClick();
}

// The close button comes straight here, so leaving the panel that way confirms nothing.
void AlertMsgView::cancelBtnClick() { removeFromSuperview(); }

}  // namespace zorbe
