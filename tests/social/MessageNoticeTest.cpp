#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "social/MessageNotice.h"
#include "standin/StandinAccounts.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;

// A full item whose window is September 2015 unless told otherwise. It has no Url, and it mixes
// numbers and text among its values, as with ID and TypeID, which the record holds as text.
ordered_json item(int id, const std::string& title, const std::string& begin = "2015/09/01 08:00:00",
                  const std::string& end = "2015/09/30 23:59:59") {
  return {{"ID", id},           {"TypeID", "3"},      {"Title", title}, {"Note", "n"},
          {"Body", "<p>b</p>"}, {"BeginTime", begin}, {"EndTime", end}, {"CreateTime", "2015/09/01 08:00:00"},
          {"CreateUser", 1},    {"Icon", ""},         {"Status", 1}};
}

// Reduces a listing to its titles, so that one comparison checks both the choice and the order.
std::vector<std::string> titles(const std::vector<MessageNotice>& notices) {
  std::vector<std::string> out;
  for (const auto& n : notices) out.push_back(n.Title);
  return out;
}

class MessageNoticeTest : public ::testing::Test {
 protected:
  std::vector<MessageNotice> list(const std::string& now, const std::string& filter = "all") {
    return MessageNotice::GetMessageNoticeFromSQLWithUserID("42", now, filter);
  }
  DatabaseSandbox database;
};

TEST_F(MessageNoticeTest, ReplyItemBecomesARecordWithDashedTimes) {
  auto n = MessageNotice::initWithDictionary(item(7, "它's"), "42");
  EXPECT_EQ(n.NoticeID, "7");
  EXPECT_EQ(n.BeginTime, "2015-09-01 08:00:00");
  EXPECT_EQ(n.EndTime, "2015-09-30 23:59:59");
  EXPECT_EQ(n.CreateUser, "1");
  EXPECT_EQ(n.UserID, "42");
  EXPECT_EQ(n.IsRead, "0");
  EXPECT_EQ(n.Url, "");  // missing
  auto withNull = item(8, "t");
  withNull["Url"] = nullptr;
  withNull.erase("Icon");
  auto m = MessageNotice::initWithDictionary(withNull, "42");
  // A null value is stored as the text "<null>". A key that is absent depends on the field: Url
  // becomes empty, as above, while Icon becomes "(null)".
  EXPECT_EQ(m.Url, "<null>");
  EXPECT_EQ(m.Icon, "(null)");
}

TEST_F(MessageNoticeTest, StoredOnceAndTheReadStateSurvivesTheNextFetch) {
  MessageNotice::StoreNoticesFromReply(ordered_json::array({item(7, "旧标题")}), "42");
  auto stored = list("2015-09-15 00:00:00");
  ASSERT_EQ(stored.size(), 1u);
  stored[0].IsRead = "1";
  // Marks the notice read, which the second fetch of the same ID must not undo.
  MessageNotice::UpdateMessageNotice(stored[0]);

  // ID 7 again: the title is replaced, with its quote mark intact, and IsRead stays "1". The entry
  // that is not an object is passed over without stopping the rest.
  MessageNotice::StoreNoticesFromReply(ordered_json::array({item(7, "新标题'引号"), "not an object"}), "42");
  auto again = list("2015-09-15 00:00:00");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].Title, "新标题'引号");
  EXPECT_EQ(again[0].IsRead, "1");
  EXPECT_EQ(list("2015-09-15 00:00:00", "0").size(), 0u);
}

TEST_F(MessageNoticeTest, ListingByWindowReadStateAndIds) {
  MessageNotice::StoreNoticesFromReply(
      ordered_json::array({item(1, "九月"), item(2, "十月", "2015/10/01 00:00:00", "2015/10/31 00:00:00"),
                           item(3, "九月中", "2015/09/10 00:00:00", "2015/09/20 00:00:00"), item(0, "零号"),
                           ordered_json{{"ID", "abc"},
                                        {"Title", "无号"},
                                        {"BeginTime", "2015/09/01 00:00:00"},
                                        {"EndTime", "2015/09/30 00:00:00"}}}),
      "42");
  // Stored for another user in the same window, so it would show up below if the listing did not
  // go by user.
  MessageNotice::StoreNoticesFromReply(ordered_json::array({item(9, "别人的")}), "43");
  // Notice 3 comes ahead of notice 1, and the items with ID 0 and "abc" are left out although
  // their windows include this time.
  EXPECT_EQ(titles(list("2015-09-15 00:00:00")), (std::vector<std::string>{"九月中", "九月"}));
  EXPECT_EQ(titles(list("2015-09-01 08:00:00")), (std::vector<std::string>{}));  // begins now: not yet
  EXPECT_EQ(titles(list("2015-09-30 23:59:59")), (std::vector<std::string>{}));  // ends now: no longer
  EXPECT_EQ(titles(list("2015-10-02 00:00:00")), (std::vector<std::string>{"十月"}));
  // The filter is matched exactly: "all", "0" for unread and "1" for read. Anything else, even
  // "ALL" or empty text, lists nothing.
  for (const char* filter : {"ALL", "", "2"})
    EXPECT_TRUE(list("2015-09-15 00:00:00", filter).empty()) << filter;
  EXPECT_EQ(list("2015-09-15 00:00:00", "0").size(), 2u);
  EXPECT_EQ(list("2015-09-15 00:00:00", "1").size(), 0u);
  EXPECT_TRUE(MessageNotice::IsMessageNoticeAtSQLFormNoticeID("0", "42"));  // stored, never listed
}

TEST_F(MessageNoticeTest, LinksGetASchemeAndTheTokenOnlyOnProductHosts) {
  AppSettings::shared().loadBundle();
  struct Case {
    const char* url;
    const char* address;
  } cases[] = {
      {"apps.zorbe.test/week?t={param1}", "http://apps.zorbe.test/week?t=tok%2Fen"},
      {"https://www.zorbe.test/a?{param1}&{param1}", "https://www.zorbe.test/a?tok%2Fen&{param1}"},
      {"http://evil.example/steal?t={param1}", "http://evil.example/steal?t={param1}"},
      {"https://apps.zorbe.test.evil.example/?t={param1}",
       "https://apps.zorbe.test.evil.example/?t={param1}"},
      {"news.example/http://x", "http://news.example/http://x"},
  };
  for (const auto& c : cases) {
    MessageNotice n;
    n.Url = c.url;
    EXPECT_EQ(n.linkAddress("tok/en"), c.address) << c.url;
  }
}

TEST_F(MessageNoticeTest, FetchFromTheServiceStoresWhatAnArrayReplyHolds) {
  test::StandinFixture standin;
  auto user = database.signInAs("10001", "7");
  auto token = standin::StandinAccounts::issueToken(standin.server().store(), "10001");
  database.config()->setAccessToken(token);
  // The scripted answer serves a single fetch. It is an object and not an array, so nothing is
  // stored from it.
  standin.script("/question/GetMissionList", standin::StandinScript::json({{"error", "10002"}}));
  MessageNotice::GetTheMsgNoticeFromServer();
  EXPECT_FALSE(MessageNotice::IsMessageNoticeAtSQLFormNoticeID("1", "10001"));

  // Words inside the notices do not make the reply a failure.
  standin.script("/question/GetMissionList",
                 standin::StandinScript::json(ordered_json::array({item(5, "error 的含义")})));
  MessageNotice::GetTheMsgNoticeFromServer();
  EXPECT_TRUE(MessageNotice::IsMessageNoticeAtSQLFormNoticeID("5", "10001"));

  MessageNotice::GetTheMsgNoticeFromServer();  // the stand-in's own notices
  MessageNotice::GetTheMsgNoticeFromServer();
  EXPECT_TRUE(MessageNotice::IsMessageNoticeAtSQLFormNoticeID("1", "10001"));
  // In 2020 the scripted notice 5 is long over, its window having ended in September 2015, so it
  // does not add to the three.
  EXPECT_EQ(MessageNotice::GetMessageNoticeFromSQLWithUserID("10001", "2020-01-01 00:00:00", "all").size(),
            3u);  // the stand-in's three notices, stored once
  EXPECT_EQ(standin.requestsTo("/question/GetMissionList").back().param("accessToken"), token);
}

// The notice's column table: insert, select and the update of one column; an empty field is the
// empty text there (the notice window compares its times as texts).
TEST(MessageNoticeTableTest, RoundTripsThroughItsColumnTable) {
  DatabaseSandbox sandbox;
  test::roundTrip(MessageNotice::columns());
}

}  // namespace
}  // namespace zorbe
