#pragma once

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "answering/PaperViewController.h"
#include "app/DataBase.h"
#include "app/SIAlertView.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "content/AnswerSubmission.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"
#include "platform/ui/HeadlessPageHost.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/UiTest.h"

namespace zorbe::test {

// The bank's questions used by the answering tests: one of every kind and a compound one.
inline constexpr long long kSingle = 900101, kMultiple = 900102, kTrueFalse = 900111, kSubjective = 900105,
                           kMultiPart = 900106, kCompound = 900107, kSingleB = 900112;

// The answering screen on a paper stored in a fresh database (pupil 7), under a navigation
// controller in a window, with every "SubmitQuestionAnswer" recorded.
class AnsweringTest : public UiTest {
 protected:
  AnsweringTest() {
    // These tests play the pages' side of each conversation themselves.
    PaperViewController::modelsHeadlessPages = false;
    // A video lesson opened here never loads: its item waits for the test.
    MoviePlayerViewController::itemFactory = [](const std::string& url) {
      return platform::PlayerItem::scriptedItem(url);
    };
    Single::sharedSingle().resetForTesting();
    Single::sharedSingle().setDocumentsDirectory(platform::Sandbox::documents().string());
    Single::sharedSingle().setSystemConfig(database_.config());
    database_.signInAs("7", "7");
    platform::NotificationCenter::defaultCenter().addObserver(
        this, AnswerSubmission::kNotificationName, nullptr, [this](const platform::Notification& n) {
          auto submission = AnswerSubmission::from(n);
          ASSERT_TRUE(submission) << "an unusable \"SubmitQuestionAnswer\"";
          posted.push_back(submission->questionAnswer);
          postedQuestions.push_back(submission->question);
        });
  }
  ~AnsweringTest() override {
    PaperViewController::modelsHeadlessPages = true;
    MoviePlayerViewController::itemFactory = nullptr;
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    SIAlertView::resetForTesting();
    DataBase::resetForTesting();
    Single::sharedSingle().resetForTesting();
  }

  static const nlohmann::ordered_json& bank() {
    static const nlohmann::ordered_json questions = [] {
      auto text = platform::readFile(std::string(ZORBE_SOURCE_DIR) + "/standin/bank/questions.json");
      return nlohmann::ordered_json::parse(text.value_or("[]"));
    }();
    return questions;
  }

  // Stores the bank's questions and a paper of them for pupil 7, and loads it as an opener does.
  std::shared_ptr<Paper> storedPaper(const std::vector<long long>& ids, const std::string& paperID = "801") {
    std::vector<std::string> idTexts;
    for (long long id : ids) {
      for (const auto& q : bank()) {
        if (q["QuestionID"] == id) Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(q));
      }
      idTexts.push_back(std::to_string(id));
    }
    Paper paper;
    paper.paperID = paperID;
    paper.userID = "7";
    paper.subjectID = "202";
    paper.questionIDs = platform::text::join(idTexts, ",");
    paper.questionCount = std::to_string(ids.size());
    paper.unFinishCount = std::to_string(ids.size());
    paper.isComplete = "0";
    paper.rightCount = "0";
    paper.hasQuestion = "1";
    Paper::AddPaperToSQLFormUserID("7", paper);
    return loadedPaper(paperID);
  }
  static std::shared_ptr<Paper> loadedPaper(const std::string& paperID) {
    auto papers = Paper::GetPaperArrayFromSQLFrom({{"paperID", paperID}, {"userID", "7"}}, false);
    if (papers.empty()) return nullptr;
    auto paper = papers.front();
    paper->questionArray = Question::GetQuestionArrayFromSQLFromPaperID(paperID, paper->questionIDs);
    return paper;
  }
  // A stored paper column ("" when there is no row).
  static std::string paperColumn(const std::string& column, const std::string& paperID = "801") {
    SqlStatement statement(DataBase::openDB(),
                           "select " + column + " from Paper where paperID=? and userID='7'");
    statement.bind(1, paperID);
    return statement.next() ? statement.text(0) : std::string("<none>");
  }
  // A stored answer record column of a question.
  static std::string answerColumn(const std::string& column, const std::string& questionID,
                                  const std::string& paperID = "801") {
    SqlStatement statement(DataBase::openDB(), "select " + column +
                                                   " from QuestionUserAttributes where questionID=? and "
                                                   "paperID=? and userID='7'");
    statement.bind(1, questionID);
    statement.bind(2, paperID);
    return statement.next() ? statement.text(0) : std::string("<none>");
  }

  // Opens the screen on the paper as an opener does and lets its pages load.
  std::shared_ptr<PaperViewController> open(std::shared_ptr<Paper> paper, int code, long long first = 0) {
    auto screen = std::make_shared<PaperViewController>();
    screen->currentPaper = std::move(paper);
    screen->indexOfCurrentBigQuestion = first;
    screen->lastPageType = code;
    nav->pushViewController(screen, false);
    settle(*screen);
    return screen;
  }
  // Runs the loop until the screen's pages have loaded.
  void settle(PaperViewController& screen) {
    ASSERT_TRUE(platform::RunLoop::main().runUntil(
        [&] { return !screen.paperWebView->isLoading() && !screen.bigQuestionBodyWebView->isLoading(); }));
  }
  // The names of the messages posted to a page since the host's record was last cleared.
  static std::vector<std::string> names(const platform::WebView& page) {
    std::vector<std::string> out;
    for (const auto& m : page.headlessPageHost()->messages()) out.push_back(m.name);
    return out;
  }

  DatabaseSandbox database_;
  std::shared_ptr<platform::NavigationController> nav =
      std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
  std::shared_ptr<platform::Window> window = [this] {
    auto w = std::make_shared<platform::Window>();
    w->setRootViewController(nav);
    w->makeKeyAndVisible();
    return w;
  }();
  std::vector<nlohmann::ordered_json> posted;
  std::vector<std::shared_ptr<Question>> postedQuestions;
};

}  // namespace zorbe::test
