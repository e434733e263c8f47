// The mission lists' paper queries search the (userID, createTime) index.
#include "practice/MissionCenterViewController.h"
#include "practice/MissionListViewController.h"
#include "tests/content/TracedContentRoads.h"
#include "tests/practice/MissionFixture.h"

namespace zorbe::test {
namespace {

using MissionQueryPlanTest = MissionTest;

// Records the statements the lists really run, then asks SQLite how it would carry out each one.
TEST_F(MissionQueryPlanTest, PaperQueriesUseTheUserAndTimeIndex) {
  const auto now = platform::time::now();
  storePaper("1", before(now, 10));
  std::set<std::string> texts;
  {
    // The trace covers only the list calls; the explain statements come after its block.
    StatementTrace trace;
    MissionCenterViewController::tileRecords(kPupil, now);
    for (long tag : {1001, 1002, 1003, 1004}) MissionListViewController::recordsOfTab(tag, kPupil, now, 30);
    texts = trace.texts();
  }
  std::size_t checked = 0;
  for (const auto& text : texts) {
    // Statements without a lower bound on createTime are not checked.
    if (text.find("from Paper") == std::string::npos || text.find("createTime>=") == std::string::npos)
      continue;
    ++checked;
    std::string details;
    SqlStatement rows(DataBase::openDB(), "explain query plan " + text);
    while (rows.next()) details += rows.text(3) + "\n";
    EXPECT_NE(details.find("idx_Paper_user_createTime"), std::string::npos) << text << "\n" << details;
    // A temporary B-tree would mean a separate sort, although the index already gives the time
    // order.
    EXPECT_EQ(details.find("USE TEMP B-TREE FOR ORDER BY"), std::string::npos) << text << "\n" << details;
  }
  // Without this, a change in wording that made the filter match nothing would pass unnoticed.
  EXPECT_GE(checked, 4u) << "the trace saw the lists' paper queries";
}

}  // namespace
}  // namespace zorbe::test
