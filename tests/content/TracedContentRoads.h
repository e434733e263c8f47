#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/DataBase.h"
#include "app/SqlStatement.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionExpandTool.h"
#include "content/QuestionUserAttributes.h"
#include "platform/text/Text.h"

namespace zorbe::test {

// Records the text of every statement the shared connection runs while it lives.
class StatementTrace {
 public:
  StatementTrace() : db_(DataBase::openDB()) {
    sqlite3_trace_v2(
        db_, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) {
          static_cast<StatementTrace*>(context)->texts_.insert(
              sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
          return 0;
        },
        this);
  }
  ~StatementTrace() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
  StatementTrace(const StatementTrace&) = delete;
  StatementTrace& operator=(const StatementTrace&) = delete;

  const std::set<std::string>& texts() const { return texts_; }

 private:
  sqlite3* db_;
  std::set<std::string> texts_;
};

// Stores the bank's questions in a paper of pupil 7, then loads, answers, notes and counts it as
// the screens do; returns the texts of the statements those roads ran.
inline std::set<std::string> runTracedContentRoads(const nlohmann::ordered_json& bank) {
  std::vector<std::string> ids;
  for (const auto& object : bank) ids.push_back(platform::text::valueText(object, "QuestionID"));
  StatementTrace trace;
  for (const auto& object : bank)
    Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(object));
  Paper paper;
  paper.paperID = "800001";
  paper.questionIDs = platform::text::join(ids, ",");
  Paper::AddPaperToSQLFormUserID("7", paper);
  auto loaded = Question::GetQuestionArrayFromSQLFromPaperID("800001", paper.questionIDs);
  EXPECT_FALSE(loaded.empty());
  if (loaded.empty()) return trace.texts();
  Question::GetQuestionArrayFromSQLFromPaperIDQuestionID("800001", "900107");
  auto answer = *loaded.front()->userAttributes;
  answer.isRight = "0";
  QuestionUserAttributes::UpdateQuestionUserAttributesToSQLFormUserAttributes(answer);
  QuestionExpandTool::updateQuestionExpandBeizhuContent(*answer.questionExpand, "备注");
  QuestionUserAttributes::GetErrorQuestionUserAttributesSubjectCountFormUserID("7", "202");
  QuestionUserAttributes::GetFuHeErrorQuestionUserAttributesCountFormUserID("7", "202");
  Question::GetErrorQuestionFromUserID("7", "720201", "202", "0");
  // The wrong-question book's outline rows and compound pairs.
  QuestionUserAttributes::GetErrorQuestionUserAttributesOutLineCountFormUserID("7", "202");
  Question::GetBigErrorQuestionIDandPaperIDFromUserID("7", "202");
  Paper::GetUnComitPaperArrayAndUnComitQuestionFromUserID("7");
  Paper::IsPaperSQLFormUserID("7", "800001");
  return trace.texts();
}

// The tables that grow with use.
inline const std::vector<std::string> kLargeTables = {"QuestionUserAttributes", "Question ", "QuestionItem",
                                                      "QuestionResources", "t_question_expand"};

// Each traced statement that reads or changes rows of one of `tables` searches an index instead of
// scanning the table; at least `atLeast` such statements were traced.
inline void expectIndexedOnLargeTables(const std::set<std::string>& texts,
                                       const std::vector<std::string>& large = kLargeTables,
                                       std::size_t atLeast = 10) {
  std::size_t checked = 0;
  for (const auto& text : texts) {
    const bool reads = text.rfind("select", 0) == 0 || text.rfind("update", 0) == 0 ||
                       text.rfind("delete", 0) == 0 || text.find(" where not exists") != std::string::npos;
    bool onLarge = false;
    for (const auto& table : large) onLarge = onLarge || text.find(table) != std::string::npos;
    if (!reads || !onLarge) continue;
    ++checked;
    std::string details;
    SqlStatement rows(DataBase::openDB(), "explain query plan " + text);
    while (rows.next()) details += rows.text(3) + "\n";
    // A subquery's rows made once (a grouped count per outline) are not a table: reading them is no scan of
    // one.
    std::set<std::string> materialized;
    for (const auto& line : platform::text::split(details, "\n"))
      if (line.rfind("MATERIALIZE ", 0) == 0) materialized.insert(line.substr(12));
    for (const auto& line : platform::text::split(details, "\n")) {
      const bool scansTable =
          line.rfind("SCAN", 0) == 0 && line != "SCAN CONSTANT ROW" && !materialized.count(line.substr(5));
      EXPECT_FALSE(scansTable) << text << "\n" << details;
    }
  }
  EXPECT_GE(checked, atLeast);  // the trace saw the roads' statements
}

}  // namespace zorbe::test
