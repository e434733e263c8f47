#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/AppSettings.h"
#include "app/ApplicationFont.h"
#include "app/StringExtension.h"
#include "app/SystemConfig.h"
#include "content/User.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/ImageDownloadCache.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "social/ChatMsgCell.h"
#include "social/ChatViewController.h"
#include "social/FriendDetailController.h"
#include "standin/StandinAccounts.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using namespace platform;
using nlohmann::ordered_json;
using standin::StandinScript;

// Builds a message of type "1" that is already read. The parent defaults to "0", which marks a
// message that starts a thread. otherPic is the same whichever side sent the message, which the
// avatar test relies on.
MsgModel message(const std::string& id, const std::string& from, const std::string& to,
                 const std::string& parent = "0", const std::string& content = "你好",
                 const std::string& time = "2015-03-16 09:05:00") {
  MsgModel m;
  m.MsgID = id;
  m.FromUser = from;
  m.ToUser = to;
  m.MsgType = "1";
  m.ParentID = parent;
  m.IsRead = "1";
  m.CreateTime = time;
  m.MsgContent = content;
  m.otherName = "同桌小林";
  m.otherPic = "/upload/photo/2.jpg";
  return m;
}

// Gives the text of the first alert among the shown popups, or an empty string when there is none,
// so an alert without text can't be told from no alert.
std::string alertMessage() {
  for (auto& popup : ButtonPopup::shownPopups()) {
    if (auto alert = std::dynamic_pointer_cast<AlertView>(popup)) return alert->message;
  }
  return {};
}

class ChatViewControllerTest : public test::UiTest {
 protected:
  ChatViewControllerTest() {
    user = database.signInAs("10001", "7");
    user->picture = "/upload/photo/1.jpg";
    database.config()->setAccessToken(
        standin::StandinAccounts::issueToken(standin.server().store(), "10001"));
    platform::ImageDownloadCache::shared().removeAll();
  }
  ~ChatViewControllerTest() override { ButtonPopup::dismissAllForTesting(); }
  static void store(std::initializer_list<MsgModel> models) {
    for (const auto& m : models) ASSERT_TRUE(MsgModel::AddMsgToSQLFromModel(m)) << m.MsgID;
  }
  // The mode, partner and parent are set before the push so that the screen has them when it
  // loads. Without a parent, setParentID isn't called at all, which is a different case from
  // passing "0".
  std::shared_ptr<ChatViewController> open(bool isTalk, const std::string& partner,
                                           std::optional<std::string> parent) {
    auto chat = std::make_shared<ChatViewController>();
    chat->setIsTalk(isTalk);
    chat->setToUserID(partner);
    if (parent) chat->setParentID(*parent);
    nav->pushViewController(chat, false);
    runPending();
    return chat;
  }
  // Types the text and sends it with the send button; runs until the send has an outcome.
  void send(ChatViewController& chat, const std::string& text) {
    chat.field.lock()->setText(text);
    // Counted before the send, so that a request left from an earlier send doesn't end the wait
    // below.
    const std::size_t before = standin.requestsTo("/msg/send").size();
    chat.sendMsg();
    // A send has ended when a new request has arrived and either an alert is up (failure) or the
    // field is empty (success). The caller must therefore pass some text and have no alert
    // showing: an old alert would end the wait as soon as the request arrives.
    RunLoop::main().runUntil([&] {
      return standin.requestsTo("/msg/send").size() > before &&
             (!alertMessage().empty() || chat.field.lock()->text().empty());
    });
    runPending();
  }
  // Needs at least one earlier request to /msg/send, as back() on an empty list is undefined. A
  // body that isn't JSON makes parse throw.
  ordered_json lastBody() const { return ordered_json::parse(standin.requestsTo("/msg/send").back().body); }

  test::StandinFixture standin;
  DatabaseSandbox database;
  std::shared_ptr<User> user;
  std::shared_ptr<NavigationController> nav =
      std::make_shared<NavigationController>(std::make_shared<ViewController>());
  std::shared_ptr<Window> window = [this] {
    auto w = std::make_shared<Window>();
    w->setRootViewController(nav);
    w->makeKeyAndVisible();
    return w;
  }();
};

TEST_F(ChatViewControllerTest, BubbleLayoutByDirectionAndLength) {
  const std::string longText(120, 'x');
  struct Case {
    const char* name;
    const char* from;
    std::string text;
  } cases[] = {{"own, one line", "10001", "你好"},
               {"other, one line", "10002", "你好"},
               {"own, wrapped", "10001", longText},
               {"other, wrapped", "10002", longText}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChatMsgFrame frame;
    frame.setMsgModel(message("1", c.from, c.from == std::string("10001") ? "10002" : "10001", "0", c.text));
    const Size text = sizeWithFont(c.text, applicationFont(16), {200, 0});
    // Wrapping the literal in std::string compares the characters; two plain pointers would
    // compare addresses.
    const bool own = c.from == std::string("10001");
    EXPECT_EQ(frame.isMsgPosiRight(), own);
    EXPECT_EQ(frame.timeF(), (Rect{0, 0, 320, 40}));
    // On a width of 320 the 40-wide icon keeps a margin of 10 on its own side: 270 + 40 = 310 on
    // the right, or x = 10 on the left.
    EXPECT_EQ(frame.iconF(), (Rect{own ? 270.0 : 10.0, 50, 40, 40}));
    const double width = text.width + 30, height = text.height + 20;
    // The bubble is the measured text plus 30 across and 20 down, and ends 10 short of the icon.
    // With a text 32 wide, an own bubble is 62 wide and starts at 260 - 62 = 198; the partner's
    // starts at 60 whatever its width.
    EXPECT_EQ(frame.textF(), (Rect{own ? 260 - width : 60, 50, width, height}));
    // The icon ends at 50 + 40 = 90, so a short bubble still gives a row of 90 + 10 = 100. A text
    // higher than 20 makes the row grow, which is what the check above 100 below uses.
    EXPECT_EQ(frame.cellHight(), std::max(50 + height, 90.0) + 10);
    if (c.text == longText) {
      EXPECT_LE(text.width, 200);
      EXPECT_GT(frame.cellHight(), 100);  // more than one line
    }
  }
}

TEST_F(ChatViewControllerTest, AvatarsByPictureText) {
  const std::string host = AppSettings::shared().pictureHost();
  // A path under /upload gets the picture host in front, and a full address stays as it is.
  // "/photo/0.jpg" and an empty text give no address, just the placeholder. In these rows "child"
  // appears only for the partner's host-relative picture.
  struct Case {
    const char* picture;
    bool own;
    std::optional<std::string> address;
    const char* placeholder;
  } cases[] = {{"/upload/photo/2.jpg", false, host + "/upload/photo/2.jpg", "child"},
               {"/upload/photo/1.jpg", true, host + "/upload/photo/1.jpg", "user"},
               {"http://img.example/a.png", false, "http://img.example/a.png", "user"},
               {"/photo/0.jpg", false, std::nullopt, "user"},
               {"", true, std::nullopt, "user"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    const auto avatar = ChatMsgCell::avatarOf(c.picture, c.own);
    EXPECT_EQ(avatar.address, c.address);
    EXPECT_EQ(avatar.placeholder, c.placeholder);
  }
  // The rows: the pupil's own message shows the pupil's picture, also when it came from the store.
  store({message("1", "10002", "10001"), message("2", "10001", "10002", "1", "好", "2015-03-16 09:06:00")});
  auto chat = open(true, "10002", "1");
  ASSERT_EQ(chat->messageFrames().size(), 2u);
  window->layoutIfNeeded();
  advance(1);
  // Row 1 is the own message. It was stored with the partner's picture in otherPic, so its avatar
  // has to come from the signed-in user instead.
  auto own =
      std::dynamic_pointer_cast<ChatMsgCell>(chat->cellForRowAtIndexPath(*chat->chatTable.lock(), {0, 1}));
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->msgFrame().isMsgPosiRight());
  EXPECT_EQ(own->iconView.lock()->image().name(), "user");  // while loading
  EXPECT_EQ(platform::ImageDownloadCache::shared().downloadedAddresses(),
            (std::vector<std::string>{host + "/upload/photo/2.jpg", host + "/upload/photo/1.jpg"}));
}

TEST_F(ChatViewControllerTest, TheChatShowsTheNewestTwentyAndAThreadItsRootFirst) {
  for (int i = 1; i <= 25; ++i) {
    char time[32];
    // Two-digit minutes keep the times in the same order as the numbers, also when they are
    // compared as text. The longest result is 19 characters and fits the buffer with its
    // terminator.
    std::snprintf(time, sizeof time, "2015-03-16 09:%02d:00", i);
    store({message(std::to_string(i), i % 2 ? "10002" : "10001", i % 2 ? "10001" : "10002",
                   i == 1 ? "0" : "1", "第" + std::to_string(i) + "条", time)});
  }
  auto chat = open(true, "10002", "1");
  // Of 25 messages the newest twenty are 6 to 25, and they are listed oldest first.
  ASSERT_EQ(chat->messageFrames().size(), 20u);
  EXPECT_EQ(chat->messageFrames().front().msgModel().MsgID, "6");
  EXPECT_EQ(chat->messageFrames().back().msgModel().MsgID, "25");
  nav->popViewControllerAnimated(false);
  auto thread = open(false, "10002", "1");
  // The thread adds its root to the same twenty: message 1 comes first although it is too old for
  // them, then 6 to 25, which makes 21.
  ASSERT_EQ(thread->messageFrames().size(), 21u);
  EXPECT_EQ(thread->messageFrames()[0].msgModel().MsgID, "1");
  EXPECT_EQ(thread->messageFrames()[1].msgModel().MsgID, "6");
  EXPECT_EQ(thread->messageFrames()[20].msgModel().MsgID, "25");
}

TEST_F(ChatViewControllerTest, SendsWithTheThreadOnlyWhenTheChatShowsMessagesAndHasOne) {
  standin.script("/msg/send", StandinScript::json({{"result", 1}, {"msg", "ok"}}), true);
  store({message("1", "10002", "10001")});
  // Opened from the report tab: no thread, although messages are shown.
  auto fromReport = open(true, "10002", std::nullopt);
  ASSERT_EQ(fromReport->messageFrames().size(), 1u);
  send(*fromReport, "一");
  EXPECT_EQ(lastBody()["parentid"], "0");
  EXPECT_EQ(lastBody()["touser"], "10002");
  EXPECT_EQ(lastBody()["msgtype"], "1");
  EXPECT_EQ(lastBody()["ispublic"], "1");
  ASSERT_EQ(fromReport->messageFrames().size(), 2u);  // the sent bubble, on the right
  EXPECT_TRUE(fromReport->messageFrames().back().isMsgPosiRight());
  EXPECT_EQ(fromReport->messageFrames().back().msgModel().MsgContent, "一");
  EXPECT_EQ(fromReport->field.lock()->text(), "");
  EXPECT_EQ(MsgModel::GetLastMsgIDFormSQLWithUserIDs("10001"), "1");  // not stored
  nav->popViewControllerAnimated(false);

  // A thread without stored messages: "0" first, then the thread.
  auto empty = open(false, "1", "77");
  ASSERT_TRUE(empty->messageFrames().empty());
  // The list is empty at the first send, so the thread 77 is left out. The bubble added by that
  // send then counts as a shown message, and the second send carries 77.
  send(*empty, "二");
  EXPECT_EQ(lastBody()["parentid"], "0");
  send(*empty, "三");
  EXPECT_EQ(lastBody()["parentid"], "77");
  nav->popViewControllerAnimated(false);

  auto shown = open(true, "10002", "1");
  send(*shown, "四");
  EXPECT_EQ(lastBody()["parentid"], "1");
}

TEST_F(ChatViewControllerTest, AnEmptyFieldAsksForTextAndAFailureKeepsIt) {
  auto chat = open(true, "10002", std::nullopt);
  struct Way {
    const char* name;
    std::function<void()> press;
  } ways[] = {{"the send button", [&] { chat->sendMsg(); }},
              {"the return key", [&] { EXPECT_TRUE(chat->textFieldShouldReturn(*chat->field.lock())); }}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    chat->field.lock()->setText("");
    way.press();
    EXPECT_EQ(alertMessage(), "请输入内容后发送");
    ButtonPopup::dismissAllForTesting();
  }
  EXPECT_TRUE(standin.requestsTo("/msg/send").empty());

  // A lost connection, a server error and a JSON reply with an error field end alike: the same
  // alert, the text still in the field and no bubble added.
  for (auto script : {StandinScript::dropped(), StandinScript::text("<html>error</html>", 500),
                      StandinScript::json({{"error", "invalid_body"}, {"msg", "x"}})}) {
    standin.script("/msg/send", script);
    send(*chat, "  ");  // spaces are sent
    EXPECT_EQ(alertMessage(), "请检查您的网络后重试");
    EXPECT_EQ(chat->field.lock()->text(), "  ");
    EXPECT_TRUE(chat->messageFrames().empty());
    ButtonPopup::dismissAllForTesting();
  }
}

TEST_F(ChatViewControllerTest, TheKeyboardMovesTheBarAndTheTableByTranslation) {
  auto chat = open(true, "10002", std::nullopt);
  const Rect barFrame = chat->inputView.lock()->frame();
  // Posts a keyboard frame whose upper edge is at top; the frame's height stays 216 also when the
  // keyboard is off the screen, so only the position differs.
  auto post = [](double top) {
    NotificationCenter::defaultCenter().post(kKeyboardWillChangeFrameNotification, nullptr,
                                             {{kKeyboardFrameEndUserInfoKey, Rect{0, top, 320, 216}},
                                              {kKeyboardAnimationDurationUserInfoKey, 0.25}});
  };
  // The shift is the keyboard's top minus the view height of 568: 352 - 568 = -216. With the top
  // at 568 it is 0, which puts the bar back.
  post(568 - 216);
  EXPECT_EQ(chat->inputView.lock()->transform(), AffineTransform::translation(0, -216));
  EXPECT_EQ(chat->chatTable.lock()->transform(), AffineTransform::translation(0, -216));
  EXPECT_EQ(chat->inputView.lock()->frame().y(), barFrame.y() - 216);
  EXPECT_EQ(chat->view()->subviews().back(), chat->nav.lock());
  post(568);
  EXPECT_EQ(chat->inputView.lock()->transform(), AffineTransform::translation(0, 0));
  // The details of the partner.
  chat->rightButonClick();
  advance(1);
  auto details = std::dynamic_pointer_cast<FriendDetailController>(nav->topViewController());
  ASSERT_TRUE(details);
  EXPECT_EQ(details->uerID, "10002");
}

}  // namespace
}  // namespace zorbe
