/*
 * Builds the message list, draws its rows and opens the chat behind a row. The cell method puts a
 * new row view into a table cell, and each drawing counts the unread messages in the store again.
 * A tap on a chat goes through openChat, which finds the thread's root and the partner, marks
 * messages read and then pushes the chat screen. The class keeps no state; the rows come from the
 * caller.
 */
#include "social/MsgListRow.h"

#include "app/PictureAddress.h"
#include "content/CurrentUser.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageDownloadCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "social/ChatViewController.h"

namespace zorbe {

using namespace platform;

namespace {

// Characters `from` to `to` (1-based, inclusive) of the text, counted in UTF-16 units.
std::string units(const std::string& value, std::size_t from, std::size_t to) {
  // Turns 1-based positions into a start and a length: 12 to 16 becomes start 11, length 5, which
  // cuts "09:30" out of "2024-03-05 09:30:00".
  return text::substringWithRange(value, from - 1, to - from + 1);
}

constexpr const char* kCellID = "MsgListCell";

}  // namespace

MsgListRow::ListViews MsgListRow::addList(View& root, const std::shared_ptr<TableViewDataSource>& source,
                                          const std::shared_ptr<TableViewDelegate>& delegate,
                                          std::function<void()> back) {
  root.setBackgroundColor(Color::white());
  const Rect screen = Screen::mainScreen().bounds();
  ListViews views;
  views.header = std::make_shared<NavHeaderView>();
  auto& title = *views.header->titleLabel;
  title.text = "我的消息";
  title.adjustsFontSizeToFitWidth = true;
  // The factor is relative to the font size, so the title shrinks to 8 points at the least; a
  // 20-point font gives 0.4.
  title.minimumScaleFactor = 8 / title.font.size;
  views.header->leftButton->setBackgroundImage(Picture::named("back_n"));
  views.header->leftButton->addTarget([back = std::move(back)](Control&) { back(); },
                                      ControlEventTouchUpInside);

  // Starts 64 points down and takes the rest of the screen: at a height of 568 the table is 504
  // high.
  views.table = std::make_shared<TableView>(Rect{0, 64, screen.width(), screen.height() - 64});
  views.table->setBackgroundColor(Color::white());
  views.table->separatorNone = true;
  views.table->setTableHeaderView(std::make_shared<View>(Rect{0, 0, screen.width(), 10}));
  views.table->dataSource = source;
  views.table->setDelegate(delegate);
  root.addSubview(views.table);
  root.addSubview(views.header);
  return views;
}

std::shared_ptr<TableViewCell> MsgListRow::cell(TableView& table, const MsgModel& row,
                                                const std::string& userID) {
  auto cell = table.dequeueReusableCellWithIdentifier(kCellID);
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellID);
  cell->selectionStyle = TableViewCellSelectionStyle::None;
  // A reused cell still holds the view of an earlier row, which would show under the new one. The
  // list is copied first because removing a view changes the cell's own list.
  const auto previous = cell->contentView()->subviews();
  for (const auto& subview : previous) subview->removeFromSuperview();
  cell->contentView()->addSubview(view(row, userID));
  return cell;
}

std::string MsgListRow::dateText(const std::string& createTime, time::Date now) {
  // Hours and minutes end at character 16, so a shorter text cannot be cut. The empty time of a
  // message with an unreadable date comes back empty.
  if (text::length(createTime) < 16) return createTime;
  const std::string day = units(createTime, 1, 10);
  // With now at 2024-03-05 10:00, "2024-03-05 09:30:00" gives "09:30", a time on 2024-03-04 gives
  // "昨天", and "2024-02-28 08:00:00" gives "02-28".
  if (day == time::format(now, "yyyy-MM-dd")) return units(createTime, 12, 16);
  if (day == time::format(now - std::chrono::hours(24), "yyyy-MM-dd")) return "昨天";
  return units(createTime, 6, 10);
}

// A ParentID of "0" marks a root. Message 57 with parent "0" gives 57, and its reply 60 with
// parent 57 gives 57 too.
std::string MsgListRow::rootID(const MsgModel& row) { return row.ParentID == "0" ? row.MsgID : row.ParentID; }

std::string MsgListRow::otherParty(const MsgModel& row, const std::string& userID) {
  // For user 7, a message from 12 to 7 and one from 7 to 12 both give 12.
  return text::integerValue(row.ToUser) == text::integerValue(userID) ? row.FromUser : row.ToUser;
}

std::shared_ptr<View> MsgListRow::view(const MsgModel& row, const std::string& userID) {
  const double width = Screen::mainScreen().bounds().width();
  auto view = std::make_shared<View>(Rect{0, 0, width, kHeight});
  view->setBackgroundColor(Color::clear());
  auto picture = std::make_shared<ImageView>(Rect{8, 7.5, 45, 45});
  auto title = std::make_shared<Label>(Rect{63, 5, 200, 30});
  title->font = Font::boldSystem(17);
  title->textColor = Color::black();
  title->numberOfLines = 1;
  // Only a chat shows the other person's picture and name; the other kinds have a fixed picture
  // and title. An unknown kind leaves both blank, but the row keeps its date and text.
  switch (text::intValue(row.MsgType)) {
    case 0:
      picture->setImage(Picture::named("notice.png"));
      title->text = "e卓禾公告";
      break;
    case 1:
      picture->layer.cornerRadius = 3;
      platform::ImageDownloadCache::shared().setImage(picture, pictureAddress(row.otherPic).value_or(""),
                                                      Picture::named("picture_unknown.png"));
      title->text = row.otherName;
      break;
    case 2:
      picture->setImage(Picture::named("feedback.png"));
      title->text = "反馈";
      break;
    case 8:
      picture->setImage(Picture::named("homework.png"));
      title->text = "好友请求";
      break;
    default:
      break;
  }
  view->addSubview(picture);
  view->addSubview(title);

  auto date = std::make_shared<Label>(Rect{width - 170, 0, 150, 40});
  date->textAlignment = TextAlignment::Right;
  date->font = Font::system(12);
  date->textColor = Color::rgb255(128, 128, 128);
  date->text = dateText(row.CreateTime, time::now());
  view->addSubview(date);

  auto content = std::make_shared<Label>(Rect{63, 35, 200, 20});
  content->font = Font::system(13);
  content->textColor = Color::rgb255(128, 128, 128);
  content->text = row.MsgContent;
  view->addSubview(content);

  const Picture nub = Picture::named("nub_red.png");
  auto badge = std::make_shared<ImageView>(Rect{42, 1, nub.size().width / 2, nub.size().height / 2});
  badge->setImage(nub);
  auto number = std::make_shared<Label>(Rect{0, 4, 20, 10});
  number->font = Font::system(13);
  number->textColor = Color::white();
  number->textAlignment = TextAlignment::Center;
  // For a chat this counts within the row's thread; for another kind it counts the user's unread
  // rows of that whole kind.
  number->text = MsgModel::UnReadMsgModelCountFormUserID(userID, row);
  // The number is a subview of the badge, so one alpha value hides both.
  badge->setAlpha(number->text == "0" ? 0 : 1);
  badge->addSubview(number);
  view->addSubview(badge);

  auto line = std::make_shared<ImageView>(Rect{65, 59, width, 1});
  line->setImage(Picture::named("line2.png"));
  view->addSubview(line);
  return view;
}

void MsgListRow::openChat(NavigationController& navigation, const MsgModel& row, bool isTalk) {
  const std::string userID = currentUserID();
  const std::string root = rootID(row);
  const std::string partner = otherParty(row, userID);
  // Takes the root id, not the row's own, so that the root and its replies are all marked. Both
  // updates come before the push, so the list finds them done when it is next rebuilt.
  MsgModel::UpdateMsgModelIsReadWithMsgID(root, userID);
  // The chat with a partner shows the messages of every thread with them.
  if (isTalk) MsgModel::UpdateChatIsReadWithPartner(partner, userID);
  auto chat = std::make_shared<ChatViewController>();
  // The chat gets its mode, thread and partner before the push, since pushing may build its view.
  chat->setIsTalk(isTalk);
  chat->setParentID(root);
  chat->setToUserID(partner);
  navigation.pushViewController(chat, true);
}

}  // namespace zorbe
