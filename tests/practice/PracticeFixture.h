#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/DataBase.h"
#include "app/SIAlertView.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/UsageStatistics.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/UiTest.h"

namespace zorbe::test {

// The bank's questions of subject 202 (grade 7) used here: 900101 in the outline 720201, 900104 in
// 720202, the compound 900107 with its parts 900108 and 900109; 900110 is of subject 203.
// A fresh database with the bank stored, pupil 7 of grade 7 signed in, and a window whose root is a
// navigation stack.
class PracticeTest : public UiTest {
 protected:
  PracticeTest() {
    Single::sharedSingle().resetForTesting();
    Single::sharedSingle().setDocumentsDirectory(platform::Sandbox::documents().string());
    Single::sharedSingle().setSystemConfig(database_.config());
    database_.signInAs("7", "7");
    platform::UsageStatistics::first().reset();
    platform::UsageStatistics::second().reset();
    for (const auto& object : bank())
      Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(object));
    nav = std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
  }
  ~PracticeTest() override {
    platform::waitForGlobalQueues();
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

  // A stored answer of pupil 7 (or another), right ("1"), wrong ("0") or unmarked ("-1").
  static void answer(const std::string& paperID, const std::string& questionID, const std::string& isRight,
                     const std::string& parentID = "0", const std::string& userID = "7") {
    auto record = QuestionUserAttributes::initWithCreatePaper(paperID, questionID, parentID);
    record->userID = userID;
    record->isRight = isRight;
    record->userResult = "A";
    if (!QuestionUserAttributes::AddQuestionUserAttributes(*record))
      QuestionUserAttributes::UpdateQuestionUserAttributesToSQLFormUserAttributes(*record);
  }

  // Every stored answer record, one line each, in row order.
  static std::vector<std::string> storedAnswers() {
    std::vector<std::string> rows;
    SqlStatement statement(DataBase::openDB(),
                           "select _id, userID, paperID, questionID, isRight, ifnull(userResult, ''), "
                           "ifnull(isCommit, '') from QuestionUserAttributes order by _id");
    while (statement.next()) {
      std::string row;
      for (int column = 0; column < 7; ++column) row += statement.text(column) + "|";
      rows.push_back(row);
    }
    return rows;
  }

  // Lets the background reads end and their results reach the screen.
  void settleReads() {
    for (int round = 0; round < 3; ++round) {
      platform::waitForGlobalQueues();
      runPending();
    }
    driver.settle();
  }

  // Pushes a screen and lets its appearance and its reads end.
  void push(const std::shared_ptr<platform::ViewController>& screen) {
    nav->pushViewController(screen, true);
    advance(1);
    settleReads();
  }

  DatabaseSandbox database_;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<platform::NavigationController> nav;
};

}  // namespace zorbe::test
