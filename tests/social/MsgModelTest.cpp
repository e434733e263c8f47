/*
 * Checks how MsgModel turns reply items into records and how its SQL stores, pages, counts, lists
 * and marks them in MsgItem. Most tests build records with message(), insert them with store() and
 * compare the IDs or counts that a query gives back. Some queries take only the partner, not the
 * user, and rely on the fixture having signed in pupil 42. minute() gives the rows rising times,
 * because the order of pages and lists comes from the time first. One test asks SQLite for the
 * plans of the traced statements, and the last one checks the column table without the fixture.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/DataBase.h"
#include "app/SqlStatement.h"
#include "platform/text/Text.h"
#include "social/MsgModel.h"
#include "tests/content/TracedContentRoads.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;

// A stored message: kind, thread, direction, read state and time are what the queries look at.
MsgModel message(const std::string& id, const std::string& from, const std::string& to,
                 const std::string& type = "1", const std::string& parent = "0",
                 const std::string& isRead = "1", const std::string& time = "2015-09-01 08:00:00") {
  MsgModel m;
  m.MsgID = id;
  m.FromUser = from;
  m.ToUser = to;
  m.MsgType = type;
  m.ParentID = parent;
  m.IsRead = isRead;
  m.CreateTime = time;
  // Content, name and picture carry the ID, so a result shows which row it was taken from: "name3"
  // can only come from message 3.
  m.MsgContent = "内容" + id;
  m.otherName = "name" + id;
  m.otherPic = "pic" + id;
  return m;
}

// "yyyy-MM-dd HH:mm:ss" for minute `n` after 08:00, so that rows order by their number.
std::string minute(int n) {
  // Minutes past 59 carry into the hour: 25 gives 08:25:00, 60 gives 09:00:00. The fixed widths
  // make the order of the texts the order of the times.
  char text[32];
  std::snprintf(text, sizeof text, "2015-09-01 %02d:%02d:00", 8 + n / 60, n % 60);
  return text;
}

// Keeps the order of the models, so comparing the result checks the sorting as well as the
// selection.
std::vector<std::string> ids(const std::vector<MsgModel>& models) {
  std::vector<std::string> out;
  for (const auto& m : models) out.push_back(m.MsgID);
  return out;
}

// Both ends are included: range(6, 25) is twenty IDs, one full page.
std::vector<std::string> range(int first, int last) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) out.push_back(std::to_string(i));
  return out;
}

class MsgModelTest : public ::testing::Test {
 protected:
  MsgModelTest() { database.signInAs("42", "7"); }
  // A failed ASSERT_TRUE leaves only this function, not the test that called it; the rows after
  // the failed one are then missing.
  static void store(std::initializer_list<MsgModel> models) {
    for (const auto& m : models) ASSERT_TRUE(MsgModel::AddMsgToSQLFromModel(m)) << m.MsgID;
  }
  // Joins the read states in the order the rows were inserted, such as "1,1,0", so each position
  // stands for one stored message. The condition is pasted into the SQL text, so callers pass
  // literals only.
  static std::string isReadOf(const std::string& rowCondition) {
    SqlStatement statement(DataBase::openDB(),
                           "select group_concat(IsRead, ',') from (select IsRead from MsgItem "
                           "where " +
                               rowCondition + " order by rowid)");
    return statement.next() ? statement.text(0) : "?";
  }
  test::TimeZoneGuard zone{"Asia/Shanghai"};
  DatabaseSandbox database;
};

TEST_F(MsgModelTest, ReplyItemsBecomeTextRecords) {
  struct Case {
    const char* name;
    ordered_json item;
    // Pairs of a pointer to a field and its expected text: a case names just the fields it is
    // about, and the others go unchecked.
    std::vector<std::pair<std::string MsgModel::*, std::string>> expected;
  };
  // The two dates differ by 999 ms and must give the same text, as the fraction of a second is
  // cut, not rounded. An item that is no object still gives a record, with empty fields, rather
  // than an error.
  const Case cases[] = {
      {"numbers become their digits",
       {{"ID", 12}, {"RefferID", 0}, {"MsgType", 5}, {"IsRead", 1}, {"FromUser", 7}, {"ToUser", "42"}},
       {{&MsgModel::MsgID, "12"},
        {&MsgModel::ParentID, "0"},
        {&MsgModel::MsgType, "5"},
        {&MsgModel::IsRead, "1"},
        {&MsgModel::FromUser, "7"},
        {&MsgModel::ToUser, "42"}}},
      {"the system sender", {{"RealName", "系统"}}, {{&MsgModel::otherName, "小禾老师"}}},
      {"an empty name stays empty", {{"RealName", ""}}, {{&MsgModel::otherName, ""}}},
      {"only the exact system name", {{"RealName", "系统管理员"}}, {{&MsgModel::otherName, "系统管理员"}}},
      {"service date in local time",
       {{"CreateTime", "/Date(1400000000000+0800)/"}},
       {{&MsgModel::CreateTime, "2014-05-14 00:53:20"}}},
      {"bare milliseconds, the rest dropped",
       {{"CreateTime", "1400000000999"}},
       {{&MsgModel::CreateTime, "2014-05-14 00:53:20"}}},
      {"no CreateTime", {{"ID", 1}}, {{&MsgModel::CreateTime, ""}}},
      {"a CreateTime without a figure is unknown",
       {{"CreateTime", "/Date()/"}},
       {{&MsgModel::CreateTime, ""}}},
      {"null reads as empty",
       {{"MsgContent", nullptr}, {"RealName", nullptr}, {"ExpandInfo", nullptr}},
       {{&MsgModel::MsgContent, ""}, {&MsgModel::otherName, ""}, {&MsgModel::expandInfo, ""}}},
      {"ExpandInfo text as sent",
       {{"ExpandInfo", R"({"FriendID":7,"RealName":"小明"})"},
        {"IsReply", 0},
        {"UserFace", "http://p/1.png"}},
       {{&MsgModel::expandInfo, R"({"FriendID":7,"RealName":"小明"})"},
        {&MsgModel::IsReply, "0"},
        {&MsgModel::otherPic, "http://p/1.png"}}},
      {"ExpandInfo object as its JSON text",
       {{"ExpandInfo", {{"FriendID", 7}}}},
       {{&MsgModel::expandInfo, R"({"FriendID":7})"}}},
      {"no object",
       "text",
       {{&MsgModel::MsgID, ""}, {&MsgModel::CreateTime, ""}, {&MsgModel::otherName, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MsgModel m = MsgModel::initWithDictionary(c.item);
    for (const auto& [field, value] : c.expected) EXPECT_EQ(m.*field, value);
  }
}

TEST_F(MsgModelTest, AnAbsentExpandInfoIsStoredAsNullAndTheRestAsEmptyText) {
  MsgModel::AddMsgToSQLFromModel(MsgModel::initWithDictionary({{"ID", 3}}));
  // expandInfo is a std::string and could not show null apart from empty text once read back, so
  // the test asks SQL itself.
  SqlStatement probe(DataBase::openDB(),
                     "select ExpandInfo is null, MsgContent is null, MsgContent from MsgItem");
  ASSERT_TRUE(probe.next());
  EXPECT_EQ(probe.integer(0), 1);
  EXPECT_EQ(probe.integer(1), 0);
  EXPECT_EQ(probe.text(2), "");
}

TEST_F(MsgModelTest, HighestIdComparesWholeNumbersAmongTheGivenUsers) {
  // As text "9" would beat "10", and "abc" would beat both. Row 300 belongs to 43 and must not
  // raise the result for 42 alone.
  store({message("9", "1", "42"), message("10", "42", "1"), message("abc", "1", "42"),
         message("300", "1", "43"), message("77", "5", "44"), message("xyz", "45", "1")});
  // The users come as one comma-separated text. An empty part, as in "42,", adds nothing. "42) or
  // (1=1" is compared as a value and matches no user; as SQL it would reach every row and give
  // 300.
  struct Case {
    const char* users;
    const char* expected;
  } cases[] = {
      {"42", "10"},  // not "9": the ids compare as numbers, and a sent row counts
      {"43", "300"}, {"42,43", "300"},     {"42,44", "77"}, {"99", "0"},  // a user without rows
      {"", "0"},     {"42) or (1=1", "0"},                                // bound, never pasted
      {"42,", "10"}, {"45", "0"},  // an id that is no number counts as 0
  };
  for (const auto& c : cases)
    EXPECT_EQ(MsgModel::GetLastMsgIDFormSQLWithUserIDs(c.users), c.expected) << c.users;
}

TEST_F(MsgModelTest, PagesOfAChatCountFromTheNewestAndHoldTwentyOldestFirst) {
  for (int i = 25; i >= 1; --i) {  // stored out of order: the ordering is the time's
    // Odd IDs go from 42 to 7 and even ones back, so a page has to join both directions of the
    // chat.
    store({message(std::to_string(i), i % 2 ? "42" : "7", i % 2 ? "7" : "42", "1", "0", "1", minute(i))});
  }
  // Older than the 25 rows above, so if the partner or the signed-in pupil were ignored, these two
  // would show up at the front of page 1.
  store({message("100", "42", "8", "1", "0", "1", minute(0)),
         message("101", "7", "43", "1", "0", "1", minute(0))});
  // With 25 messages, page 0 holds the newest twenty, 6 to 25, and page 1 the remaining five. A
  // page past the end is empty, and a negative page reads as page 0.
  struct Case {
    const char* page;
    std::vector<std::string> expected;
  } cases[] = {{"0", range(6, 25)}, {"1", range(1, 5)}, {"2", {}}, {"-1", range(6, 25)}};
  for (const auto& c : cases) {
    EXPECT_EQ(ids(MsgModel::GetMsgItemArrayToSQLWithOtherUser("7", c.page)), c.expected) << c.page;
  }
}

TEST_F(MsgModelTest, EqualTimesOrderByTheIdAsANumber) {
  // As text the IDs would sort 10, 100, 9. With equal times only the numeric comparison puts 9
  // first.
  store({message("10", "7", "42", "1", "0", "1", minute(1)),
         message("9", "7", "42", "1", "0", "1", minute(1)),
         message("100", "42", "7", "1", "0", "1", minute(1))});
  EXPECT_EQ(ids(MsgModel::GetMsgItemArrayToSQLWithOtherUser("7", "0")),
            (std::vector<std::string>{"9", "10", "100"}));
  // With false the newest message of either direction counts, here 100, which the pupil sent. With
  // true only the partner's own messages do, which leaves 10.
  EXPECT_EQ(MsgModel::GetLastMsgWithUserID("7", false)->MsgID, "100");
  EXPECT_EQ(MsgModel::GetLastMsgWithUserID("7", true)->MsgID, "10");
}

TEST_F(MsgModelTest, PagesOfAThreadHoldTheUsersNewestRepliesOldestFirst) {
  // The root of the thread. It has ParentID "0", so it is not among its own replies: page 1 below
  // starts at 501, not 500.
  store({message("500", "1", "42", "2", "0", "0", minute(0))});
  for (int i = 1; i <= 25; ++i) {
    store({message(std::to_string(500 + i), i % 2 ? "42" : "1", i % 2 ? "1" : "42", "2", "500", "0",
                   minute(i))});
  }
  // The newest row of all: if replies were not limited to the user, it would end page 0 and push
  // 506 onto page 1.
  store({message("600", "1", "43", "2", "500", "0", minute(30))});  // another pupil's reply
  EXPECT_EQ(ids(MsgModel::GetMsgItemArrayToSQLFromParentIDToSQL("500", "42", "0")), range(506, 525));
  EXPECT_EQ(ids(MsgModel::GetMsgItemArrayToSQLFromParentIDToSQL("500", "42", "1")), range(501, 505));
  EXPECT_TRUE(MsgModel::GetMsgItemArrayToSQLFromParentIDToSQL("500", "42", "2").empty());
}

TEST_F(MsgModelTest, UnreadTotalCountsEveryKindAndTheRowsTheUserSent) {
  // For 42 the unread rows are 1, 2 and 3, of three different kinds, with 2 sent by the pupil. Row
  // 4 is read already and row 5 belongs to 43.
  store({message("1", "1", "42", "0", "0", "0"), message("2", "42", "7", "1", "0", "0"),
         message("3", "7", "42", "3", "0", "0"), message("4", "7", "42", "1", "0", "1"),
         message("5", "7", "43", "1", "0", "0")});
  EXPECT_EQ(MsgModel::UnReadMsgModelCountFormUserID("42"), "3");
  EXPECT_EQ(MsgModel::UnReadMsgModelCountFormUserID("43"), "1");
  EXPECT_EQ(MsgModel::UnReadMsgModelCountFormUserID("99"), "0");
}

TEST_F(MsgModelTest, AChatRowsUnreadNumberCountsItsThreadAndMarkingReadClearsIt) {
  const MsgModel chat = message("10", "7", "42", "1", "0", "0", minute(0));
  store({chat, message("11", "42", "7", "1", "10", "0", minute(1)),
         message("12", "7", "42", "1", "10", "0", minute(2)),
         message("13", "7", "43", "1", "10", "0", minute(3)),   // another pupil's row of the thread
         message("14", "7", "42", "1", "0", "0", minute(4))});  // another thread
  // The count given a chat row takes in the root 10 and its replies 11 and 12, including 11, which
  // the pupil sent. It is narrower than the total without a row, which would add 14.
  EXPECT_EQ(MsgModel::UnReadMsgModelCountFormUserID("42", chat), "3");
  EXPECT_TRUE(MsgModel::UpdateMsgModelIsReadWithMsgID("10", "42"));
  // Marking read changes the table, not records already in memory, so `chat` still says unread.
  // The copy carries the state a fresh load would have.
  MsgModel read = chat;
  read.IsRead = "1";
  EXPECT_EQ(MsgModel::UnReadMsgModelCountFormUserID("42", read), "0");
  EXPECT_EQ(isReadOf("MsgID in ('10','11','12')"), "1,1,1");
  EXPECT_EQ(isReadOf("MsgID in ('13','14')"), "0,0");  // another pupil's row, another thread
  EXPECT_EQ(MsgModel::GetMsgModelToSQLWithMsgID("10")->IsRead, "1");
}

TEST_F(MsgModelTest, ARowOfAnotherKindCountsTheUsersUnreadRowsOfItsKind) {
  // For these kinds the number covers the user's whole kind, while marking read covers one thread.
  // The rows are chosen so that the two differ for announcements.
  const MsgModel feedback = message("20", "1", "42", "2", "0", "0", minute(0));
  const MsgModel announcement = message("30", "1", "42", "0", "0", "0", minute(0));
  const MsgModel request = message("40", "9", "42", "8", "0", "1", minute(0));
  store({feedback, message("21", "1", "42", "2", "20", "0", minute(1)),
         message("22", "42", "1", "2", "0", "1", minute(2)), announcement,
         message("31", "1", "42", "0", "0", "0", minute(3)),
         message("32", "1", "43", "0", "0", "0", minute(3)),  // another pupil's
         request});
  // Feedback counts 20 and 21, one thread, so marking it leaves 0. Announcements count 30 and 31,
  // two roots, so marking 30 leaves 31. The cases use different kinds and cannot disturb each
  // other's numbers.
  struct Case {
    const char* name;
    const MsgModel& row;
    const char* before;
    const char* afterItsThreadIsRead;
  } cases[] = {{"feedback root and its reply", feedback, "2", "0"},
               {"two unread announcements", announcement, "2", "1"},
               {"a read request", request, "0", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MsgModel::UnReadMsgModelCountFormUserID("42", c.row), c.before);
    EXPECT_TRUE(MsgModel::UpdateMsgModelIsReadWithMsgID(c.row.MsgID, "42"));
    EXPECT_EQ(MsgModel::UnReadMsgModelCountFormUserID("42", c.row), c.afterItsThreadIsRead);
  }
}

TEST_F(MsgModelTest, OpeningAChatMarksReadTheThreadsOfEveryRootWithThePartner) {
  store({message("1", "7", "42", "1", "0", "0", minute(1)),    // an older thread with 7
         message("2", "7", "42", "1", "1", "0", minute(2)),    // its reply
         message("3", "42", "7", "1", "0", "0", minute(3)),    // a newer root with 7
         message("4", "7", "42", "1", "3", "0", minute(4)),    // its reply
         message("5", "8", "42", "1", "0", "0", minute(5)),    // another partner
         message("6", "7", "43", "1", "0", "0", minute(6)),    // 7 and another pupil
         message("7", "1", "42", "2", "0", "0", minute(7))});  // feedback
  // Rows 1 to 5 and 7 are the pupil's; row 6 is between 7 and 43.
  EXPECT_EQ(MsgModel::UnReadMsgModelCountFormUserID("42"), "6");
  EXPECT_TRUE(MsgModel::UpdateChatIsReadWithPartner("7", "42"));
  // The seven states stand in the order of storing. Both threads with partner 7, rows 1 to 4, are
  // read; the other partner, the other pupil and the feedback stay unread, which leaves 5 and 7
  // for the count below.
  EXPECT_EQ(isReadOf("1=1"), "1,1,1,1,0,0,0");
  EXPECT_EQ(MsgModel::UnReadMsgModelCountFormUserID("42"), "2");
}

TEST_F(MsgModelTest, TheExistenceTestIsPerUser) {
  // A message exists for its sender and its receiver. Row 8 is in the table, yet for 42 it is as
  // absent as ID 10, which was never stored.
  store({message("8", "7", "43"), message("9", "42", "7")});
  EXPECT_FALSE(MsgModel::IsMsgItemAtSQLFormMsgID("8", "42"));
  EXPECT_TRUE(MsgModel::IsMsgItemAtSQLFormMsgID("8", "43"));
  EXPECT_TRUE(MsgModel::IsMsgItemAtSQLFormMsgID("8", "7"));
  EXPECT_TRUE(MsgModel::IsMsgItemAtSQLFormMsgID("9", "42"));  // sent by the user
  EXPECT_FALSE(MsgModel::IsMsgItemAtSQLFormMsgID("10", "42"));
}

TEST_F(MsgModelTest, TheChatListShowsEachPartnerOnceWithTheNewestMessageAndThePartnersName) {
  store({
      message("1", "8", "42", "1", "0", "0", minute(1)),  // partner 8 wrote first
      message("2", "42", "7", "1", "0", "1", minute(2)),  // partner 7, the pupil started
      message("3", "7", "42", "1", "2", "0", minute(3)),  // 7 answers in the thread
      message("4", "42", "7", "1", "0", "1", minute(4)),  // a second root with 7
      message("5", "42", "7", "1", "4", "1", minute(5)),  // the newest message with 7
      message("6", "42", "9", "1", "0", "1", minute(6)),  // partner 9 never wrote
      message("7", "1", "42", "0", "0", "0", minute(7)),  // an announcement: no chat
      message("8", "7", "43", "1", "0", "0", minute(8)),  // another pupil's chat
  });
  const auto list = MsgModel::GetTalkMsgItemArrayToSQLWithUserID("42");
  // Root 6 is newer than root 4, and root 4 newer than root 1. Partner 7 has two roots but one
  // entry, which shows message 5, the latest one, rather than a root.
  ASSERT_EQ(ids(list), (std::vector<std::string>{"6", "5", "1"}));  // newest root first
  // Partner 9 never wrote, so there is no message to take a name or picture from. Both stay empty
  // instead of showing those of message 6, which the pupil sent.
  EXPECT_EQ(list[0].otherName, "");
  EXPECT_EQ(list[0].otherPic, "");
  // Messages 4 and 5 are the pupil's own, so the name comes from the older message 3, though the
  // entry itself is message 5.
  EXPECT_EQ(list[1].otherName, "name3");  // the newest message 7 wrote
  EXPECT_EQ(list[1].otherPic, "pic3");
  EXPECT_EQ(list[2].otherName, "name1");
  EXPECT_EQ(MsgModel::GetLastMsgWithUserID("7", false)->MsgID, "5");
  EXPECT_EQ(MsgModel::GetLastMsgWithUserID("7", true)->MsgID, "3");
  // No message from this partner gives an empty result, so callers have to test it before they use
  // it.
  EXPECT_FALSE(MsgModel::GetLastMsgWithUserID("9", true));
}

TEST_F(MsgModelTest, KindListsLookupsAndTheReplyMark) {
  store({message("1", "1", "42", "8", "0", "0", minute(1)), message("2", "1", "42", "8", "0", "0", minute(2)),
         message("3", "1", "43", "8", "0", "0", minute(3)), message("4", "1", "42", "8", "2", "0", minute(4)),
         message("5", "1", "42", "0", "0", "0", minute(5))});
  // Unlike the pages of a chat, this list runs newest first. Row 3 is another pupil's, 4 is a
  // reply under 2 and 5 is of another kind. With true as the last argument only the newest row
  // remains.
  EXPECT_EQ(ids(MsgModel::GetMsgItemArrayToSQLWithMsgType("8", "0", "42", false)),
            (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(ids(MsgModel::GetMsgItemArrayToSQLWithMsgType("8", "0", "42", true)),
            (std::vector<std::string>{"2"}));
  EXPECT_TRUE(MsgModel::GetMsgItemArrayToSQLWithMsgType("2", "0", "42", true).empty());

  // The lookup by id is not limited to a user; of two rows with the id, the oldest.
  MsgModel copy = message("3", "1", "42", "8", "0", "0", minute(9));
  // The copy shares ID 3 with the row of pupil 43 but differs in content, which tells below which
  // of the two was found.
  copy.MsgContent = "newer copy";
  store({copy});
  EXPECT_EQ(MsgModel::GetMsgModelToSQLWithMsgID("3")->MsgContent, "内容3");
  EXPECT_FALSE(MsgModel::GetMsgModelToSQLWithMsgID("99"));

  EXPECT_TRUE(MsgModel::updateMsgModelIsReplyWithMsgID("2"));
  EXPECT_EQ(MsgModel::GetMsgModelToSQLWithMsgID("2")->IsReply, "1");
  // The mark touches only the row with the given ID; the others keep the empty IsReply they were
  // stored with.
  EXPECT_EQ(MsgModel::GetMsgModelToSQLWithMsgID("1")->IsReply, "");
}

// Every statement the store's reads and updates run searches an index of MsgItem: the table grows
// with every message of every user of the device.
TEST_F(MsgModelTest, TheStoresStatementsSearchAnIndex) {
  // Mixes senders, receivers, kinds and read states. Every fourth row is a reply to the row before
  // it, so 45 of the 60 are roots.
  for (int i = 1; i <= 60; ++i) {
    store({message(std::to_string(i), std::to_string(40 + i % 5), std::to_string(i % 7), i % 3 ? "1" : "0",
                   i % 4 ? "0" : std::to_string(i - 1), i % 2 ? "0" : "1", minute(i))});
  }
  // Created after the table is filled, so the texts to check come from the calls below. A new read
  // or update of the store should get a call here too, or its plan goes unchecked.
  test::StatementTrace trace;
  const MsgModel chat = message("3", "7", "42", "1", "0", "0");
  const MsgModel notice = message("3", "1", "42", "0", "0", "0");
  MsgModel::IsMsgItemAtSQLFormMsgID("3", "42");
  MsgModel::AddMsgToSQLUnlessStored(message("70", "7", "42"), "42");
  MsgModel::GetMsgItemArrayToSQLWithOtherUser("7", "0");
  MsgModel::GetMsgItemArrayToSQLFromParentIDToSQL("3", "42", "0");
  MsgModel::GetMsgModelToSQLWithMsgID("3");
  MsgModel::GetTalkMsgItemArrayToSQLWithUserID("42");
  MsgModel::GetMsgItemArrayToSQLWithMsgType("0", "0", "42", true);
  MsgModel::UnReadMsgModelCountFormUserID("42");
  MsgModel::UnReadMsgModelCountFormUserID("42", chat);
  MsgModel::UnReadMsgModelCountFormUserID("42", notice);
  MsgModel::UpdateMsgModelIsReadWithMsgID("3", "42");
  MsgModel::UpdateChatIsReadWithPartner("7", "42");
  MsgModel::updateMsgModelIsReplyWithMsgID("3");
  MsgModel::GetLastMsgIDFormSQLWithUserIDs("42,43");
  std::size_t checked = 0;
  for (const auto& text : trace.texts()) {
    // Skips statements on other tables and the inserts, which have no rows to search for. rfind
    // with position 0 tests whether the text starts with the word.
    if (text.find("MsgItem") == std::string::npos || text.rfind("insert", 0) == 0) continue;
    ++checked;
    std::string details;
    // EXPLAIN QUERY PLAN only plans the statement and does not run it, so the updates change
    // nothing here and the parameters can stay unbound. Column 3 holds the readable detail of each
    // step.
    SqlStatement rows(DataBase::openDB(), "explain query plan " + text);
    while (rows.next()) details += rows.text(3) + "\n";
    // Most rows are roots: a search of the roots by the ParentID index reads nearly the whole table.
    const bool rootsOnly =
        text.find("ParentID='0'") != std::string::npos || text.find("MsgType=? and ") != std::string::npos;
    for (const auto& line : platform::text::split(details, "\n")) {
      // SQLite writes SCAN for a step that visits every row and SEARCH for one that narrows by a
      // key. A scan through an index starts with the same words and fails as well.
      EXPECT_NE(line.rfind("SCAN MsgItem", 0), 0u) << text << "\n" << details;
      if (rootsOnly) {
        EXPECT_EQ(line.find("idx_MsgItem_parent"), std::string::npos) << text << "\n" << details;
      }
    }
  }
  // Without this floor the test would pass with nothing checked if the trace recorded no
  // statements or the filter above skipped them all.
  EXPECT_GE(checked, 12u);
}

// The message's column table: insert, select and the update of one column.
TEST(MsgModelTableTest, RoundTripsThroughItsColumnTable) {
  // This test uses no fixture, so it opens its own sandbox, which has to live until the round trip
  // is done. No pupil is signed in.
  DatabaseSandbox sandbox;
  test::roundTrip(MsgModel::columns());
}

}  // namespace
}  // namespace zorbe
