/*
 * Gives content tests a prepared application state: the shared singleton is reset, pointed at the
 * sandbox's documents and configuration, given a signed-in user, and reset again after each test.
 * The sandbox is a member, so it exists before SetUp runs and outlives TearDown.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "content/User.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"
#include "tests/support/DatabaseSandbox.h"

namespace zorbe::test {

// A fresh database sandbox (DatabaseSandbox) with the pupil 7 of grade 7 signed in and the sandbox's
// Documents as the application's.
class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Single::sharedSingle().resetForTesting();
    Single::sharedSingle().setDocumentsDirectory(platform::Sandbox::documents().string());
    Single::sharedSingle().setSystemConfig(database_.config());
    database_.signInAs("7", "7");
  }
  void TearDown() override {
    DataBase::resetForTesting();
    Single::sharedSingle().resetForTesting();
  }

  static void signIn(const std::string& userID, const std::string& gradeID) {
    auto user = std::make_shared<User>();
    user->userID = userID;
    user->gradeID = gradeID;
    Single::sharedSingle().setUserInfo(user);
  }

  // The demo bank's question objects (one of every kind).
  static const nlohmann::ordered_json& bank() {
    // Parsed once, on first use, even when several threads ask together. An unreadable file gives
    // an empty list, so loops over it do nothing, while malformed JSON throws.
    static const nlohmann::ordered_json questions = [] {
      auto text = platform::readFile(std::string(ZORBE_SOURCE_DIR) + "/standin/bank/questions.json");
      return nlohmann::ordered_json::parse(text.value_or("[]"));
    }();
    return questions;
  }
  static nlohmann::ordered_json bankQuestion(long long id) {
    for (const auto& q : bank()) {
      if (q["QuestionID"] == id) return q;
    }
    // An id that is not in the bank gives JSON null.
    return nullptr;
  }

  // Reads the first column of the first row; -1 means the query gave no row, unlike a count of 0.
  static long long count(const std::string& query, const std::vector<std::string>& values = {}) {
    SqlStatement statement(DataBase::openDB(), query);
    return statement.bindAll(values).next() ? statement.integer(0) : -1;
  }

  DatabaseSandbox database_;
};

}  // namespace zorbe::test
