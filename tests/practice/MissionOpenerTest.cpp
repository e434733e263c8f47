// The mission opener: where a stored paper opens, the weekly recommended paper, notices.
#include "answering/PaperViewController.h"
#include "app/BookView.h"
#include "content/QuestionUserAttributes.h"
#include "platform/text/Text.h"
#include "platform/ui/ProgressHUD.h"
#include "practice/SelectMissonAction.h"
#include "social/NoticeViewController.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinServer.h"
#include "tests/practice/MissionFixture.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::test {
namespace {

using standin::StandinScript;

// A question with an answer record as the database would give it.
std::shared_ptr<Question> question(const std::string& topic, const std::string& result,
                                   const std::string& isRight) {
  // The answer record is built in memory and hung on the question directly, so openingOf can be
  // tried without a stored paper.
  auto q = std::make_shared<Question>();
  q->parentTopic = topic;
  q->userAttributes = std::make_shared<QuestionUserAttributes>();
  q->userAttributes->userResult = result;
  q->userAttributes->isRight = isRight;
  return q;
}

// Each row is a paper built in memory and the opening expected for it. Taken together, the rows
// fix the rule: index is the first question without an answer. A complete or fully answered paper
// gives History and index 0, otherwise a teacher's name gives Homework and an empty one
// Unfinished. A new kind of paper needs a row here.
TEST(SelectMissonActionOpening, TheFirstUnansweredQuestionAndTheOriginCode) {
  const auto plain = Question::kOrdinary;
  const auto compound = Question::kCompound;
  struct Row {
    const char* what;
    // The questions that were loaded, which may be fewer than questionCount says. The row with two
    // loaded of "3" must not finish the paper, although both of its questions are answered.
    std::vector<std::shared_ptr<Question>> questions;
    std::string isComplete, questionCount, teacherName;
    long long index;
    LastPageType code;
    // True only where opening the paper also completes it: isComplete is still "0", every loaded
    // question is answered, and as many are loaded as questionCount says. The row already at "1"
    // expects false, as there is nothing left to finish.
    bool finishes;
  };
  // Each call makes a new question, so no two rows share an answer record.
  auto unanswered = [&] { return question(plain, "", "0"); };
  auto answered = [&] { return question(plain, "B", "1"); };
  // For a plain question any result counts as an answer unless isRight is "-1". For a compound one
  // only the result 完成 counts: with "A" first and 完成 second the opening stays at 0, while 完成 first
  // and an unanswered plain question second gives 1.
  const Row rows[] = {
      {"no answers, own", {unanswered(), unanswered()}, "0", "2", "", 0, LastPageType::Unfinished, false},
      {"no answers, homework",
       {unanswered(), unanswered()},
       "0",
       "2",
       "王",
       0,
       LastPageType::Homework,
       false},
      {"three answered",
       {answered(), answered(), answered(), unanswered()},
       "0",
       "4",
       "",
       3,
       LastPageType::Unfinished,
       false},
      {"a compound question counts only at 完成",
       {question(compound, "A", "1"), question(compound, "完成", "0")},
       "0",
       "2",
       "",
       0,
       LastPageType::Unfinished,
       false},
      {"a finished compound question is passed",
       {question(compound, "完成", "0"), unanswered()},
       "0",
       "2",
       "",
       1,
       LastPageType::Unfinished,
       false},
      {"an answer with isRight -1 is no answer",
       {answered(), question(plain, "A", "-1")},
       "0",
       "2",
       "",
       1,
       LastPageType::Unfinished,
       false},
      {"finished", {answered(), unanswered()}, "1", "2", "王", 0, LastPageType::History, false},
      {"all answered, not yet finished",
       {answered(), answered()},
       "0",
       "2",
       "",
       0,
       LastPageType::History,
       true},
      {"fewer loaded than the paper has, all answered",
       {answered(), answered()},
       "0",
       "3",
       "",
       0,
       LastPageType::History,
       false},
  };
  for (const auto& row : rows) {
    Paper paper;
    paper.questionArray = row.questions;
    paper.isComplete = row.isComplete;
    paper.questionCount = row.questionCount;
    paper.teacherName = row.teacherName;
    auto opening = SelectMissonAction::openingOf(paper);
    // This must be an ASSERT, because the lines below dereference the opening.
    ASSERT_TRUE(opening) << row.what;
    EXPECT_EQ(opening->index, row.index) << row.what;
    EXPECT_EQ(opening->lastPageType, static_cast<int>(row.code)) << row.what;
    EXPECT_EQ(opening->finishesNow, row.finishes) << row.what;
  }
  // A paper that promises three questions but has none loaded gives no opening at all, and the
  // caller has to handle that.
  Paper empty;
  empty.questionCount = "3";
  EXPECT_FALSE(SelectMissonAction::openingOf(empty)) << "no question loaded";
}

// Runs the action against a stored paper or notice, with a real navigation stack. The page
// factories are replaced, so a test can tell from a page's title what was opened.
class SelectMissonActionTest : public MissionTest {
 protected:
  SelectMissonActionTest() {
    // This flag is static and so outlives the test. The destructor sets it back to true; without
    // that, tests that run later in the same process would see the changed value.
    PaperViewController::modelsHeadlessPages = false;
    action->viewController = root;
    action->bookView = book;
    // The title carries the whole address, so a row can check both that a web page was chosen and
    // which address it was given.
    action->screens.webPage = [this](const std::string& url) {
      auto page = std::make_shared<platform::ViewController>();
      page->title = "web " + url;
      return page;
    };
    action->screens.htmlPage = [](const std::string& html) {
      auto page = std::make_shared<platform::ViewController>();
      page->title = "html " + html;
      return page;
    };
  }
  ~SelectMissonActionTest() override { PaperViewController::modelsHeadlessPages = true; }

  // Stores the bank's questions and a paper of them with answer records (answered as given).
  std::shared_ptr<Paper> storeAnsweredPaper(const std::vector<std::pair<long long, std::string>>& answers,
                                            std::map<std::string, std::string> changes = {}) {
    // The IDs are gathered in the order of the answers, and that order becomes the paper's
    // question order. A test can therefore count positions in its own list to know the expected
    // index.
    std::vector<std::string> ids;
    for (const auto& [id, result] : answers) {
      Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(bankQuestion(id)));
      ids.push_back(std::to_string(id));
    }
    // questionIDs is overwritten, as it must match the questions stored above, while emplace
    // leaves a questionCount given by the caller as it is.
    changes["questionIDs"] = platform::text::join(ids, ",");
    changes.emplace("questionCount", std::to_string(answers.size()));
    auto paper = storePaper("801", "2026-01-01 08:00:00", changes);
    // The records come after the paper and carry its ID "801". An empty result makes an unanswered
    // question with isRight "0"; other results are stored as right.
    for (const auto& [id, result] : answers) {
      auto record = QuestionUserAttributes::initWithCreatePaper("801", std::to_string(id), "0");
      record->userResult = result;
      record->isRight = result.empty() ? "0" : "1";
      QuestionUserAttributes::AddQuestionUserAttributes(*record);
    }
    return paper;
  }
  // Gives null when the top screen is not a paper, for instance when the root is still showing, so
  // callers assert on it before use.
  std::shared_ptr<PaperViewController> openedPaper() {
    return std::dynamic_pointer_cast<PaperViewController>(nav->topViewController());
  }

  // Both members are initialised before the constructor's body runs, which is why the body can
  // already wire them together.
  std::shared_ptr<BookView> book = std::make_shared<BookView>(platform::Rect{0, 0, 320, 568});
  std::shared_ptr<SelectMissonAction> action = std::make_shared<SelectMissonAction>();
};

// The tile holds an old copy of the paper. Both stored questions are answered, so opening finishes
// the paper, and the test checks which columns that write touches.
TEST_F(SelectMissonActionTest, AStoredPaperIsReadAfreshAndFinishingItWritesOnlyItsState) {
  auto tile = storeAnsweredPaper({{900101, "A"}, {900102, "B"}});
  tile->isComplete = "0";
  // If the action trusted this copy, two loaded questions against a count of five would not finish
  // the paper, and isComplete would stay "0".
  tile->questionCount = "5";  // a stale copy: the stored paper has two questions
  // An upload marked the paper sent after the tile was read.
  Paper::UpdatePaperToSQLFormDictionary({{"isCommit", "0"}}, "801", kPupil);
  action->selectMissonWithModel(tile);
  // The call returns while the work is still under way; settleWork lets it run to its end before
  // anything is checked.
  EXPECT_TRUE(action->isWorking());
  settleWork();
  auto screen = openedPaper();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->indexOfCurrentBigQuestion, 0);
  EXPECT_EQ(screen->lastPageType, static_cast<int>(LastPageType::History));
  EXPECT_EQ(screen->currentPaper->questionArray.size(), 2u);
  EXPECT_EQ(paperColumn("isComplete", "801"), "1");
  EXPECT_EQ(paperColumn("unFinishCount", "801"), "0");
  // The tile was read before isCommit was changed, so writing the whole tile back would lose the
  // mark. Only the completion columns may be written.
  EXPECT_EQ(paperColumn("isCommit", "801"), "0") << "the upload's mark survives";
  EXPECT_FALSE(action->isWorking());
}

// One answered question followed by two open ones gives index 1. The teacher's name makes it
// Homework, and with questions still open the stored paper must not be marked complete.
TEST_F(SelectMissonActionTest, AStoredPaperOpensAtItsFirstOpenQuestion) {
  auto tile = storeAnsweredPaper({{900101, "A"}, {900102, ""}, {900103, ""}}, {{"teacherName", "王"}});
  action->selectMissonWithModel(tile);
  settleWork();
  auto screen = openedPaper();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->indexOfCurrentBigQuestion, 1);
  EXPECT_EQ(screen->lastPageType, static_cast<int>(LastPageType::Homework));
  EXPECT_EQ(paperColumn("isComplete", "801"), "0");
}

// With no question IDs nothing can be loaded, so there is no opening. The user stays on the root
// screen, sees the failure text, and the action is free for another tap.
TEST_F(SelectMissonActionTest, APaperWithoutLoadableQuestionsShowsTheFailureDialog) {
  auto tile = storePaper("801", "2026-01-01 08:00:00", {{"questionIDs", ""}});
  action->selectMissonWithModel(tile);
  settleWork();
  EXPECT_EQ(nav->topViewController(), root);
  ASSERT_NE(SIAlertView::currentAlertView(), nullptr);
  EXPECT_EQ(SIAlertView::currentAlertView()->message(), SelectMissonAction::kFailureText);
  EXPECT_FALSE(action->isWorking());
}

// Each kind is checked for three things: the screen it pushes, whether the stored notice becomes
// read, and whether the upgrade message appears. Kinds "2" and "4" leave the notice unread, even
// though "2" does open a page.
TEST_F(SelectMissonActionTest, NoticesOpenWhatTheirKindAsks) {
  struct Row {
    std::string typeID;
    bool markedRead;
    std::string pushed;  // the pushed screen's title, "" for none
    bool upgradeMessage;
  };
  // The address of kind "2" is expected with {param1} still in it, so the placeholder reaches the
  // page factory unreplaced.
  const Row rows[] = {
      {"1", true, "", true},
      {"2", false, "web http://www.example.com/page?token={param1}", false},
      {"3", true, "html <p>正文</p>", false},
      {"9999", true, "NoticeViewController", false},
      {"4", false, "", false},
  };
  for (const auto& row : rows) {
    // The table is emptied for each row, so the single notice read back below is the one this row
    // stored.
    SqlStatement(DataBase::openDB(), "delete from MessageNotice").next();
    // Without this the page pushed by the row before would still be on top, and a row that pushes
    // nothing would fail.
    nav->popToRootViewControllerAnimated(false);
    auto notice = storeNotice("21", row.typeID, "2026-01-01 00:00:00", "2099-01-01 00:00:00", "0",
                              "2026-01-01 00:00:00");
    action->selectMissonWithModel(notice);
    settleWork();
    // The notice is read back from the database and not from the object in hand, since the read
    // mark has to be stored. The time asked for lies between the notice's two dates, 2026-01-01
    // and 2099-01-01.
    auto stored = MessageNotice::GetMessageNoticeFromSQLWithUserID(kPupil, "2026-06-01 00:00:00", "all");
    ASSERT_EQ(stored.size(), 1u) << row.typeID;
    EXPECT_EQ(stored.front().IsRead, row.markedRead ? "1" : "0") << row.typeID;
    auto top = nav->topViewController();
    if (row.pushed.empty()) {
      // The order of the branches matters: first no page, then a real notice page by its type, and
      // last the replaced web and html pages, which can only be told apart by title.
      EXPECT_EQ(top, root) << row.typeID;
    } else if (auto page = std::dynamic_pointer_cast<NoticeViewController>(top)) {
      EXPECT_EQ(row.pushed, "NoticeViewController") << row.typeID;
      EXPECT_EQ(page->getTitle(), "通知21");
      EXPECT_EQ(page->detail(), "    内容21");
    } else {
      ASSERT_NE(top, root) << row.typeID;
      EXPECT_EQ(top->title, row.pushed) << row.typeID;
    }
    // The message may be a text in the window or a progress HUD; either one counts as shown.
    EXPECT_EQ(window->findByText(SelectMissonAction::kUpgradeText) != nullptr ||
                  platform::ProgressHUD::HUDForView(*window) != nullptr,
              row.upgradeMessage)
        << row.typeID;
    // A HUD left over from kind "1" would make the next row look as if it had shown the upgrade
    // message too.
    platform::ProgressHUD::hideHUDForView(*window, false);
    advance(2);
  }
}

// The weekly recommended paper against the stand-in.
class RecommendedPaperTest : public SelectMissonActionTest {
 protected:
  RecommendedPaperTest() {
    database_.config()->setAccessToken(
        standin::StandinAccounts::issueToken(standin_.server().store(), kPupil));
    placeholder->examType = "21";
    placeholder->subjectID = "202";
    placeholder->userID = kPupil;
  }
  // Runs until the action has given up or stored the paper's questions, then past the pause before
  // the paper opens.
  void finish(const std::string& paperID = "0") {
    EXPECT_TRUE(platform::RunLoop::main().runUntil(
        [&] { return !action->isWorking() || paperColumn("hasQuestion", paperID) == "1"; }));
    settleWork();
    // The clock is moved past the opening pause even when no paper is expected, so that a late
    // opening would be noticed by the checks on the top screen.
    advance(SelectMissonAction::kOpenDelaySeconds);
  }
  // The argument is put straight into the statement, so it may carry a where clause, as the answer
  // record count does. A query that gives no row returns -1, which no expected count equals.
  static int count(const std::string& table) {
    SqlStatement statement(DataBase::openDB(), "select count(*) from " + table);
    return statement.next() ? static_cast<int>(statement.integer(0)) : -1;
  }

  StandinFixture standin_;
  std::shared_ptr<Paper> placeholder = std::make_shared<Paper>();
};

TEST_F(RecommendedPaperTest, ThePaperIsStoredWithEmptyAnswerRecordsAndOpensHalfASecondLater) {
  nlohmann::ordered_json reply = {{"PaperID", 6001},
                                  {"SubjectID", 202},
                                  {"CreateTime", "1766150000000"},
                                  {"QuestionIDs", {900101, 900102, 900107}},
                                  {"Questions", nlohmann::ordered_json::array()}};
  standin_.script("/exam/makedaypracticepaperbyerrorquestions_m", StandinScript::json(reply));
  action->selectMissonWithModel(placeholder);
  // The book view is shown as soon as the request starts and is hidden again once the paper is
  // open.
  EXPECT_DOUBLE_EQ(book->alpha(), 1);
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return paperColumn("hasQuestion", "6001") == "1"; }));
  settleWork();
  // Stopping 0.01 seconds short and then adding 0.01 checks the pause from both sides: the root is
  // still on top just before, and the paper just after.
  advance(SelectMissonAction::kOpenDelaySeconds - 0.01);
  EXPECT_EQ(nav->topViewController(), root) << "not before half a second";
  advance(0.01);
  auto screen = openedPaper();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->lastPageType, static_cast<int>(LastPageType::Unfinished));
  EXPECT_EQ(screen->indexOfCurrentBigQuestion, 0);
  EXPECT_DOUBLE_EQ(book->alpha(), 0);
  EXPECT_EQ(paperColumn("examType", "6001"), "21");
  EXPECT_EQ(paperColumn("hasAllQues", "6001"), "1");
  // The compound question itself is not counted, only its parts: 900101, 900102 and the two parts
  // of 900107 make 4. Answer records are also kept for the compound question, so there are 3 + 2 =
  // 5 of them.
  EXPECT_EQ(paperColumn("allQuestionCount", "6001"), "4") << "two plain questions and two parts";
  EXPECT_EQ(count("QuestionUserAttributes where paperID='6001'"), 5) << "three questions and two parts";
  auto sent = standin_.requestsTo("/exam/makedaypracticepaperbyerrorquestions_m");
  // One tap must send one request for a paper; a repeat would show here as a second entry.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent.front().json()["subjectid"], "202");
  EXPECT_EQ(sent.front().json()["date"], "");
}

// Whatever is wrong with the reply, the outcome must be the same: the dialog with the failure
// text, the book view hidden, no row in Paper, and the action ready again.
TEST_F(RecommendedPaperTest, AReplyWithoutAUsablePaperShowsTheDialogAndStoresNothing) {
  struct Row {
    const char* what;
    std::optional<StandinScript> reply;  // none: the stand-in's own answer
    std::string subject = "202";
    bool unknownToken = false;
  };
  const Row rows[] = {
      {"a subject without questions", std::nullopt, "999"},
      {"an unknown token", std::nullopt, "202", true},
      {"another error code", StandinScript::json({{"error", "10005"}, {"PaperID", 6002}})},
      {"no question ids",
       StandinScript::json({{"PaperID", 6002}, {"QuestionIDs", nlohmann::ordered_json::array()}})},
      {"an id that is not one", StandinScript::json({{"PaperID", "../6002"}, {"QuestionIDs", {900101}}})},
      {"an empty reply", StandinScript::text("")},
      {"junk", StandinScript::text("<html>oops</html>")},
      {"an array", StandinScript::json(nlohmann::ordered_json::array({1, 2}))},
      {"no connection", StandinScript::dropped()},
  };
  for (const auto& row : rows) {
    // A dialog left from the row before would satisfy the check below even if this row showed
    // none.
    SIAlertView::resetForTesting();
    // A new action for each row means no state is carried over. The page factories are not
    // replaced here, as no row gets as far as opening a page.
    action = std::make_shared<SelectMissonAction>();
    action->viewController = root;
    action->bookView = book;
    if (row.reply) standin_.script("/exam/makedaypracticepaperbyerrorquestions_m", *row.reply);
    if (row.unknownToken) database_.config()->setAccessToken("nobody");
    placeholder->subjectID = row.subject;
    action->selectMissonWithModel(placeholder);
    finish();
    EXPECT_FALSE(action->isWorking()) << row.what;
    ASSERT_NE(SIAlertView::currentAlertView(), nullptr) << row.what;
    EXPECT_EQ(SIAlertView::currentAlertView()->message(), SelectMissonAction::kFailureText) << row.what;
    EXPECT_DOUBLE_EQ(book->alpha(), 0) << row.what;
    EXPECT_EQ(count("Paper"), 0) << row.what;
    EXPECT_EQ(nav->topViewController(), root) << row.what;
  }
}

// The paper's reply is good but the question bodies are not a list. The paper row is stored and
// stays at hasQuestion "0", no answer records are made, and the dialog comes instead of a screen.
TEST_F(RecommendedPaperTest, AFailedBodyFetchLeavesThePaperWithoutQuestions) {
  nlohmann::ordered_json reply = {{"PaperID", 6003}, {"SubjectID", 202}, {"QuestionIDs", {900101}}};
  standin_.script("/exam/makedaypracticepaperbyerrorquestions_m", StandinScript::json(reply));
  standin_.script("/update/questions1", StandinScript::text("not a list"), true);
  action->selectMissonWithModel(placeholder);
  finish();
  ASSERT_NE(SIAlertView::currentAlertView(), nullptr);
  EXPECT_EQ(paperColumn("hasQuestion", "6003"), "0");
  EXPECT_EQ(count("QuestionUserAttributes"), 0);
  EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(RecommendedPaperTest, AStoredPaperIsNotInsertedAgainAndKeepsItsProgress) {
  // The paper is already there with unFinishCount "0" but without its questions. The reply names
  // the same ID, so the action should fetch the questions and leave the progress alone.
  storePaper("6004", "2026-01-01 08:00:00",
             {{"examType", "21"}, {"hasQuestion", "0"}, {"unFinishCount", "0"}, {"questionIDs", "900101"}});
  nlohmann::ordered_json reply = {{"PaperID", 6004}, {"SubjectID", 202}, {"QuestionIDs", {900101}}};
  standin_.script("/exam/makedaypracticepaperbyerrorquestions_m", StandinScript::json(reply));
  action->selectMissonWithModel(placeholder);
  finish("6004");
  EXPECT_TRUE(openedPaper());
  EXPECT_EQ(count("Paper"), 1);
  // Storing the paper afresh would replace this count, so "0" shows that the row was kept, while
  // hasQuestion and allQuestionCount show that it was still brought up to date.
  EXPECT_EQ(paperColumn("unFinishCount", "6004"), "0");
  EXPECT_EQ(paperColumn("hasQuestion", "6004"), "1");
  EXPECT_EQ(paperColumn("allQuestionCount", "6004"), "1");
}

}  // namespace
}  // namespace zorbe::test
