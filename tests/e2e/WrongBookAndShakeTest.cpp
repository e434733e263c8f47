// The program's wrong-question road: a pupil signed in with wrong answers in two subjects opens the
// wrong-question book, a subject's outlines and a drill, comes back to unchanged counts, finds a
// subject without wrong answers offering new practice, and opens the shake tab's lucky-wheel page,
// all through the script wrong_book_and_shake.zorbe run by the shell's own command loop. The wrong
// answers are stored as a fixture (no screen makes a practice with wrong answers in this road yet);
// the script opens the book from the personal tab's entry.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/CustomTabBar.h"
#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/store/Sandbox.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ShellRoadTest.h"

namespace zorbe {
namespace {

constexpr const char* kPupil = "10001";  // the stand-in's demo pupil, grade 7

class WrongBookAndShakeTest : public test::ShellRoadTest {
 protected:
  static void answer(const std::string& paperID, const std::string& questionID, const std::string& isRight,
                     const std::string& parentID = "0") {
    auto record = QuestionUserAttributes::initWithCreatePaper(paperID, questionID, parentID);
    record->userID = kPupil;
    record->isRight = isRight;
    record->userResult = "A";
    if (!QuestionUserAttributes::AddQuestionUserAttributes(*record))
      QuestionUserAttributes::UpdateQuestionUserAttributesToSQLFormUserAttributes(*record);
  }
  static long long storedWrongAnswers() {
    SqlStatement statement(DataBase::openDB(),
                           "select count(*) from QuestionUserAttributes where userID=? and isRight='0'");
    return statement.bind(1, kPupil).next() ? statement.integer(0) : -1;
  }
};

TEST_F(WrongBookAndShakeTest, TheBookItsDrillAndTheLuckyWheelThroughTheShell) {
  ShellSession session(shellOptions());
  ASSERT_TRUE(startSignedIn(session));
  ASSERT_TRUE(synchronisationEnded());

  // The bank's questions, answered wrong: mathematics 900101 twice, 900104 and a part of the
  // compound 900107 (4), English 900110 (1); a right answer counts for nothing.
  const auto bank = nlohmann::ordered_json::parse(
      platform::readFile(std::string(ZORBE_SOURCE_DIR) + "/standin/bank/questions.json").value_or("[]"));
  for (const auto& object : bank)
    Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(object));
  answer("P1", "900101", "0");
  answer("P2", "900101", "0");
  answer("P1", "900104", "0");
  answer("P1", "900108", "0", "900107");
  answer("P1", "900112", "1");
  answer("P1", "900110", "0");
  const long long wrongBefore = storedWrongAnswers();

  // The script starts on the personal tab, whose entry pushes the book.
  auto tabs = Single::sharedSingle().mainTabBar;
  ASSERT_TRUE(tabs);
  tabs->selectTabFromUser(3);
  advance(1);

  // The script, one command at a time: the reads and loads a command starts run off the main thread
  // and end before the next command.
  const auto script = platform::readFile(test::e2eFile("wrong_book_and_shake.zorbe"));
  ASSERT_TRUE(script);
  std::string shown;
  ASSERT_NO_FATAL_FAILURE(runLines(
      session, *script,
      [&] {
        for (int round = 0; round < 3; ++round) {
          platform::waitForGlobalQueues();
          advance(0.1);
        }
      },
      shown));

  // The drill stored nothing; the page was asked for with the pupil's token, which `show` never prints.
  EXPECT_EQ(storedWrongAnswers(), wrongBefore);
  auto pages = standin_.requestsTo("/mrotatepaper/index");
  ASSERT_EQ(pages.size(), 1u);
  const auto token = pages[0].param("token");
  ASSERT_TRUE(token && !token->empty());
  EXPECT_EQ(shown.find(*token), std::string::npos);
  EXPECT_NE(shown.find("欢乐大转盘"), std::string::npos) << shown;
}

}  // namespace
}  // namespace zorbe
