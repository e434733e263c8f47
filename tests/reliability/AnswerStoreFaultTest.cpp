// The answering screen storing an answer with its paper row while the store fails: the paper row
// never counts an answer that is not stored, and the answer is stored again on the next try.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "tests/answering/AnsweringFixture.h"
#include "tests/support/FaultyVfs.h"

namespace zorbe::test {
namespace {

class AnswerStoreFaultTest : public AnsweringTest {
 public:
  using AnsweringTest::advance;
  // The page replies to submit with the option numbers.
  void reply(PaperViewController& screen, const std::vector<std::string>& numbers) {
    screen.submit();
    ASSERT_TRUE(
        screen.paperWebView->headlessPageHost()->sendToNative("getUserAnswers", {{"userAnswers", numbers}}));
    runPending();
  }
  void next(PaperViewController& screen) {
    screen.nextOrDoneButton->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
    advance(PaperViewController::kTurnDuration);
    settle(screen);
  }
};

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

// The other roads that store an answer with the paper's counts: the self-marking of a written
// answer, a skip of a plain question and a skip of a compound question (its open parts given up,
// the compound question finished). A fault at any write leaves the answers and the paper row both
// stored or both as they were, and the log reports them stored exactly when they are.
TEST_F(AnswerStoreFaultTest, SelfMarkingAndSkipsStoreTheAnswerWithItsPaperRowOrNeither) {
  struct Road {
    const char* name;
    std::vector<long long> questions;
    // Brings the opened screen to the step under test (no fault yet).
    std::function<void(AnswerStoreFaultTest&, PaperViewController&)> prepare;
    // The step itself.
    std::function<void(AnswerStoreFaultTest&, PaperViewController&)> act;
    // The answers the step stores: (question, stored value, column).
    std::function<std::vector<std::pair<std::string, std::string>>(PaperViewController&)> answers;
    const char* column;
  };
  auto partsGivenUp = [](PaperViewController& screen) {
    std::vector<std::pair<std::string, std::string>> answers;
    for (const auto& part : screen.currentPaper->questionArray[0]->smallQuestionArray)
      answers.emplace_back(part->questionID, "不会");
    answers.emplace_back(std::to_string(kCompound), "完成");
    return answers;
  };
  const std::vector<Road> roads = {
      {"self-marking",
       {kSubjective, kSingle},
       [](AnswerStoreFaultTest& test, PaperViewController& screen) {
         screen.GetTextAndImageUrls("<p>50 克</p>", {}, "1");
         test.reply(screen, {"1"});  // the written answer stored unmarked
         test.next(screen);          // asks for the self-marking
       },
       [](AnswerStoreFaultTest& test, PaperViewController&) {
         auto* alert = SIAlertView::currentAlertView();
         ASSERT_TRUE(alert);
         alert->buttons.at(0)->tapFromUser();  // "答对了"
         test.advance(PaperViewController::kTurnDuration);
       },
       [](PaperViewController&) {
         return std::vector<std::pair<std::string, std::string>>{{std::to_string(kSubjective), "1"}};
       },
       "isRight"},
      {"skip",
       {kSingle, kSingleB},
       nullptr,
       [](AnswerStoreFaultTest&, PaperViewController& screen) {
         screen.skipButton->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
       },
       [](PaperViewController&) {
         return std::vector<std::pair<std::string, std::string>>{{std::to_string(kSingle), "不会"}};
       },
       "userResult"},
      {"skip of a compound question",
       {kCompound, kSingle},
       nullptr,
       [](AnswerStoreFaultTest&, PaperViewController& screen) {
         screen.skipButton->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
       },
       partsGivenUp,
       "userResult"},
  };

  FaultyVfs vfs;
  DataBase::resetForTesting();  // the next connection goes through the failing VFS
  int injected = 0, inconsistencies = 0, paper = 0;
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    int hits = 0;
    // A full disk, one failed write, one failed sync.
    struct Fault {
      const char* name;
      FaultyVfs::Kind kind;
      int code;
      bool persistent;
    };
    for (const Fault fault : {Fault{"full disk", FaultyVfs::Kind::Write, SQLITE_FULL, true},
                              Fault{"one failed write", FaultyVfs::Kind::Write, SQLITE_IOERR_WRITE, false},
                              Fault{"one failed sync", FaultyVfs::Kind::Sync, SQLITE_IOERR_FSYNC, false}}) {
      bool pastTheLastCall = false;
      for (int n = 1; n <= 80 && !pastTheLastCall; ++n) {
        const std::string paperID = std::to_string(5000 + ++paper);
        auto stored = storedPaper(road.questions, paperID);
        ASSERT_TRUE(stored);
        auto screen = open(stored, 1);
        if (road.prepare) road.prepare(*this, *screen);
        ASSERT_FALSE(HasFatalFailure());
        const auto unfinished = paperColumn("unFinishCount", paperID);
        const auto answers = road.answers(*screen);
        platform::log::CapturedLines log;
        vfs.failAt(fault.kind, n, fault.code, fault.persistent);
        const int before = vfs.failures();
        road.act(*this, *screen);
        vfs.disarm();
        pastTheLastCall = vfs.failures() == before;
        hits += vfs.failures() - before;
        DataBase::resetForTesting();
        int answersStored = 0;
        for (const auto& [question, value] : answers)
          answersStored += answerColumn(road.column, question, paperID) == value;
        const bool paperCounts = paperColumn("unFinishCount", paperID) != unfinished;
        const bool whole = answersStored == static_cast<int>(answers.size());
        if ((answersStored != 0 && !whole) || whole != paperCounts) {
          ++inconsistencies;
          ADD_FAILURE() << fault.name << " at " << n << ": " << answersStored << " of " << answers.size()
                        << " answers stored, paper " << (paperCounts ? "counts them" : "does not count them");
        }
        // The log reports an answer stored exactly when it is (a compound question's own record
        // is not reported).
        for (const auto& [question, value] : answers) {
          if (value == "完成") continue;
          const std::string line = "试卷" + paperID + "试题" + question + "的作答";
          EXPECT_EQ(log.contains(line + "已保存"), whole) << fault.name << " at " << n << ": " << question;
          EXPECT_EQ(log.contains(line + "未能保存"), !whole) << fault.name << " at " << n << ": " << question;
        }
        SIAlertView::resetForTesting();
        nav->popToRootViewControllerAnimated(false);
      }
      EXPECT_TRUE(pastTheLastCall) << fault.name
                                   << ": the road calls the store more often than the sweep tries";
    }
    EXPECT_GT(hits, 0);
    injected += hits;
  }
  std::printf("self-marking and skips with their paper row: %d faults injected, %d inconsistencies\n",
              injected, inconsistencies);
}

}  // namespace
}  // namespace zorbe::test
