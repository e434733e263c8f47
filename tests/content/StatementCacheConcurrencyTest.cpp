#include <set>
#include <thread>
#include <vector>

#include "app/StatementCache.h"
#include "content/Grade.h"
#include "content/Question.h"
#include "content/QuestionItem.h"
#include "tests/content/ContentFixture.h"

namespace zorbe::test {
namespace {

class StatementCacheConcurrency : public ContentTest {
 protected:
  static std::size_t prepared() { return StatementCache::of(DataBase::openDB())->preparedCount(); }
};

// A statement's text is prepared once; later calls reuse it, reset, with fresh values.
TEST_F(StatementCacheConcurrency, CallsReuseTheirPreparedStatements) {
  ASSERT_EQ(Grade::getGradeName("7"), Grade::getGradeName("7"));
  const std::size_t afterFirst = prepared();
  std::set<std::string> names;
  for (const char* grade : {"1", "7", "11", "12"}) names.insert(Grade::getGradeName(grade));
  EXPECT_EQ(prepared(), afterFirst);
  EXPECT_EQ(names.size(), 4u);  // each call saw its own value, not the last call's
  EXPECT_EQ(Grade::getGradeName("nonexistent"), "");
  // A text with something after its statement is found again under the same text.
  executeSql(DataBase::openDB(), "select 1;\n");
  const std::size_t afterTail = prepared();
  for (int i = 0; i < 3; ++i) executeSql(DataBase::openDB(), "select 1;\n");
  EXPECT_EQ(prepared(), afterTail);
}

// The same text asked for while a statement of it is still stepping gets a statement of its own.
TEST_F(StatementCacheConcurrency, ANestedUseOfTheSameTextGetsItsOwnStatement) {
  const std::string query = "select GradeID from GradeInfo order by cast(GradeID as integer)";
  SqlStatement outer(DataBase::openDB(), query);
  ASSERT_TRUE(outer.next());
  const std::string first = outer.text(0);
  {
    SqlStatement inner(DataBase::openDB(), query);
    ASSERT_TRUE(inner.next());
    EXPECT_EQ(inner.text(0), first);
    ASSERT_TRUE(inner.next());
  }
  ASSERT_TRUE(outer.next());
  EXPECT_NE(outer.text(0), first);  // the outer statement kept its place
}

// Threads writing and reading with the same statement texts at once each see their own rows; the
// cache never hands one statement to two of them (ThreadSanitizer watches the steps).
TEST_F(StatementCacheConcurrency, ThreadsUsingTheSameTextsSeeTheirOwnValues) {
  constexpr int kThreads = 6, kRounds = 60;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int round = 0; round < kRounds; ++round) {
        const std::string questionID = "q" + std::to_string(t) + "-" + std::to_string(round);
        QuestionItem::AddQuestionItemToSQLFromQuestionItemArray(
            {QuestionItem::initWithItemID("1", questionID, "A", questionID)});
        Question q;
        q.questionID = questionID;
        auto items = QuestionItem::GetQuestionItemArrayToSQLFromQuestionToSQL(q);
        if (items.size() != 1 || items[0]->itemContent != questionID) ++wrong[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
  EXPECT_EQ(count("select count(*) from QuestionItem where questionID like 'q%'"), kThreads * kRounds);
  // At most one statement per text and thread, however many calls ran.
  EXPECT_LE(prepared(), static_cast<std::size_t>(kThreads) * 8);
}

}  // namespace
}  // namespace zorbe::test
