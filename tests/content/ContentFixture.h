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
#include "tests/support/TestSandbox.h"

namespace zorbe::test {

// A fresh sandbox with the shipped database, the pupil 7 of grade 7 signed in, and a settings object.
class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DataBase::resetForTesting();
    Single::sharedSingle().resetForTesting();
    Single::sharedSingle().setDocumentsDirectory(platform::Sandbox::documents().string());
    signIn("7", "7");
    Single::sharedSingle().setSystemConfig(std::make_shared<SystemConfig>());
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
    return nullptr;
  }

  static long long count(const std::string& query, const std::vector<std::string>& values = {}) {
    SqlStatement statement(DataBase::openDB(), query);
    return statement.bindAll(values).next() ? statement.integer(0) : -1;
  }

  TestSandbox sandbox_;
};

}  // namespace zorbe::test
