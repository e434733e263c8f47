// New practice by outline and its settings panel.
#include "answering/PaperViewController.h"
#include "app/BookView.h"
#include "app/VBTitleButton.h"
#include "content/OutLineInfo.h"
#include "content/Subject.h"
#include "content/UserPrInfoWithOutLine.h"
#include "platform/net/Reachability.h"
#include "platform/text/Text.h"
#include "practice/ExamViewExtSeetingView.h"
#include "practice/NewExamCell.h"
#include "practice/NewExamViewController.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinServer.h"
#include "tests/practice/MissionFixture.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;
using standin::StandinScript;

// Checks the settings panel apart from any screen: a test saves an exam setting, builds a panel
// from it, then reads the sliders and labels directly or moves them through the driver.
class SettingsPanelTest : public MissionTest {
 protected:
  // Starts from the default setting, so the other keys keep their usual values. The save has to
  // come before the construction, because the panel takes its start state from the stored setting.
  std::shared_ptr<ExamViewExtSeetingView> panelWith(const std::string& tiliang, const std::string& danxuan) {
    auto setting = SystemConfig::defaultExamSetting();
    setting["tiliang"] = tiliang;
    setting["danxuan"] = danxuan;
    database_.config()->saveExamSetting(setting);
    return std::make_shared<ExamViewExtSeetingView>(platform::Rect{0, 0, 280, 100});
  }
};

// A danxuan of "1" means choice mode, where tiliang is the number of questions; "0" means compound
// mode. The choice slider's range starts at 1, so its position and its label can differ: with
// "0"/"1" the slider rests at 1 while the label reads 0题, and with "1"/"0" the label again reads
// 0题 because the count belongs to the other slider.
TEST_F(SettingsPanelTest, StartStatesFollowTheSavedSetting) {
  struct Row {
    std::string tiliang, danxuan;
    float choice, compound;
    std::string choiceText, compoundText;
  };
  const Row rows[] = {
      {"10", "1", 10, 0, "10题", "0题"},
      {"1", "0", 1, 1, "0题", "1题"},
      {"7", "1", 7, 0, "7题", "0题"},
      {"0", "1", 1, 0, "0题", "0题"},
  };
  for (const auto& row : rows) {
    auto panel = panelWith(row.tiliang, row.danxuan);
    EXPECT_FLOAT_EQ(panel->XuanZeSlider->value(), row.choice) << row.tiliang << "/" << row.danxuan;
    EXPECT_FLOAT_EQ(panel->FuHeSlider->value(), row.compound) << row.tiliang << "/" << row.danxuan;
    EXPECT_EQ(panel->xztValue->text, row.choiceText) << row.tiliang << "/" << row.danxuan;
    EXPECT_EQ(panel->fhtValue->text, row.compoundText) << row.tiliang << "/" << row.danxuan;
    EXPECT_FLOAT_EQ(panel->XuanZeSlider->minimumValue, 1);
    EXPECT_FLOAT_EQ(panel->XuanZeSlider->maximumValue, 10);
  }
}

// Runs as one sequence on one panel, so each step starts from the slider positions the previous
// step left behind. Reordering the steps would change what the later expectations mean.
TEST_F(SettingsPanelTest, DragsAndReleasesKeepTheTwoModesApart) {
  auto panel = panelWith("10", "1");
  auto& choice = *panel->XuanZeSlider;
  auto& compound = *panel->FuHeSlider;
  // The compound slider past the middle: compound mode.
  driver.pan(compound, {0.8 * 140, 0});
  EXPECT_FLOAT_EQ(compound.value(), 1);
  EXPECT_FLOAT_EQ(choice.value(), 1);
  EXPECT_EQ(panel->xztValue->text, "0题");
  EXPECT_EQ(panel->fhtValue->text, "1题");
  // Back below the middle: choice mode, and the choice slider at 1 jumps to 10.
  driver.pan(compound, {-0.8 * 140, 0});
  EXPECT_FLOAT_EQ(compound.value(), 0);
  EXPECT_FLOAT_EQ(choice.value(), 10);
  EXPECT_EQ(panel->xztValue->text, "10题");
  EXPECT_EQ(panel->fhtValue->text, "0题");
  // The choice slider moves in whole steps and drops compound mode.
  compound.setValue(1);
  // The compound slider was just set back to 1 so that the drop to 0 checked below is a real
  // change. The drag is 0.35 * 140 = 49 points to the left, starting from 10.
  driver.pan(choice, {-0.35 * 140, 0});
  // Casting to int cuts off any fraction, so the equality holds just for a whole number. The exact
  // step reached is left open.
  EXPECT_FLOAT_EQ(choice.value(), static_cast<float>(static_cast<int>(choice.value())));
  EXPECT_FLOAT_EQ(compound.value(), 0);
  EXPECT_EQ(panel->fhtValue->text, "0题");
  // Exactly 0.5 on release is choice mode.
  compound.setValue(0.5f);
  // Calls the release handler directly, so it sees exactly 0.5, a value that a float holds without
  // rounding. A simulated drag could land slightly to either side of the boundary.
  panel->TouchUpEnded(compound);
  EXPECT_FLOAT_EQ(compound.value(), 0);
  EXPECT_EQ(panel->fhtValue->text, "0题");
}

class NewPracticeTest : public MissionTest {
 protected:
  NewPracticeTest() {
    PaperViewController::modelsHeadlessPages = false;
    // The token is issued from the store of this fixture's own server, for the pupil the tests act
    // as, so that requests from the screen carry a token this server knows.
    database_.config()->setAccessToken(
        standin::StandinAccounts::issueToken(standin_.server().store(), kPupil));
  }
  ~NewPracticeTest() override {
    PaperViewController::modelsHeadlessPages = true;
    // Resetting here rather than at the end of the offline test also covers the case where an
    // assertion leaves that test early.
    platform::Reachability::setForcedOff(false);
  }
  // The subject has to be set before the push, since the screen chooses what to show while it
  // opens. An id of 0 means that the opener asked for none.
  std::shared_ptr<NewExamViewController> open(int subjectId = 0) {
    auto screen = std::make_shared<NewExamViewController>();
    screen->currentSubjectId = subjectId;
    nav->pushViewController(screen, false);
    settleWork();
    return screen;
  }
  // Reads the ids from the same lookup by grade that the app offers, so the expected subjects
  // follow the stored order instead of being fixed in the test.
  static std::vector<std::string> gradeSubjects() {
    std::vector<std::string> ids;
    for (const auto& subject : Subject::GetExamSubjectArrayByGradeID("7")) ids.push_back(subject->SubjectID);
    return ids;
  }
  StandinFixture standin_;
};

// The order of choice is the opener's subject, then the saved one, then the second of the grade. A
// saved subject counts just when the grade has it: 102 is not in grade 7, so grade[1] is shown.
TEST_F(NewPracticeTest, TheSubjectShownIsTheOneAskedForInTheGradeElseTheSecond) {
  const auto grade = gradeSubjects();
  // The third entry serves as the saved subject, which keeps it distinct from grade[1], the
  // fallback.
  ASSERT_GE(grade.size(), 3u);
  struct Row {
    const char* what;
    int asked;
    long long saved;
    std::string shown;
  };
  const Row rows[] = {
      {"nothing asked or saved", 0, 0, grade[1]},
      {"saved", 0, std::stoll(grade[2]), grade[2]},
      {"another grade's subject saved", 0, 102, grade[1]},
      {"given by the opener", std::stoi(grade[0]), std::stoll(grade[2]), grade[0]},
  };
  for (const auto& row : rows) {
    // Saved anew for each row, because the visit before it left its own shown subject in the
    // setting.
    database_.config()->saveOldselectedBtnTagWithSubject(row.saved);
    auto screen = open(row.asked);
    ASSERT_TRUE(screen->currentSubject) << row.what;
    EXPECT_EQ(screen->currentSubject->SubjectID, row.shown) << row.what;
    EXPECT_EQ(screen->subjectChoiceBtn->currentTitle(), screen->currentSubject->SubjectName) << row.what;
    nav->popToRootViewControllerAnimated(false);
    // After the screen is gone the saved subject is the one shown, even where the fallback
    // replaced an unusable value such as 102.
    EXPECT_EQ(database_.config()->getOldselectedBtnTagWithSubject(), std::stoll(row.shown)) << row.what;
  }
  auto one = std::make_shared<Subject>();
  one->SubjectID = "202";
  // With a single subject there is no second one to fall back to, so the first is used; an empty
  // list gives null.
  EXPECT_EQ(NewExamViewController::subjectToShow(0, {one}), one) << "a grade of one subject";
  EXPECT_EQ(NewExamViewController::subjectToShow(0, {}), nullptr);
}

// The bar is 34 points high in full. A rank of 50 fills 34 * 50 / 100 = 17 and 51 fills 17.34, and
// the colour changes between these two values. A rank of 0 has no bar.
TEST_F(NewPracticeTest, ARowShowsTheCountInGreyAndTheRankAsABar) {
  struct Row {
    std::string pr;
    bool bar;
    double fill;
    platform::Color colour;
  };
  const Row rows[] = {
      {"0", false, 0, {}},
      {"50", true, 17, platform::Color::rgb255(254, 207, 13)},
      {"51", true, 34 * 51 / 100.0, platform::Color::rgb255(235, 85, 91)},
  };
  for (const auto& row : rows) {
    NewExamCell cell;
    auto outline = std::make_shared<OutLineInfo>();
    outline->OutLineName = "有理数";
    outline->QuestionCount = "12";
    outline->Pr = row.pr;
    cell.setOutLineInfo(outline);
    auto title = cell.titleView.lock();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, "有理数(12题)");
    // The title is one text in two runs, the name at size 18 and the count with its brackets at
    // size 14.
    ASSERT_EQ(title->attributedRuns().size(), 2u);
    EXPECT_EQ(title->attributedRuns()[1].text, "(12题)");
    EXPECT_DOUBLE_EQ(title->attributedRuns()[1].font.size, 14);
    EXPECT_DOUBLE_EQ(title->attributedRuns()[0].font.size, 18);
    EXPECT_EQ(title->frame(), (platform::Rect{10, 0, 320 - 64, 43}));
    // The cell keeps weak pointers to its bar views, so an expired one shows that no bar view is
    // alive, rather than one that is merely hidden.
    EXPECT_EQ(cell.prBgView.expired(), !row.bar) << row.pr;
    if (row.bar) {
      auto fill = cell.prFillView.lock();
      ASSERT_TRUE(fill);
      EXPECT_DOUBLE_EQ(fill->frame().height(), row.fill) << row.pr;
      // The bottom edge stays at 34 whatever the height, so the bar grows upwards: at 50 its top
      // lies at 34 - 17 = 17.
      EXPECT_DOUBLE_EQ(fill->frame().maxY(), 34) << row.pr;
      EXPECT_EQ(fill->backgroundColor(), row.colour) << row.pr;
    }
  }
}

// Opens one screen and asks for the ranks again with a new reply per row. The three replies that
// must leave "0" come first, so a 64 stored by the last one cannot disturb them.
TEST_F(NewPracticeTest, RanksFromTheServiceReachTheShownOutlinesOnlyFromAnArray) {
  auto screen = open(202);
  ASSERT_FALSE(screen->outLineData.empty());
  const std::string outlineID = screen->outLineData.front()->OutLineID;
  struct Row {
    const char* what;
    StandinScript reply;
    std::string pr;
  };
  // The object has a valid id and a rank of 40 and still changes nothing, as the outermost type
  // decides. In the last row the id is sent as a number, yet must be matched with the outline's
  // id, which is text.
  const Row rows[] = {
      {"an error", StandinScript::json({{"error", "10002"}}), "0"},
      {"an object", StandinScript::json({{"id", outlineID}, {"pr", 40}}), "0"},
      {"an empty list", StandinScript::json(ordered_json::array()), "0"},
      {"a rank",
       StandinScript::json(
           ordered_json::array({{{"id", std::stoll(outlineID)}, {"pr", 64}, {"subjectid", 202}}})),
       "64"},
  };
  for (const auto& row : rows) {
    standin_.script("/question/outlinepr_m/202", row.reply);
    screen->updatePrInterfaceWithTap();
    settleWork();
    EXPECT_EQ(screen->outLineData.front()->Pr, row.pr) << row.what;
  }
  auto sent = standin_.requestsTo("/question/outlinepr_m/202");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().param("accessToken"), database_.config()->accessToken());
}

// Follows a practice from the tap on an outline to the open paper. In choice mode the slider gives
// the count, so 7 is saved as "7" with templates "1,2,3". In compound mode the choice slider's 4
// is ignored and "1" is saved with templates "4,5,6".
TEST_F(NewPracticeTest, StartingAPracticeSavesTheSettingAndOpensTheGeneratedPaper) {
  auto screen = open(202);
  ASSERT_FALSE(screen->outLineData.empty());
  auto outline = screen->outLineData.front();
  struct Row {
    const char* what;
    float choice, compound;
    std::string tiliang, danxuan, fuhe, templates;
  };
  const Row rows[] = {
      {"seven choice questions", 7, 0, "7", "1", "0", "1,2,3"},
      {"one compound question", 4, 1, "1", "0", "1", "4,5,6"},
  };
  for (const auto& row : rows) {
    // From the second row on, the paper opened by the row before is still on top and has to go
    // before the next tap.
    nav->popToViewController(*screen, false);
    SIAlertView::resetForTesting();
    screen->outlineTableViewCellClick(outline);
    auto alert = SIAlertView::currentAlertView();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), outline->OutLineName);
    auto panel = std::dynamic_pointer_cast<ExamViewExtSeetingView>(alert->settingViewCustom);
    ASSERT_TRUE(panel);
    // The sliders are moved after the dialog is up, so the saved values show that the panel is
    // read when the practice starts.
    panel->XuanZeSlider->setValue(row.choice);
    panel->FuHeSlider->setValue(row.compound);
    advance(1);
    auto start = driver.find("开始测评");
    ASSERT_TRUE(start) << row.what;
    ASSERT_TRUE(driver.tap(*start)) << row.what;
    // Also stops at the failure dialog, so a generation that went wrong is reported by the checks
    // below instead of by a wait that runs out.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] {
      return std::dynamic_pointer_cast<PaperViewController>(nav->topViewController()) != nullptr ||
             (SIAlertView::currentAlertView() && SIAlertView::currentAlertView()->title() == "温馨提示");
    }));
    settleWork();
    // If nothing was saved, an empty object stands in. Looking up a missing key in it gives null,
    // which differs from the expected text and fails the row without throwing.
    auto setting = database_.config()->getExamSetting().value_or(ordered_json::object());
    EXPECT_EQ(setting["tiliang"], row.tiliang) << row.what;
    EXPECT_EQ(setting["danxuan"], row.danxuan) << row.what;
    EXPECT_EQ(setting["fuhe"], row.fuhe) << row.what;
    // Requests from earlier rows may still be listed, so the newest one is compared.
    auto sent = standin_.requestsTo("/exam/makequizbyrule_m");
    ASSERT_FALSE(sent.empty()) << row.what;
    EXPECT_EQ(platform::text::valueText(sent.back().json(), "TemplateIDs"), row.templates) << row.what;
    auto opened = std::dynamic_pointer_cast<PaperViewController>(nav->topViewController());
    ASSERT_TRUE(opened) << row.what;
    EXPECT_EQ(opened->lastPageType, static_cast<int>(LastPageType::Generated)) << row.what;
    EXPECT_EQ(opened->indexOfCurrentBigQuestion, 0) << row.what;
    const std::string paperID = opened->currentPaper->paperID;
    EXPECT_EQ(paperColumn("hasQuestion", paperID), "1") << row.what;
    EXPECT_EQ(paperColumn("hasAllQues", paperID), "1") << row.what;
    EXPECT_FALSE(opened->currentPaper->questionArray.empty()) << row.what;
    for (const auto& question : opened->currentPaper->questionArray)
      EXPECT_TRUE(question->userAttributes) << row.what << ": an answer record for " << question->questionID;
    EXPECT_DOUBLE_EQ(screen->bookView->alpha(), 0) << row.what;
  }
}

// The connection is switched off after the screen has opened, so opening is unaffected. The checks
// follow the call with no waiting, which means the overlay and the dialog must appear within the
// call itself, and no generation request may go out.
TEST_F(NewPracticeTest, OfflineTheOverlayStaysUntilConfirmed) {
  auto screen = open(202);
  platform::Reachability::setForcedOff(true);
  screen->CreatePaperWithSubjectID("202", "1", "", "0", "10", "1,2,3");
  EXPECT_DOUBLE_EQ(screen->bookView->alpha(), 1);
  ASSERT_NE(SIAlertView::currentAlertView(), nullptr);
  EXPECT_EQ(SIAlertView::currentAlertView()->message(), NewExamViewController::kOfflineText);
  EXPECT_TRUE(standin_.requestsTo("/exam/makequizbyrule_m").empty());
}

}  // namespace
}  // namespace zorbe::test

namespace zorbe::test {
namespace {

// The first three rows fail while the paper is being generated and need no script for the bodies.
// The last gets a paper, 7101, and fails in the second request. Each one must end with its dialog,
// the overlay gone and the practice screen still on top.
TEST_F(NewPracticeTest, AFailedGenerationOrBodyFetchShowsItsDialogAndOpensNothing) {
  auto screen = open(202);
  struct Row {
    const char* what;
    StandinScript generation;
    std::optional<StandinScript> bodies;
    std::string message;
  };
  const Row rows[] = {
      {"no questions for the rule", StandinScript::json({{"error", "10001"}}), std::nullopt,
       NewExamViewController::kNoQuestionsText},
      {"an empty reply", StandinScript::text(""), std::nullopt, NewExamViewController::kNoQuestionsText},
      {"no connection", StandinScript::dropped(), std::nullopt, NewExamViewController::kFailureText},
      {"bodies that are not a list",
       StandinScript::json({{"PaperID", 7101}, {"SubjectID", 202}, {"QuestionIDs", {900101}}}),
       StandinScript::text("not a list"), NewExamViewController::kFailureText},
  };
  for (const auto& row : rows) {
    // Without this the dialog of the row before would satisfy the wait below at once.
    SIAlertView::resetForTesting();
    standin_.script("/exam/makequizbyrule_m", row.generation);
    if (row.bodies) standin_.script("/update/questions1", *row.bodies);
    screen->CreatePaperWithSubjectID("202", "720201", "", "0", "10", "1,2,3");
    ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return SIAlertView::currentAlertView() != nullptr; }))
        << row.what;
    settleWork();
    EXPECT_EQ(SIAlertView::currentAlertView()->message(), row.message) << row.what;
    EXPECT_DOUBLE_EQ(screen->bookView->alpha(), 0) << row.what;
    EXPECT_EQ(nav->topViewController(), screen) << row.what;
  }
  // The paper is stored before its bodies are fetched, so the failed fetch leaves its row in
  // place, still marked as having no questions.
  EXPECT_EQ(paperColumn("hasQuestion", "7101"), "0") << "stored as the service made it";
}

}  // namespace
}  // namespace zorbe::test
