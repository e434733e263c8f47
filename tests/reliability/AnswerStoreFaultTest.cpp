// The answering screen storing an answer with its paper row while the store fails: the paper row
// never counts an answer that is not stored, and the answer is stored again on the next try.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "tests/answering/AnsweringFixture.h"
#include "tests/support/FaultyVfs.h"

namespace zorbe::test {
namespace {

class AnswerStoreFaultTest : public AnsweringTest {};

TEST_F(AnswerStoreFaultTest, ThePaperRowNeverCountsAnAnswerThatIsNotStored) {
  FaultyVfs vfs;
  DataBase::resetForTesting();  // the next connection goes through the failing VFS
  int injected = 0, inconsistencies = 0;
  for (const bool persistent : {true, false}) {
    for (int n = 1; n <= 40; ++n) {
      const std::string paperID = std::to_string(900 + n) + (persistent ? "1" : "2");
      auto paper = storedPaper({kSingle, kSingleB}, paperID);
      ASSERT_TRUE(paper);
      auto screen = open(paper, 1);
      vfs.failAt(FaultyVfs::Kind::Write, n, persistent ? SQLITE_FULL : SQLITE_IOERR_WRITE, persistent);
      const int before = vfs.failures();
      screen->lookContent();  // "不会": the answer and the paper's counts
      vfs.disarm();
      const bool hit = vfs.failures() > before;
      injected += vfs.failures() - before;
      DataBase::resetForTesting();
      const bool answerStored = answerColumn("userResult", std::to_string(kSingle), paperID) == "不会";
      const bool paperCounts = paperColumn("unFinishCount", paperID) == "1";
      if (answerStored != paperCounts) {
        ++inconsistencies;
        ADD_FAILURE() << (persistent ? "full disk" : "one failed write") << " at " << n << ": answer "
                      << (answerStored ? "stored" : "not stored") << ", paper "
                      << (paperCounts ? "counts it" : "does not count it");
      }
      nav->popToRootViewControllerAnimated(false);
      if (!hit) break;
    }
  }
  std::printf("answer with its paper row: %d faults injected, %d inconsistencies\n", injected,
              inconsistencies);
  EXPECT_GT(injected, 0);
}

}  // namespace
}  // namespace zorbe::test
