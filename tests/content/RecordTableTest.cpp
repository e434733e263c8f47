/*
 * Checks the column tables that map records to their database rows: each record type has to
 * survive being written and read back, and the SQL texts for aliases and column subsets must
 * follow from the same single list.
 */
#include "app/RecordTable.h"
#include "content/Grade.h"
#include "content/OutLineInfo.h"
#include "content/Paper.h"
#include "content/PointModel.h"
#include "content/Question.h"
#include "content/QuestionExpandTool.h"
#include "content/QuestionItem.h"
#include "content/QuestionResources.h"
#include "content/QuestionUserAttributes.h"
#include "content/Subject.h"
#include "content/User.h"
#include "content/UserPrInfoWithOutLine.h"
#include "tests/content/ContentFixture.h"
#include "tests/support/RecordRoundTrip.h"

namespace zorbe::test {
namespace {

class RecordTableTest : public ContentTest {};

TEST_F(RecordTableTest, EveryRecordRoundTripsThroughItsColumnTable) {
  // The notes table is created by its tool, so this has to come before the round trip of its
  // columns.
  QuestionExpandTool::initialize();
  roundTrip(Paper::columns());
  roundTrip(Question::columns());
  roundTrip(QuestionItem::columns());
  roundTrip(QuestionResources::columns());
  roundTrip(QuestionUserAttributes::columns());
  // The id is left out because storage assigns it; a value written by the test is not what a note
  // normally carries.
  roundTrip(QuestionExpandTool::columns().without({"id"}));
  roundTrip(PointModel::columns());
  roundTrip(OutLineInfo::columns());
  roundTrip(Subject::columns());
  roundTrip(Grade::columns());
  roundTrip(UserPrInfoWithOutLine::columns());
  roundTrip(User::columns());
}

TEST_F(RecordTableTest, AliasAndSubsetsComeFromTheOneList) {
  const auto& table = QuestionItem::columns();
  EXPECT_EQ(table.names("b"), "b.itemID, b.questionID, b.itemValue, b.itemContent");
  EXPECT_EQ(table.select("b"),
            "select b.itemID, b.questionID, b.itemValue, b.itemContent from QuestionItem b");
  // The text ends without a condition and would change each row if run as it stands, so a caller
  // has to add its own where clause.
  EXPECT_EQ(table.without({"itemID"}).update(),
            "update QuestionItem set questionID=?, itemValue=?, itemContent=?");
  EXPECT_EQ(table.only({"itemContent", "itemID"}).names(), "itemID, itemContent");  // the table's order
}

}  // namespace
}  // namespace zorbe::test
