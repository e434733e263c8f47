// Two pupils on two devices (one sandbox after the other) against one stand-in holding the demo
// messages: the first reads the centre, opens the chat from the desk mate and answers in its thread;
// the second's fetch brings the answer, unread, into the desk mate's store.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/DataBase.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "social/ChatViewController.h"
#include "social/MsgCenterController.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinMessages.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using namespace platform;
using nlohmann::ordered_json;
using standin::StandinMessages;

standin::StandinServer::Options demoStandin() {
  standin::StandinServer::Options options;
  options.bank = std::filesystem::path(ZORBE_SOURCE_DIR) / "standin" / "bank";
  return options;
}

// The texts come in the order in which findAll visits the labels, so front() and back() below rely
// on the order of the labels in a cell.
std::vector<std::string> labelsOf(View& view) {
  std::vector<std::string> out;
  for (const auto& label : view.findAll([](const View& v) { return v.typeName() == "Label"; }))
    out.push_back(std::static_pointer_cast<Label>(label)->text);
  return out;
}

class TwoPupilsChatTest : public test::UiTest {
 protected:
  // The pupil's device: a fresh store, the pupil signed in with a token of the stand-in, the centre open.
  std::shared_ptr<MsgCenterController> openCentre(DatabaseSandbox& device, const std::string& pupil) {
    device.signInAs(pupil, "7");
    device.config()->setAccessToken(standin::StandinAccounts::issueToken(standin.server().store(), pupil));
    // nav and window are members and so outlive this call; opening the second device replaces
    // them.
    nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    window = std::make_shared<Window>();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto centre = std::make_shared<MsgCenterController>();
    nav->pushViewController(centre, false);
    runPending();
    // The centre may not have made its request yet, hence the null check. The pending work run
    // afterwards lets whatever the finished fetch queued take effect before the rows are read.
    RunLoop::main().runUntil([&] { return centre->getMsgRequest && centre->getMsgRequest->isFinished(); });
    runPending();
    return centre;
  }
  test::StandinFixture standin{demoStandin()};
  std::shared_ptr<NavigationController> nav;
  std::shared_ptr<Window> window;
};

TEST_F(TwoPupilsChatTest, AnAnswerInTheDeskMatesThreadArrivesUnread) {
  // The seeded chat root is looked up by kind and missing parent instead of by a fixed id. There
  // must be exactly one, as front() is taken from the result.
  const auto seededChat =
      standin.server().store().query("SELECT id FROM messages WHERE msg_type = 1 AND reffer_id = 0");
  ASSERT_EQ(seededChat.size(), 1u);
  const std::string root = *seededChat.front().at("id");
  {
    // The braces bound the life of this sandbox: it has to be gone before the second device's
    // sandbox is made.
    DatabaseSandbox first;
    auto centre = openCentre(first, StandinMessages::kDemoPupil);
    // The pupil has three seeded messages but two rows, because one of them is a reply and is
    // shown within its root's row.
    ASSERT_EQ(centre->msgDataSource.size(), 2u);
    const auto announcement = labelsOf(*centre->msgTableView->cellForRowAtIndexPath({0, 0})->contentView());
    const auto chatRow = labelsOf(*centre->msgTableView->cellForRowAtIndexPath({0, 1})->contentView());
    EXPECT_EQ(announcement.front(), "e卓禾公告");
    EXPECT_EQ(chatRow.front(), "同桌小林");
    EXPECT_EQ(chatRow.back(), "1");
    centre->msgTableView->selectRowFromUser({0, 1});
    advance(1);
    auto chat = std::dynamic_pointer_cast<ChatViewController>(nav->topViewController());
    ASSERT_TRUE(chat);
    ASSERT_EQ(chat->messageFrames().size(), 1u);
    chat->field.lock()->setText("好啊，明天见");
    chat->sendMsg();
    RunLoop::main().runUntil([&] { return chat->messageFrames().size() == 2; });
    EXPECT_EQ(chat->messageFrames().size(), 2u);
    const auto body = ordered_json::parse(standin.requestsTo("/msg/send").back().body);
    EXPECT_EQ(body["touser"], StandinMessages::kDemoDeskMate);
    EXPECT_EQ(body["msgtype"], "1");
    // The parent must be the root's id; otherwise the answer would not belong to the desk mate's
    // thread. Numbers travel as strings in this body.
    EXPECT_EQ(body["parentid"], root);
    EXPECT_EQ(body["ispublic"], "1");
    EXPECT_EQ(body["objectType"], "21");
    // nav outlives this block, so its stack is emptied while the first device's store still
    // exists.
    nav->popToRootViewControllerAnimated(false);
    advance(1);
  }
  {
    DatabaseSandbox second;
    auto centre = openCentre(second, StandinMessages::kDemoDeskMate);
    // Reads the row from the device's own store, so the saved fields are checked and not just what
    // the table shows. The bound parameter is counted from 1, the result columns from 0.
    SqlStatement row(
        DataBase::openDB(),
        "select FromUser, ToUser, ParentID, IsRead, MsgType, otherName from MsgItem where MsgContent=?");
    row.bind(1, "好啊，明天见");
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.text(0), StandinMessages::kDemoPupil);
    EXPECT_EQ(row.text(1), StandinMessages::kDemoDeskMate);
    EXPECT_EQ(row.text(2), root);
    EXPECT_EQ(row.text(3), "0");
    EXPECT_EQ(row.text(4), "1");
    EXPECT_EQ(row.text(5), "演示同学");
    ASSERT_EQ(centre->msgDataSource.size(), 2u);
    // The desk mate wrote the root, which counts as read for its sender, so the answer alone is
    // unread and the row shows 1.
    EXPECT_EQ(labelsOf(*centre->msgTableView->cellForRowAtIndexPath({0, 1})->contentView()).back(), "1");
  }
}

}  // namespace
}  // namespace zorbe
