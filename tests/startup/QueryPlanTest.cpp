#include <set>
#include <string>

#include "content/OutLineInfo.h"
#include "content/User.h"
#include "content/UserPrInfoWithOutLine.h"
#include "startup/DatabaseUpgrade.h"
#include "tests/content/ContentFixture.h"
#include "tests/content/TracedContentRoads.h"

namespace zorbe::test {
namespace {

// The statements the roads really run use their indexes in a working copy made from the shipped
// copy and in one upgraded from stored version 3 alike (the upgrade creates the shipped indexes).
class QueryPlanTest : public ContentTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(QueryPlanTest, TheRoadsStatementsUseIndexes) {
  if (*GetParam()) {
    ASSERT_TRUE(database_.installWorkingCopyFromFixture(GetParam()));
    database_.config()->setSqlVersions("3");
    DatabaseUpgrade::updateSQL();
  }
  expectIndexedOnLargeTables(runTracedContentRoads(bank()));

  std::set<std::string> lookups;
  {
    StatementTrace trace;
    User user;
    user.userID = "7";
    user.username = "13800000000";
    User::IsUserInfoAtSQL(user);
    User::GetUserInfoFromSQL("13800000000");
    UserPrInfoWithOutLine::IsUserPrSQLFormUserID("7", "720201");
    OutLineInfo::SelectOutLineInfo("720201");
    lookups = trace.texts();
  }
  expectIndexedOnLargeTables(lookups, {"UserInfo", "UserPrInfoWithOutLine", "OutLineInfo"}, 4);
}

INSTANTIATE_TEST_SUITE_P(WorkingCopies, QueryPlanTest, ::testing::Values("", "database_v3.sql"),
                         [](const auto& info) {
                           return *info.param ? std::string("upgradedFromV3") : "shipped";
                         });

}  // namespace
}  // namespace zorbe::test
