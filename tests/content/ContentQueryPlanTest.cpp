#include "tests/content/ContentFixture.h"
#include "tests/content/TracedContentRoads.h"

namespace zorbe::test {
namespace {

// The statements that loading, answering and counting really run search an index on the tables
// that grow with use instead of scanning them.
class ContentQueryPlanTest : public ContentTest {};

TEST_F(ContentQueryPlanTest, StatementsOnLargeTablesUseIndexes) {
  expectIndexedOnLargeTables(runTracedContentRoads(bank()));
}

}  // namespace
}  // namespace zorbe::test
