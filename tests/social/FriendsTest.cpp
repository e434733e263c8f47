#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/AppSettings.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/SystemConfig.h"
#include "platform/kits/QrCodeImage.h"
#include "platform/kits/ShareKit.h"
#include "platform/kits/ZBarImageScanner.h"
#include "social/FriendRequestController.h"
#include "social/FriendsListCache.h"
#include "social/InviteLink.h"
#include "social/MyFriendController.h"
#include "social/ReturnUsers.h"
#include "social/VBShareView.h"
#include "social/myErWeiMaViewController.h"
#include "standin/StandinAccounts.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/FileReplacements.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;

TEST(ReturnUsersTest, ReadsPagesOfUsers) {
  // Whether a list is there and what it holds are checked apart, since a DataList of null or plain
  // text still counts as present but yields no users.
  struct Case {
    ordered_json input;
    bool hasList;
    std::vector<std::string> names;
  };
  // Input that is not an object has no list. Inside a list, an entry that is not an object is
  // skipped, so 甲, 3, 乙 gives two names, and a single object under DataList is taken as a list of
  // one.
  const std::vector<Case> cases = {
      {ordered_json::array({1, 2}), false, {}},
      {"text", false, {}},
      {{{"DataList", ordered_json::array({{{"RealName", "甲"}}, 3, {{"RealName", "乙"}}})}},
       true,
       {"甲", "乙"}},
      {{{"DataList", {{"RealName", "丙"}}}}, true, {"丙"}},
      {{{"DataList", "nobody"}}, true, {}},
      {{{"DataList", nullptr}}, true, {}},
  };
  for (const auto& c : cases) {
    const ReturnUsers page = ReturnUsers::modelObjectWithDictionary(c.input);
    EXPECT_EQ(page.dataList.has_value(), c.hasList) << c.input.dump();
    std::vector<std::string> names;
    for (const auto& user : page.users()) names.push_back(user.realName);
    EXPECT_EQ(names, c.names) << c.input.dump();
  }
  // One record mixes the forms a field can arrive in: a double prints as a whole number without
  // ".0", the text "7" becomes the number 7, and null becomes the empty text.
  const auto user =
      DataList::modelObjectWithDictionary({{"ID", 1024.0}, {"GradeID", "7"}, {"Picture", nullptr}});
  EXPECT_EQ(user.idText(), "1024");
  // 0x1p63 is 9223372036854775808, one more than the largest signed 64-bit integer. Converting
  // such a double to that type is undefined in C++, so IDs out of range have to be caught first
  // and read as "0".
  for (double beyond : {1e30, -1e30, 0x1p63})
    EXPECT_EQ(DataList::modelObjectWithDictionary({{"ID", beyond}}).idText(), "0") << beyond;
  // The lower bound belongs to the range: -2^63 is exact as a double and is the smallest signed
  // 64-bit integer, so it is kept while +2^63 is not.
  EXPECT_EQ(DataList::modelObjectWithDictionary({{"ID", -0x1p63}}).idText(), "-9223372036854775808");
  EXPECT_EQ(user.gradeID, 7);
  EXPECT_EQ(user.picture, "");
  EXPECT_EQ(ReturnUsers::modelObjectWithDictionary({{"Count", "3"}}).count, 3);
}

// GoogleTest builds a new fixture for every test, so neither the server's data nor the database
// carries over. Both members are constructed before the constructor's body runs, which lets it
// sign in at once.
class FriendsStandinTest : public ::testing::Test {
 protected:
  FriendsStandinTest() { signInAs("10001"); }
  void signInAs(const std::string& userID) {
    database.signInAs(userID, "7");
    database.config()->setAccessToken(standin::StandinAccounts::issueToken(standin.server().store(), userID));
  }
  test::StandinFixture standin;
  DatabaseSandbox database;
};

TEST_F(FriendsStandinTest, CacheKeepsOnlyListsAndIsNamedByDigits) {
  // The array is spelled out because nested braces alone can be taken by the JSON library for an
  // object or an array, depending on their shape.
  const ordered_json list = {{"DataList", ordered_json::array({{{"ID", 10002}, {"RealName", "同桌小林"}}})},
                             {"Count", 1}};
  ASSERT_TRUE(FriendsListCache::writeFriendsDicToDocument(list, "10001"));
  EXPECT_EQ(FriendsListCache::readFriendsDicFromDocumentStudentName("10001"), list);
  // A user without a stored list reads as an empty object, not as an error.
  EXPECT_EQ(FriendsListCache::readFriendsDicFromDocumentStudentName("10009"), ordered_json::object());
  // The user ID becomes part of a file name, so it must be digits and nothing else; "../10001"
  // would otherwise lead out of the folder.
  EXPECT_FALSE(FriendsListCache::writeFriendsDicToDocument(list, "../10001"));
  EXPECT_FALSE(FriendsListCache::fileOf("1a").has_value());
  EXPECT_FALSE(FriendsListCache::fileOf("").has_value());

  // A reply may replace the stored list if it is an object that has a DataList. An empty list
  // qualifies, as the user may have no friends; an error object, a bare Count, an array around the
  // object and text that is not JSON leave the old file in place.
  struct Case {
    std::string reply;
    bool replaces;
  };
  for (const auto& c : std::vector<Case>{{R"({"DataList":[],"Count":0})", true},
                                         {R"({"error":"10002","msg":"accessToken 无效"})", false},
                                         {R"({"Count":0})", false},
                                         {R"([{"DataList":[]}])", false},
                                         {"server error", false}}) {
    EXPECT_EQ(FriendsListCache::replacesCache(c.reply, ServiceRequest::parseReply(c.reply)), c.replaces)
        << c.reply;
  }
}

// Readers on the main thread while the fetch writes: each read is one whole list, old or new, and
// every write is one rename onto the file.
TEST_F(FriendsStandinTest, AReadDuringAWriteGetsOneWholeFile) {
  // Count is written equal to the number of entries, which is what lets a reader tell a whole file
  // from a mixed or cut one. With names of 200 bytes, 2000 entries come to over 400,000 bytes,
  // which gives reads time to overlap a write.
  auto listOf = [](int n) {
    ordered_json list = ordered_json::array();
    for (int i = 0; i < n; ++i) list.push_back({{"ID", i}, {"RealName", std::string(200, 'x')}});
    return ordered_json{{"DataList", list}, {"Count", n}};
  };
  // Stored before the thread starts, so that even a read ahead of the first replacement finds a
  // list.
  ASSERT_TRUE(FriendsListCache::writeFriendsDicToDocument(listOf(10), "10001"));
  // Watching begins after the first write, so the count at the end covers the thread's forty
  // writes and not this one.
  test::FileReplacements replacements(*FriendsListCache::fileOf("10001"));
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    // Even rounds write 2000 entries and odd ones 10, so every round changes the size, beginning
    // with the step from the initial 10 to 2000.
    for (int round = 0; round < 40; ++round)
      FriendsListCache::writeFriendsDicToDocument(listOf(round % 2 ? 10 : 2000), "10001");
    writing = false;
  });
  int reads = 0;
  // The second condition makes sure of at least one read even if the writer is done before the
  // loop begins.
  while (writing || reads == 0) {
    const auto read = FriendsListCache::readFriendsDicFromDocumentStudentName("10001");
    ASSERT_TRUE(read.contains("DataList"));
    const auto count = read["Count"].get<int>();
    ASSERT_TRUE(count == 10 || count == 2000);
    ASSERT_EQ(read["DataList"].size(), static_cast<std::size_t>(count));
    ++reads;
  }
  // Joined before counting, so that the last write is over when the replacements are compared with
  // 40.
  writer.join();
  EXPECT_EQ(replacements.count(), 40);
}

TEST_F(FriendsStandinTest, ScanAcceptsOnlyTheDownloadHostsLinkWithADigitID) {
  const std::string host = AppSettings::shared().downloadHost();
  // With an empty host the rows below would be bare paths and would say nothing about matching the
  // host.
  ASSERT_FALSE(host.empty());
  struct Case {
    std::string scanned;
    std::optional<std::string> id;
  };
  // The host must match as a whole: host + "0" and host + ".evil.example" both begin with the
  // right text, so a plain prefix test would let them through. The ID ends at "&", and "98a6" is
  // refused outright, not cut down to 98.
  const std::vector<Case> cases = {
      {host + "/app/evembo.html?userid=9876&t=1", "9876"},
      {host + "/app/evembo.html?userid=9876", "9876"},
      {"http://other.example/app/evembo.html?userid=9876", std::nullopt},
      {host + "0/app/evembo.html?userid=9876", std::nullopt},
      {host + ".evil.example/app/evembo.html?userid=9876", std::nullopt},
      {host + "/app/evembo.html", std::nullopt},
      {host + "/app/evembo.html?userid=", std::nullopt},
      {host + "/app/evembo.html?userid=98a6", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(InviteLink::friendIDOfScan(c.scanned), c.id) << c.scanned;
  // The link made for a user has the form of the first row above, so scanning it gives back that
  // user's ID.
  EXPECT_EQ(InviteLink::of("10001"), host + "/app/evembo.html?userid=10001&t=1");
}

TEST(FriendShareTest, SharedOnlyWithAnIDOfOneOrMore) {
  struct Case {
    std::string reply;
    bool shared;
  };
  // The ID counts as a number or as text that is a number throughout: "57" passes, while "5x" is
  // not read as 5. Zero, negative numbers, a reply without an ID and one that is not JSON mean the
  // share failed.
  for (const auto& c : std::vector<Case>{{R"({"ID":1})", true},
                                         {R"({"ID":"57"})", true},
                                         {R"({"ID":0})", false},
                                         {R"({"ID":-3})", false},
                                         {R"({"ID":"5x"})", false},
                                         {R"({"msg":"ok"})", false},
                                         {"not json", false}}) {
    EXPECT_EQ(MyFriendController::shareSucceeded(ServiceRequest::parseReply(c.reply)), c.shared) << c.reply;
  }
}

TEST(QrCodeImageTest, ZbarReadsTheCodeBackAndModulesTile) {
  const std::string link = "http://download.example/app/evembo.html?userid=10001&t=1";
  // A QR code has 21, 25, 29 or more modules to a side, which need not divide 150 or 287 evenly.
  // The image must still be exactly that many pixels wide, with no gaps between modules that would
  // spoil the reading.
  for (double side : {150.0, 287.0}) {
    auto image = platform::qrCodeImage(link, side);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->pixelWidth(), static_cast<int>(side));
    EXPECT_EQ(image->pixelHeight(), static_cast<int>(side));
    EXPECT_EQ(image->pixel(0, 0).alpha, 0);  // the margin is transparent
    // Over white, as a printed or shown code is read.
    platform::Image white(image->pixelWidth() + 40, image->pixelHeight() + 40, 1, platform::Color::white());
    // Drawn 20 pixels in on a canvas 40 larger each way, so a 150 pixel code sits on 190 pixels
    // with an even white border.
    white.draw(*image, {20, 20, side, side});
    platform::ZBarImageScanner scanner;
    auto symbols = scanner.scanImage(white);
    ASSERT_EQ(symbols.size(), 1u) << side;
    EXPECT_EQ(symbols.front().data, link);
  }
  EXPECT_FALSE(platform::qrCodeImage("", 200).has_value());
}

// The delegate of a sheet that answers only what it is made with.
class Owner : public ShareDelegate {
 public:
  explicit Owner(std::vector<ShareOperation> answered) : answered_(std::move(answered)) {}
  // The sheet has to ask this before it calls one of the methods below, so an operation left out
  // of the list must leave no entry in calls.
  bool answers(ShareOperation op) const override {
    return std::find(answered_.begin(), answered_.end(), op) != answered_.end();
  }
  void shareToMyFriend() override { calls.push_back("friend"); }
  void shareToNormal(int code) override { calls.push_back(std::to_string(code)); }
  void shareCancel() override { calls.push_back("cancel"); }
  // Calls are kept in order, with share codes as decimal text, so one comparison checks both what
  // was called and when.
  std::vector<std::string> calls;

 private:
  std::vector<ShareOperation> answered_;
};

TEST(VBShareViewTest, PortraitLayoutAndDelegateCalls) {
  // The share kit is one shared object, so shares published earlier in the process would be
  // counted below. It is reset again further down for the tests that follow.
  platform::ShareKit::shared().resetForTesting();
  auto sheet = std::make_shared<VBShareView>(std::vector<std::string>{}, std::weak_ptr<platform::View>{});
  EXPECT_EQ(sheet->restingFrame.height(), 250);
  ASSERT_EQ(sheet->btnArray.size(), 5u);
  // The five buttons wrap in portrait: the first and third share a line, and the fourth and fifth
  // stand together on a lower one.
  EXPECT_EQ(sheet->btnArray[0]->frame().y(), sheet->btnArray[2]->frame().y());
  EXPECT_LT(sheet->btnArray[2]->frame().y(), sheet->btnArray[3]->frame().y());
  EXPECT_EQ(sheet->btnArray[3]->frame().y(), sheet->btnArray[4]->frame().y());

  // Answers two operations and leaves out sharing to a friend, which is why that click adds
  // nothing to the calls.
  auto owner = std::make_shared<Owner>(
      std::vector<ShareOperation>{ShareOperation::ShareToNormal, ShareOperation::ShareCancel});
  sheet->delegate = owner;
  sheet->dissmissShareView();
  sheet->shareToBtnNormal(22);
  sheet->shareToMyFriendClick();  // not answered: not called
  sheet->dissmissShareView();
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"cancel", "22", "cancel"}));
  // Drops the test's reference. The sheet does not keep its delegate alive, so it has to check
  // that it is still there at each use.
  owner.reset();
  sheet->shareToBtnNormal(24);  // the delegate has gone: nothing happens
  sheet->dissmissShareView();

  sheet->shareWithTitle("标题", "正文", "icon", "http://x", 23);
  sheet->shareWithTitle("标题", "正文", "icon", "http://x", 24);
  sheet->shareWithTitle("标题", "正文", "icon", "http://x", VBShareView::kMyFriendCode);
  auto published = platform::ShareKit::shared().published();
  // Three shares give two published items: the friend code does not go through the share kit.
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[0].title, "正文");  // Moments takes the body as its title
  EXPECT_EQ(published[1].title, "标题");
  EXPECT_EQ(published[1].mediaType, 2);
  platform::ShareKit::shared().finishShare(platform::ShareKit::ShareState::Cancel);
  platform::ShareKit::shared().resetForTesting();

  auto landscape = VBShareView::horizontal();
  // In landscape the first and last buttons share one line, so the five no longer wrap.
  EXPECT_EQ(landscape->btnArray[0]->frame().y(), landscape->btnArray[4]->frame().y());
}

TEST_F(FriendsStandinTest, AskAcceptListAndRemoveAtTheStandin) {
  auto run = [](ServiceRequest request) { return request.runSynchronous().json; };
  // Unknown id, oneself and a friend are refused with a message.
  for (const char* id : {"99999", "10001", "10002"}) {
    auto reply = run(ServiceRequest(endpoints::user_addfriend).field("frienduserid", id));
    // A refusal is an ordinary reply with result 0, so the caller reads the result and cannot go
    // by the exchange having succeeded.
    EXPECT_EQ(ServiceRequest::resultValue(reply), 0) << id;
    EXPECT_TRUE(reply.contains("msg"));
  }
  auto asked = run(ServiceRequest(endpoints::user_addfriend).field("frienduserid", "10003"));
  EXPECT_EQ(ServiceRequest::resultValue(asked), 1);
  run(ServiceRequest(endpoints::user_addfriend).field("frienduserid", "10003"));  // a repeat reuses it

  auto search = run(ServiceRequest(endpoints::user_searchusers).query("phoneNumber", "13800000002"));
  ASSERT_EQ(ReturnUsers::modelObjectWithDictionary(search).users().size(), 1u);
  EXPECT_EQ(ReturnUsers::modelObjectWithDictionary(search).users()[0].realName, "新同学小周");
  auto invites = run(ServiceRequest(endpoints::user_getmyinvite).query("page", "1").query("size", "100"));
  // One invitation although 10003 was asked twice.
  ASSERT_EQ(InvitedPerson::listOf(invites).size(), 1u);
  EXPECT_EQ(InvitedPerson::listOf(invites)[0].name, "新同学小周");

  // The receiver has to confirm, so the client takes on that user's token; the request made by
  // 10001 is still in the server's store.
  signInAs("10003");
  // Reads the server's table directly to get the message ID that confirming needs. Exactly one row
  // of type 8 also shows that the repeated request added none.
  auto store = standin.server().store().query("SELECT id, expand_info FROM messages WHERE msg_type = 8");
  ASSERT_EQ(store.size(), 1u);
  const std::string msgID = *store.front().at("id");
  MsgModel request;
  request.MsgID = msgID;
  request.expandInfo = *store.front().at("expand_info");
  // What the server wrote into expand_info is read by the client's own parser and names the asker,
  // not the receiver.
  EXPECT_EQ(FriendAccept::friendIDOf(request), "10001");
  // The message is right but the friend ID is not the asker's. The refusal must leave the request
  // open, since the same message is confirmed with 10001 next.
  auto wrong =
      run(ServiceRequest(endpoints::user_confirmfriend).field("friendid", "10002").field("msgID", msgID));
  EXPECT_EQ(ServiceRequest::resultValue(wrong), 0);
  auto confirmed =
      run(ServiceRequest(endpoints::user_confirmfriend).field("friendid", "10001").field("msgID", msgID));
  EXPECT_EQ(ServiceRequest::resultValue(confirmed), 1);

  signInAs("10001");
  auto friends = ReturnUsers::modelObjectWithDictionary(
      run(ServiceRequest(endpoints::user_getfriends).query("pageIndex", "1").query("pageSize", "10000")));
  // 10002, who was a friend from the start, and 10003, just confirmed.
  EXPECT_EQ(friends.count, 2);
  auto removed = run(ServiceRequest(endpoints::user_delete).pathId("10003"));
  EXPECT_EQ(ServiceRequest::resultValue(removed), 1);
  // A second removal finds no friendship and gives 0, so removing is not silently repeatable.
  EXPECT_EQ(ServiceRequest::resultValue(run(ServiceRequest(endpoints::user_delete).pathId("10003"))), 0);
  // The details of 10003 can still be read after the friendship has ended.
  auto details = run(ServiceRequest(endpoints::report_getuserdoquestioninfo).pathId("10003"));
  EXPECT_EQ(details["RealName"], "新同学小周");
  EXPECT_TRUE(details["LocationName"].is_null());
}

TEST(FriendAcceptTest, FriendIDMustBeDigitsOfAnObject) {
  struct Case {
    std::string expandInfo;
    std::optional<std::string> id;
  };
  // FriendID may be text or a number and comes out as text either way. Text that is not all
  // digits, an array in place of the object, and empty text give no ID.
  for (const auto& c : std::vector<Case>{{R"({"FriendID":"10001","RealName":"甲"})", "10001"},
                                         {R"({"FriendID":10001})", "10001"},
                                         {R"({"FriendID":"../1"})", std::nullopt},
                                         {R"(["10001"])", std::nullopt},
                                         {"", std::nullopt}}) {
    MsgModel model;
    model.expandInfo = c.expandInfo;
    EXPECT_EQ(FriendAccept::friendIDOf(model), c.id) << c.expandInfo;
  }
}

}  // namespace
}  // namespace zorbe
