/*
 * Exercises the play-record store through its add and lookup calls, then parses the archive file
 * directly to see what was really written. The store comes from a static accessor, while the
 * sandbox and clock helpers are fixture members and so are built anew for each test. Lookups show
 * which record wins and which positions count; the parsed file shows order, size limit and field
 * types.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <string>
#include <vector>

#include "answering/DatabaseManager.h"
#include "platform/store/Sandbox.h"
#include "tests/support/ManualTime.h"
#include "tests/support/TestSandbox.h"

namespace zorbe {
namespace {

class DatabaseManagerTest : public ::testing::Test {
 protected:
  DatabaseManager& store = DatabaseManager::defaultDatabaseManager();

  // The stored records' identifiers, oldest first, straight from the file.
  static std::vector<std::string> storedIdentifiers() {
    std::vector<std::string> ids;
    const auto bytes = platform::readFile(DatabaseManager::pathOfArchiveFile());
    // An absent file and one that does not parse both give an empty list, so a test that must tell
    // them apart checks the path itself.
    if (!bytes) return ids;
    plist_t root = nullptr;
    plist_from_xml(bytes->data(), static_cast<std::uint32_t>(bytes->size()), &root);
    if (!root) return ids;
    for (std::uint32_t i = 0; i < plist_array_get_size(root); ++i) {
      char* text = nullptr;
      // The nodes belong to root, but the string is a fresh allocation that has to be freed here.
      // A record without the key leaves text null and still adds an entry, so the list's size
      // stays the number of records.
      plist_get_string_val(plist_dict_get_item(plist_array_get_item(root, i), "identifier"), &text);
      ids.emplace_back(text ? text : "");
      free(text);
    }
    plist_free(root);
    return ids;
  }

  TestSandbox sandbox_;
  test::ManualTime time_;
};

TEST_F(DatabaseManagerTest, TheNewestRecordOfAnIdentifierCounts) {
  store.addPlayRecordWithIdentifier("lesson", 0.4);
  store.addPlayRecordWithIdentifier("other", 0.7);
  store.addPlayRecordWithIdentifier("lesson", 0.6);
  // Adding appends and replaces nothing: "lesson" is stored twice, and 0.6 wins over 0.4 because
  // it was added later.
  EXPECT_FLOAT_EQ(store.getProgressByIdentifier("lesson"), 0.6f);
  EXPECT_FLOAT_EQ(store.getProgressByIdentifier("other"), 0.7f);
  EXPECT_EQ(store.getProgressByIdentifier("Lesson"), 0);  // compared exactly
  EXPECT_EQ(storedIdentifiers(), (std::vector<std::string>{"lesson", "other", "lesson"}));
}

TEST_F(DatabaseManagerTest, PositionsNearEitherEndReadAsTheStart) {
  struct Row {
    double stored;
    double read;
  };
  // The kept values are expected as floats widened to double: 0.9 comes back as about 0.89999998,
  // too far from 0.9 for EXPECT_DOUBLE_EQ.
  const Row rows[] = {
      {0.9, static_cast<float>(0.9)},    // just under 0.9 in single precision: kept
      {0.05, static_cast<float>(0.05)},  // the lower bound itself: kept
      {0.5, 0.5},
      {0.95, 0},
      {0.049, 0},
      {1.0, 0},
  };
  for (const auto& row : rows) {
    // One key serves all rows, so 0.95 follows a valid 0.5 and must still read 0: a newest record
    // out of range does not fall back to an older one.
    store.addPlayRecordWithIdentifier("k", row.stored);
    EXPECT_DOUBLE_EQ(store.getProgressByIdentifier("k"), row.read) << row.stored;
  }
}

TEST_F(DatabaseManagerTest, NoFileOrAnUnreadableOneReadsAsNothingAndTheNextAddStartsAFreshList) {
  EXPECT_EQ(store.getProgressByIdentifier("never"), 0);
  EXPECT_FALSE(std::filesystem::exists(DatabaseManager::pathOfArchiveFile()));

  // The first text fails to parse; the second parses but has a dictionary where the list of
  // records belongs. Both must be replaced by the next add.
  for (const std::string junk : {"not a property list", "<?xml version=\"1.0\"?><plist><dict/></plist>"}) {
    ASSERT_TRUE(platform::writeFileAtomically(DatabaseManager::pathOfArchiveFile(), junk));
    EXPECT_EQ(store.getProgressByIdentifier("never"), 0);
    store.addPlayRecordWithIdentifier("fresh", 0.5);
    EXPECT_EQ(storedIdentifiers(), std::vector<std::string>{"fresh"});
    EXPECT_DOUBLE_EQ(store.getProgressByIdentifier("fresh"), 0.5);
  }
}

TEST_F(DatabaseManagerTest, KeepsTheNewestFiftyAndTheEmptyKeyIsAKeyLikeAnyOther) {
  for (int i = 0; i < 51; ++i) store.addPlayRecordWithIdentifier("v" + std::to_string(i), 0.5);
  const auto ids = storedIdentifiers();
  ASSERT_EQ(ids.size(), 50u);
  EXPECT_EQ(ids.front(), "v1");
  EXPECT_EQ(ids.back(), "v50");
  EXPECT_EQ(store.getProgressByIdentifier("v0"), 0);

  store.addPlayRecordWithIdentifier("", 0.25);
  EXPECT_DOUBLE_EQ(store.getProgressByIdentifier(""), 0.25);
  EXPECT_EQ(store.getProgressByIdentifier("v1"), 0);  // pushed out by the 52nd add
  EXPECT_EQ(storedIdentifiers().size(), 50u);
}

TEST_F(DatabaseManagerTest, RecordsCarryTheirTypesAndTheDateOfTheClock) {
  // The clock stands 100 s after 978'307'200 and the date read back is 100, so stored dates count
  // from that instant and not from 1970.
  time_.clock().set(platform::TimePoint{std::chrono::seconds{978'307'200 + 100}});
  store.addPlayRecordWithIdentifier("typed", 0.5);
  const auto bytes = platform::readFile(DatabaseManager::pathOfArchiveFile());
  ASSERT_TRUE(bytes);
  plist_t root = nullptr;
  plist_from_xml(bytes->data(), static_cast<std::uint32_t>(bytes->size()), &root);
  ASSERT_TRUE(root);
  plist_t record = plist_array_get_item(root, 0);
  EXPECT_EQ(plist_dict_get_size(record), 3u);
  EXPECT_EQ(plist_get_node_type(plist_dict_get_item(record, "identifier")), PLIST_STRING);
  EXPECT_EQ(plist_get_node_type(plist_dict_get_item(record, "progress")), PLIST_REAL);
  ASSERT_EQ(plist_get_node_type(plist_dict_get_item(record, "date")), PLIST_DATE);
  std::int32_t sec = 0, usec = 0;
  plist_get_date_val(plist_dict_get_item(record, "date"), &sec, &usec);
  EXPECT_EQ(sec, 100);
  plist_free(root);
}

}  // namespace
}  // namespace zorbe
