// The program's answering road: a teacher gives the demo pupil the bank's homework paper, the
// synchronisation brings it to the device, the answering screen opens on it, and a person answers
// every question with the shell's commands (option taps through the question page, submit, give up,
// next, done), reading the page's state with `show` and `expect` on the way. The service must then
// hold every answer exactly as given.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answering/PaperViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "reports/StudyReportViewController.h"
#include "standin/StandinPapers.h"
#include "tests/support/ShellRoadTest.h"

namespace zorbe {
namespace {

using StoredAnswer = standin::StandinPapers::StoredAnswer;
using namespace std::chrono_literals;

constexpr const char* kPupil = "10001";  // the stand-in's demo pupil

class AnsweringRoadTest : public test::ShellRoadTest {
 protected:
  // Runs the loop until the screen's pages have loaded.
  static void settlePages(const PaperViewController& screen) {
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return pagesLoaded(screen); }));
  }
};

TEST_F(AnsweringRoadTest, APupilAnswersABankHomeworkPaperInTheShellAndTheServiceHoldsEveryAnswer) {
  const auto homework = standin_.giveHomework(R"({"username":"13800000000","bankPaper":800001})");
  ASSERT_TRUE(homework);
  const std::string paperID = *homework;

  // The synchronisation brings the paper, its questions and their pictures; the paper opens as the
  // mission centre will open it: the main tab bar hidden, the screen pushed on the visible
  // navigation controller.
  ShellSession session(shellOptions());
  auto screen = openPaper(session, paperID);
  ASSERT_TRUE(screen);
  ASSERT_EQ(screen->currentPaper->questionArray.size(), 8u);
  auto navigation = screen->navigationController();
  ASSERT_TRUE(navigation);

  // The first question: its page as `show` prints it, two taps (the second one counts), submit.
  settlePages(*screen);
  const std::string first = run(session, "wait 1\nshow\n");
  EXPECT_NE(first.find("\"stem\":\"数轴上表示 -3 的点在原点的哪一侧？\""), std::string::npos) << first;
  EXPECT_NE(first.find(R"({"number":"1","label":"A","text":"左侧"})"), std::string::npos) << first;
  EXPECT_NE(first.find(R"("selected":[],"answering":true)"), std::string::npos) << first;
  EXPECT_NE(first.find(R"("revealed":[])"), std::string::npos) << first;
  const std::vector<std::string> questions = {
      "expect 1/8\n"
      "page clickOptions {\"option\":\"2\"}\n"
      "page clickOptions {\"option\":\"1\"}\n"
      "expect \"selected\":[\"1\"]\n"
      "tap dh_tijiao_jt.png\n"
      "expect 正确答案：A 你的答案：A\n"
      "expect \"mark\":\"right\"\n"
      "expect 负数在原点左侧。\n"
      "tap d_next_jt.png\n"
      "wait 1.1\n",
      // Multiple choice, tapped out of order.
      "expect 2/8\n"
      "expect 下列各数中，哪些是负数？\n"
      "page clickOptions {\"option\":\"3\"}\n"
      "page clickOptions {\"option\":\"4\"}\n"
      "page clickOptions {\"option\":\"1\"}\n"
      "page clickOptions {\"option\":\"4\"}\n"
      "expect \"selected\":[\"1\",\"3\"]\n"
      "tap dh_tijiao_jt.png\n"
      "expect 你的答案：A,C\n"
      "tap d_next_jt.png\n"
      "wait 1.1\n",
      // True or false.
      "expect 0 既不是正数也不是负数。\n"
      "page clickOptions {\"option\":\"1\"}\n"
      "tap dh_tijiao_jt.png\n"
      "expect 你的答案：Y\n"
      "tap d_next_jt.png\n"
      "wait 1.1\n",
      // A wrong choice.
      "expect 方程 2x + 3 = 11 的解是？\n"
      "page clickOptions {\"option\":\"3\"}\n"
      "tap dh_tijiao_jt.png\n"
      "expect \"mark\":\"wrong\"\n"
      "tap d_next_jt.png\n"
      "wait 1.1\n",
      // Two written answers given up.
      "expect 5/8\n"
      "tap d_ckda.png\n"
      "expect 正确答案： 50 克\n"
      "tap d_next_jt.png\n"
      "wait 1.1\n",
      "expect 6/8\n"
      "tap d_ckda.png\n"
      "tap d_next_jt.png\n"
      "wait 1.1\n",
      // A compound question: its text above, two parts below.
      "expect 7/8\n"
      "expect 阅读材料：小明从家出发向东走 3 千米，再向西走 5 千米。\n"
      "expect 小明最后在家的哪一侧？\n"
      "page clickOptions {\"option\":\"1\"}\n"
      "tap dh_tijiao_jt.png\n"
      "expect 你的答案：A\n"
      "tap d_next_jt.png\n"
      "wait 1.1\n",
      "expect 小明一共走了 2 千米。\n"
      "tap d_ckda.png\n"
      "tap d_next_jt.png\n"
      "wait 1.1\n",
      // The last question, then done.
      "expect 8/8\n"
      "page clickOptions {\"option\":\"2\"}\n"
      "tap dh_tijiao_jt.png\n"
      "expect 你的答案：B\n"
      "tap d_dtok.png\n"
      "wait 1\n",
  };
  for (const auto& commands : questions) {
    SCOPED_TRACE(commands.substr(0, 40));
    run(session, commands);
    // The next question's page loads off the main thread.
    settlePages(*screen);
  }
  EXPECT_EQ(navigation->topViewController()->typeName(), "ReportResultViewController");

  std::vector<StoredAnswer> expected = {
      {kPupil, paperID, "900101", "A", "1", "1", "0"}, {kPupil, paperID, "900102", "A,C", "1", "1", "0"},
      {kPupil, paperID, "900103", "Y", "1", "1", "0"}, {kPupil, paperID, "900104", "C", "1", "0", "0"},
      {kPupil, paperID, "900105", "", "0", "0", "0"},  {kPupil, paperID, "900106", "", "0", "0", "0"},
      {kPupil, paperID, "900108", "A", "1", "1", "0"}, {kPupil, paperID, "900109", "", "0", "0", "0"},
      {kPupil, paperID, "900112", "B", "1", "1", "1"},
  };
  auto& store = standin_.server().store();
  const long long id = std::stoll(paperID);
  EXPECT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return standin::StandinPapers::answers(store, id).size() >= expected.size(); }, 60s));
  auto received = standin::StandinPapers::answers(store, id);
  std::sort(received.begin(), received.end(),
            [](const auto& a, const auto& b) { return a.questionID < b.questionID; });
  auto lines = [](const std::vector<StoredAnswer>& answers) {
    std::vector<std::string> out;
    for (const auto& a : answers)
      out.push_back(a.userID + " " + a.paperID + " " + a.questionID + " [" + a.answer + "] " + a.isConfirm +
                    " " + a.isRight + " " + a.finish);
    return out;
  };
  EXPECT_EQ(lines(received), lines(expected));
  EXPECT_TRUE(standin::StandinPapers::isSubmitted(store, id));

  // The result screen's study report asks the stand-in with the paper's id; its review opens the
  // wrong questions in the answering screen (code 7). The tip after the sign-in asked once.
  run(session, "expect 测评结果\nexpect 本次打败人数\nexpect 查看错题\ntap #btn_niuzhi\nwait 1\n");
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [&] {
        auto report = std::dynamic_pointer_cast<StudyReportViewController>(navigation->topViewController());
        return report && report->view()->findById("studyBand");
      },
      30s));
  EXPECT_EQ(standin_.requestsTo("/report/getpaperpr/" + paperID).size(), 1u);
  EXPECT_EQ(standin_.requestsTo("/report/getpaperoutlinepr/" + paperID).size(), 1u);
  run(session, "expect 学习报告\nexpect 掌握较好的知识点\ntap back_n\nwait 1\ntap 查看错题\nwait 1\n");
  auto review = std::dynamic_pointer_cast<PaperViewController>(navigation->topViewController());
  ASSERT_TRUE(review);
  EXPECT_EQ(review->lastPageType, static_cast<int>(LastPageType::ReportWrong));
  EXPECT_EQ(review->currentPaper->paperID, paperID);
  EXPECT_EQ(standin_.requestsTo("/report/getuserdoquestioncountgapinfo").size(), 1u);
}

}  // namespace
}  // namespace zorbe
