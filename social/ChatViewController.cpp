/*
 * Shows a conversation as a table of bubbles and sends what is typed below it. messageFrames reads
 * the store on first use and turns each message into a measured ChatMsgFrame; the row count,
 * heights and cells all come from that one list. A sent message joins the list in the success
 * callback, followed by a reload and a scroll to the end. Keyboard notifications move the table
 * and the input bar together. Which messages are read is decided once, so isTalk, toUserID and
 * parentID must be set before the first call of messageFrames.
 */
#include "social/ChatViewController.h"

#include "app/Single.h"
#include "content/CurrentUser.h"
#include "content/User.h"
#include "platform/time/Time.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "social/ChatMsgCell.h"
#include "social/FriendDetailController.h"
#include "social/MsgModel.h"

namespace zorbe {

using namespace platform;

namespace {

void alert(const std::string& message) { std::make_shared<AlertView>("提示", message, "好")->show(); }

}  // namespace

ChatViewController::~ChatViewController() {
  // The observer is registered under the raw `this`, so it must be removed before the object goes.
  // The flag is set in viewDidLoad; a controller whose view did not load has nothing to remove.
  if (observing_) NotificationCenter::defaultCenter().removeObserver(this);
}

std::vector<ChatMsgFrame>& ChatViewController::messageFrames() {
  // The optional tells "not read yet" from "read and empty": an empty conversation is not read
  // from the store again. With neither isTalk nor parentID the list stays empty.
  if (messageFrames_) return *messageFrames_;
  std::vector<MsgModel> messages;
  if (isTalk) {
    messages = MsgModel::GetMsgItemArrayToSQLWithOtherUser(toUserID, "0");
  } else if (parentID) {
    // A root that is not stored is left out, and the replies still follow.
    if (auto root = MsgModel::GetMsgModelToSQLWithMsgID(*parentID)) messages.push_back(std::move(*root));
    // The thread's replies among the pupil's own rows: the store holds other users' rows too.
    for (auto& reply : MsgModel::GetMsgItemArrayToSQLFromParentIDToSQL(*parentID, currentUserID(), "0"))
      messages.push_back(std::move(reply));
  }
  messageFrames_.emplace();
  for (const auto& message : messages) {
    ChatMsgFrame frame;
    frame.setMsgModel(message);
    messageFrames_->push_back(std::move(frame));
  }
  return *messageFrames_;
}

void ChatViewController::viewDidLoad() {
  // Fills the list before the table can ask for rows, and makes the direct use of messageFrames_
  // at the end of this method valid.
  messageFrames();
  const Rect screen = Screen::mainScreen().bounds();
  auto me = std::static_pointer_cast<ChatViewController>(shared_from_this());
  // Weak for the button handlers and the observer. A strong pointer in the observer would keep the
  // controller alive, and the destructor that removes the observer would not run.
  std::weak_ptr<ChatViewController> weak = me;
  view()->setBackgroundColor(Color::rgb255(241, 241, 241));

  auto background = std::make_shared<ImageView>(Rect{0, 0, screen.width(), screen.height() - 44});
  background->setImage(Picture::named("chat_background"));
  view()->addSubview(background);
  bgImgView = background;

  auto header = std::make_shared<NavHeaderView>();
  header->titleLabel->text = "聊天";
  header->titleLabel->setBackgroundColor(Color::clear());
  header->titleLabel->adjustsFontSizeToFitWidth = true;
  header->leftButton->setBackgroundImage(Picture::named("back_n"));
  header->leftButton->addTarget(
      [weak](Control&) {
        if (auto self = weak.lock()) self->back();
      },
      ControlEventTouchUpInside);
  header->rightButon->setBackgroundImage(Picture::named("personal-data"));
  header->rightButon->addTarget(
      [weak](Control&) {
        if (auto self = weak.lock()) self->rightButonClick();
      },
      ControlEventTouchUpInside);

  // On a screen 568 high the table spans 64 to 524 and the bar, added later and so on top, starts
  // at 514. The bottom inset of 20 lets the last row scroll clear of it.
  auto table = std::make_shared<TableView>(Rect{0, 64, screen.width(), screen.height() - 108});
  table->setBackgroundColor(Color::clear());
  table->separatorNone = true;
  table->allowsSelection = false;
  table->contentInset = EdgeInsets{20, 0, 20, 0};
  table->dataSource = me;
  table->setDelegate(me);
  view()->addSubview(table);
  chatTable = table;

  auto bar = std::make_shared<View>(Rect{0, screen.height() - 54, screen.width(), 54});
  bar->setBackgroundColor(Color::rgb255(247, 247, 247));
  auto send = std::make_shared<Button>(Rect{screen.width() - 54, 0, 54, 54});
  send->setImage(Picture::named("send"));
  send->addTarget(
      [weak](Control&) {
        if (auto self = weak.lock()) self->sendMsg();
      },
      ControlEventTouchUpInside);
  bar->addSubview(send);
  // The field ends where the send button begins: at a width of 320, 20 + 246 = 266 = 320 - 54.
  auto input = std::make_shared<TextField>(Rect{20, 10, screen.width() - 74, 34});
  input->setIdentifier("chatField");
  // A box with curved corners.
  input->layer.cornerRadius = 5;
  input->layer.borderWidth = 1;
  input->layer.borderColor = Color::rgb255(200, 200, 200);
  input->returnKeyType = ReturnKeyType::Send;
  input->delegate = me;
  bar->addSubview(input);
  view()->addSubview(bar);
  inputView = bar;
  field = input;
  // Added after the table, so the header covers rows that pass beneath it.
  view()->addSubview(header);
  nav = header;

  NotificationCenter::defaultCenter().addObserver(this, kKeyboardWillChangeFrameNotification, nullptr,
                                                  [weak](const Notification& notification) {
                                                    if (auto self = weak.lock())
                                                      self->keyboardWillChangeFrame(notification);
                                                  });
  observing_ = true;
  // Without rows there is no last index to scroll to. The size is cast to a signed type before 1
  // is taken off.
  if (!messageFrames_->empty())
    table->scrollToRowAtIndexPath({0, static_cast<long>(messageFrames_->size()) - 1}, true);
}

void ChatViewController::sendMsg() {
  auto input = field.lock();
  if (!input) return;
  const std::string content = input->text();
  if (content.empty()) {
    alert("请输入内容后发送");
    return;
  }
  auto user = Single::sharedSingle().userInfo();
  MsgModel message;
  // The thread's id is used when the list has rows and the id is set and not empty; in every other
  // case the message gets "0" as its parent.
  message.ParentID = !messageFrames().empty() && parentID && !parentID->empty() ? *parentID : "0";
  message.CreateTime = time::format(time::now(), "yyyy-MM-dd HH:mm:ss");
  message.ToUser = toUserID;
  message.FromUser = user ? user->userID : std::string();
  message.IsPublic = "0";
  message.IsRead = "1";
  message.MsgType = "1";
  message.MsgContent = content;
  message.otherName = user ? user->realName : std::string();
  message.otherPic = user ? user->picture : std::string();
  std::weak_ptr<ChatViewController> weak = std::static_pointer_cast<ChatViewController>(shared_from_this());
  MsgModel::sendMsgModelWithMsgModel(
      message,
      [weak, message] {
        auto self = weak.lock();
        if (!self) return;
        ChatMsgFrame frame;
        frame.setMsgModel(message);
        self->messageFrames().push_back(std::move(frame));
        // The order matters: the frame is added first, the reload makes the table count it, and
        // then the scroll can reach its index.
        if (auto table = self->chatTable.lock()) table->reloadData();
        // The field is cleared here and not when sending starts, so after a failed send the text
        // is still there to try again.
        if (auto input = self->field.lock()) input->setText("");
        self->scrollToLastRow();
      },
      [] { alert("请检查您的网络后重试"); });
}

void ChatViewController::scrollToLastRow() {
  auto table = chatTable.lock();
  if (!table || messageFrames().empty()) return;
  // Rows count from 0: with three messages the last index is 2.
  table->scrollToRowAtIndexPath({0, static_cast<long>(messageFrames().size()) - 1}, true);
}

void ChatViewController::keyboardWillChangeFrame(const Notification& notification) {
  if (auto window = view()->window()) window->setBackgroundColor(Color::clear());
  // Uses the keyboard's own animation time so that both move together, or a quarter of a second
  // when the notification has none.
  const double duration = notification.get<double>(kKeyboardAnimationDurationUserInfoKey)
                              ? *notification.get<double>(kKeyboardAnimationDurationUserInfoKey)
                              : 0.25;
  const Rect* end = notification.get<Rect>(kKeyboardFrameEndUserInfoKey);
  if (!end) return;
  // With a view 568 high and the keyboard's top at 352 the shift is -216; with the keyboard off
  // screen at 568 it is 0. It is measured from the view's full height and not from the present
  // position, so repeated notifications do not add up.
  const double shift = end->y() - view()->frame().height();
  std::weak_ptr<ChatViewController> weak = std::static_pointer_cast<ChatViewController>(shared_from_this());
  View::animate(duration, [weak, shift] {
    auto self = weak.lock();
    if (!self) return;
    if (auto bar = self->inputView.lock()) bar->setTransform(AffineTransform::translation(0, shift));
    // The table takes the same shift as the bar, which keeps the last rows above it. The table
    // then slides up over the header's place, so the header is brought to the front.
    if (auto table = self->chatTable.lock()) table->setTransform(AffineTransform::translation(0, shift));
    if (auto header = self->nav.lock()) self->view()->bringSubviewToFront(*header);
  });
}

void ChatViewController::back() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void ChatViewController::rightButonClick() {
  auto details = std::make_shared<FriendDetailController>();
  // Opens the details of toUserID in both modes, also when the rows come from a thread.
  details->setUerID(toUserID);
  if (auto navigation = navigationController()) navigation->pushViewController(details, true);
}

long ChatViewController::numberOfRowsInSection(TableView&, long) {
  return static_cast<long>(messageFrames().size());
}

std::shared_ptr<TableViewCell> ChatViewController::cellForRowAtIndexPath(TableView& table,
                                                                         IndexPath indexPath) {
  auto cell = ChatMsgCell::cellWithTableView(table);
  // The index is not checked here: it is in range as long as the table's count matches the list,
  // so any change to the list needs a reloadData.
  cell->setMsgFrame(messageFrames()[indexPath.row]);
  return cell;
}

std::optional<double> ChatViewController::heightForRowAtIndexPath(TableView&, IndexPath indexPath) {
  // The height was worked out when the frame was built, so asking for it measures no text.
  return messageFrames()[indexPath.row].cellHight();
}

void ChatViewController::scrollViewWillBeginDragging(ScrollView&) {
  // Dragging the list gives up the field's focus, which closes the keyboard.
  if (auto input = field.lock()) input->resignFirstResponder();
}

// Brings the newest message into view when typing starts.
void ChatViewController::textFieldDidBeginEditing(TextField&) { scrollToLastRow(); }

bool ChatViewController::textFieldShouldReturn(TextField&) {
  // The keyboard's send key takes the same path as the send button, including the alert for an
  // empty text.
  sendMsg();
  return true;
}

}  // namespace zorbe
