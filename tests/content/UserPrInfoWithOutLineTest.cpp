/*
 * Checks how a pupil's rank for an outline is read from a service reply, stored in the local
 * database and read back. Signing in through the sandbox sets the grade that new records carry and
 * that the list reads are limited to, so it has to come before any record is built. store() writes
 * as the screen does, and ranks() turns the rows found into short texts, so that one comparison
 * covers content, order and row count.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/UserPrInfoWithOutLine.h"
#include "tests/support/DatabaseSandbox.h"

namespace zorbe {
namespace {

// The new-practice screen's order: rewrite the pupil's row of the outline in the current grade, or
// insert one.
void store(const nlohmann::ordered_json& object, const std::string& userID) {
  UserPrInfoWithOutLine record(object, userID);
  if (UserPrInfoWithOutLine::IsUserPrSQLFormUserID(record.UserID, record.OutLineID)) {
    UserPrInfoWithOutLine::UpdateUserPrInfoWithOutLinePrValue(record.Pr, record.OutLineID, record.UserID);
  } else {
    UserPrInfoWithOutLine::InserIntoUserPrInfoWithOutLine(record);
  }
}

// Keeps the order of the select, so the expected lists pin that too; a row without an outline id
// shows as "=10".
std::vector<std::string> ranks(const std::string& userID, const std::string& subjectID) {
  std::vector<std::string> result;
  for (const auto& record :
       UserPrInfoWithOutLine::SelectUserPrInfoWithOutLineArrayWithUserID(userID, subjectID)) {
    result.push_back(record->OutLineID + "=" + record->Pr);
  }
  return result;
}

class UserPrInfoWithOutLineTest : public ::testing::Test {
 protected:
  DatabaseSandbox sandbox;
};

TEST_F(UserPrInfoWithOutLineTest, RanksOfTheServiceBecomeWholeNumbers) {
  sandbox.signInAs("42", "7");
  const std::pair<const char*, const char*> cases[] = {
      {R"({"id": 1, "pr": 87.6})", "87"},
      {R"({"id": 1, "pr": "87.6"})", "87"},
      {R"({"id": 1})", "0"},
      {R"({"id": 1, "pr": null})", "0"},
      {R"({"id": 1, "pr": "0"})", "0"},
      {R"({"id": 1, "pr": "abc"})", "0"},
      {R"({"id": 1, "pr": 100})", "100"},
  };
  for (const auto& [object, pr] : cases) {
    UserPrInfoWithOutLine record(nlohmann::ordered_json::parse(object), "42");
    EXPECT_EQ(record.Pr, pr) << object;
    EXPECT_EQ(record.GradeID, "7");
  }
  // A missing id gives an empty outline id, not a "0" or a "(null)" text, and the number 202 is
  // kept as text.
  UserPrInfoWithOutLine noID(nlohmann::ordered_json::parse(R"({"pr": 5, "subjectid": 202})"), "42");
  EXPECT_EQ(noID.OutLineID, "");
  EXPECT_EQ(noID.SubjectID, "202");
}

TEST_F(UserPrInfoWithOutLineTest, ASecondReportRewritesTheRowAndReadsArePerUserAndGrade) {
  sandbox.signInAs("42", "7");
  store({{"id", 720201}, {"pr", 30}, {"subjectid", 202}}, "42");
  store({{"id", 720202}, {"pr", 50}, {"subjectid", 202}}, "42");
  store({{"pr", 10}, {"subjectid", 202}}, "42");
  // The row for 720201 exists in grade 7, so this call takes the update branch: 30 becomes 40 and
  // the row keeps its first place.
  store({{"id", 720201}, {"pr", 40}, {"subjectid", 202}}, "42");
  // Pupil 43 is only the argument here; the grade still comes from the signed-in pupil 42.
  store({{"id", 720201}, {"pr", 90}, {"subjectid", 202}}, "43");
  store({{"id", 720101}, {"pr", 70}, {"subjectid", 201}}, "42");

  EXPECT_EQ(ranks("42", "202"), (std::vector<std::string>{"720201=40", "720202=50", "=10"}));
  EXPECT_EQ(ranks("43", "202"), (std::vector<std::string>{"720201=90"}));
  EXPECT_TRUE(ranks("", "202").empty());
  EXPECT_EQ(UserPrInfoWithOutLine::SelectOutLineInfo("720202", "42")->Pr, "50");
  // An outline without a row still yields a record to dereference, with an empty rank.
  EXPECT_EQ(UserPrInfoWithOutLine::SelectOutLineInfo("720299", "42")->Pr, "");

  // After a change of grade the report inserts a row for the new grade; the rewrite then moves
  // every row of the outline to the current grade.
  sandbox.signInAs("42", "8");
  EXPECT_TRUE(ranks("42", "202").empty());
  store({{"id", 720201}, {"pr", 20}, {"subjectid", 202}}, "42");
  EXPECT_EQ(ranks("42", "202"), (std::vector<std::string>{"720201=20"}));
  store({{"id", 720201}, {"pr", 25}, {"subjectid", 202}}, "42");
  // The grade 7 row that held 40 and the grade 8 row that held 20 both become 25 in grade 8, hence
  // the same entry twice.
  EXPECT_EQ(ranks("42", "202"), (std::vector<std::string>{"720201=25", "720201=25"}));
}

}  // namespace
}  // namespace zorbe
