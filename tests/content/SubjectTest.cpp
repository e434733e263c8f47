/*
 * Checks how the subjects offered to a pupil follow from the subject table and the signed-in
 * user's grade, school system and stream. The lists and the lookup by ID apply these rules while
 * reading, so the same rows give different names or go missing depending on the current user; a
 * test therefore signs in before it queries. Other tests cover translating between names and IDs,
 * wrong-answer counts per subject, and the grades table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/DataBase.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "content/Grade.h"
#include "content/Subject.h"
#include "content/User.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/IdsOf.h"

namespace zorbe {
namespace {

std::vector<std::string> ids(const std::vector<std::shared_ptr<Subject>>& subjects) {
  return test::idsOf(subjects, &Subject::SubjectID);
}

// Swaps the whole subject table for the given rows, numbered from 900 in order. A failed
// ASSERT_TRUE leaves only this helper, not the calling test, and gtest allows it here because the
// function returns void.
void replaceSubjectRows(const std::vector<std::pair<std::string, std::string>>& gradeAndNames) {
  Subject::DeleteAll();
  int id = 900;
  for (const auto& [grade, name] : gradeAndNames) {
    Subject subject;
    subject.SubjectID = std::to_string(id++);
    subject.GradeID = grade;
    subject.SubjectName = name;
    ASSERT_TRUE(Subject::InsertIntoSubjectInfo(subject));
  }
}

class SubjectTest : public ::testing::Test {
 protected:
  // Signs in and then changes the returned user in place. The object is shared with the sandbox,
  // so later queries see the new values. Grade type "1" is the five-four system; stream "1" or "2"
  // picks which senior subjects are hidden and "0" hides none.
  std::shared_ptr<User> user(const std::string& grade, const std::string& gradeType,
                             const std::string& wenLi) {
    auto current = sandbox.signInAs("42", grade);
    current->gradeType = gradeType;
    current->wenLiType = wenLi;
    return current;
  }

  DatabaseSandbox sandbox;
};

TEST_F(SubjectTest, NameTable) {
  // IDs outside the table, such as "106" just past the primary range, as well as empty or
  // non-numeric texts, fall back to the name for all subjects.
  const std::pair<const char*, const char*> cases[] = {
      {"101", "小学语文"}, {"105", "小数竞赛"},  {"211", "初中综合"},  {"310", "文科综合"},
      {"311", "理科综合"}, {"401", "托福TOEFL"}, {"402", "雅思IELTS"}, {"7", "所有科目"},
      {"106", "所有科目"}, {"", "所有科目"},     {"abc", "所有科目"},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(Subject::GetSubjectNameWithSubjectID(id), name) << id;
}

TEST_F(SubjectTest, SeniorStreamsHideTheirSubjectsOnlyInSeniorGrades) {
  const std::vector<std::string> all = {"301", "302", "303", "304", "305", "306", "307",
                                        "308", "309", "310", "311", "401", "402"};
  // Builds the expected list by removing the hidden IDs from the full one, so the order of the
  // remaining subjects is checked too.
  const auto without = [&](std::vector<std::string> hidden) {
    std::vector<std::string> shown;
    for (const auto& id : all) {
      if (std::find(hidden.begin(), hidden.end(), id) == hidden.end()) shown.push_back(id);
    }
    return shown;
  };
  user("12", "0", "1");
  EXPECT_EQ(ids(Subject::GetExamSubjectArrayByGradeID("12")), without({"304", "305", "309"}));
  user("12", "0", "2");
  EXPECT_EQ(ids(Subject::GetExamSubjectArrayByGradeID("12")), without({"306", "307", "308"}));
  user("12", "0", "0");
  EXPECT_EQ(ids(Subject::GetExamSubjectArrayByGradeID("12")), all);
  // The rules look at the user's grade, not at the grade asked for.
  user("9", "0", "1");
  EXPECT_EQ(ids(Subject::GetExamSubjectArrayByGradeID("12")), all);
  EXPECT_EQ(Subject::GetExamSubjectBySubjectID("304", "12")->SubjectName, "高中物理");
  user("12", "0", "1");
  // The lookup by ID obeys the same hiding as the list. It returns null, although the row exists
  // and was found a moment ago for the grade 9 user.
  EXPECT_EQ(Subject::GetExamSubjectBySubjectID("304", "12"), nullptr);
}

TEST_F(SubjectTest, FiveFourSystemShowsGrade6WithTheJuniorPrefix) {
  user("6", "1", "");
  auto subjects = Subject::GetExamSubjectArrayByGradeID("6");
  ASSERT_FALSE(subjects.empty());
  // The primary prefix is replaced while reading: the row's "小学数学" shows as "初中数学", while its
  // grade stays 6.
  EXPECT_EQ(subjects[1]->SubjectName, "初中数学");
  EXPECT_EQ(subjects[1]->GradeID, "6");
  EXPECT_EQ(subjects[1]->LogoName, "shuxueLogo");
  EXPECT_EQ(Subject::GetExamSubjectBySubjectIDnoGradeID("102")->SubjectName, "初中数学");

  // A name without the primary prefix is left as it is; the junior prefix is not simply put in
  // front.
  replaceSubjectRows({{"6", "数学"}});
  EXPECT_EQ(Subject::GetExamSubjectArrayByGradeID("6")[0]->SubjectName, "数学");

  // Under the other school system even a prefixed name stays unchanged, so the replacement depends
  // on the user and not on the row.
  user("6", "0", "");
  replaceSubjectRows({{"6", "小学数学"}});
  EXPECT_EQ(Subject::GetExamSubjectArrayByGradeID("6")[0]->SubjectName, "小学数学");
}

TEST_F(SubjectTest, SubjectByIdWithoutGrade) {
  auto found = Subject::GetExamSubjectBySubjectIDnoGradeID("204");
  EXPECT_EQ(found->SubjectName, "初中物理");
  EXPECT_EQ(found->Pr, "0.5");
  EXPECT_TRUE(found->GradeID.empty());
  auto missing = Subject::GetExamSubjectBySubjectIDnoGradeID("999");
  // Where the lookup with a grade returns null, this one returns a blank record, so callers have
  // to test the ID for being empty.
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(missing->SubjectID.empty() && missing->SubjectName.empty() && missing->LogoName.empty());
}

TEST_F(SubjectTest, AllSubjectNamesWithoutPrefix) {
  const auto shipped = Subject::GetAllSubjectNames();
  EXPECT_EQ(std::vector<std::string>(shipped.begin(), shipped.begin() + 3),
            (std::vector<std::string>{"语文", "数学", "英语"}));
  for (const char* left : {"综合", "科学", "托福TOEFL", "小数竞赛"}) {
    EXPECT_EQ(std::count(shipped.begin(), shipped.end(), left), 0) << left;
  }
  // Physics exists as both a junior and a senior subject, but with the prefix removed it is listed
  // once.
  EXPECT_EQ(std::count(shipped.begin(), shipped.end(), "物理"), 1);

  replaceSubjectRows(
      {{"1", "小学数学"}, {"7", "初中数学"}, {"7", "初中综合"}, {"1", "小学科学"}, {"9", "托福（TOEFL）"}});
  // Of five rows, the two for mathematics merge into one name and the other three are dropped.
  EXPECT_EQ(Subject::GetAllSubjectNames(), (std::vector<std::string>{"数学"}));
}

TEST_F(SubjectTest, TheSettingsSeedTheirChosenSubjectsFromTheTable) {
  // The settings receive the function itself and get the names through it, so the subject table
  // must be filled before they are loaded.
  auto config = SystemConfig::loadAtStartUp(&Subject::GetAllSubjectNames);
  const auto chosen = nlohmann::ordered_json::parse(config->chosenSubjects());
  EXPECT_EQ(chosen.value("语文", ""), "1");
  EXPECT_EQ(chosen.value("物理", ""), "0");
}

TEST_F(SubjectTest, SubjectIdFromNameAndGrade) {
  struct Case {
    const char* name;
    const char* grade;
    std::optional<std::string> id;
  };
  // Name and grade together decide: mathematics gives 302 in grade 12 but nothing in grade 10, and
  // science gives 104 in grade 2 but nothing in grade 11. An empty grade gives nothing either.
  const Case cases[] = {
      {"化学", "8", "205"},          {"化学", "3", std::nullopt}, {"数学", "10", std::nullopt},
      {"数学", "12", "302"},         {"科学", "2", "104"},        {"科学", "11", std::nullopt},
      {"托福（TOEFL）", "9", "401"}, {"文科综合", "13", "310"},   {"音乐", "7", "201"},
      {"语文", "", std::nullopt},    {"小数竞赛", "5", "105"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Subject::GetSubjectIDWithSubjectName(c.name, c.grade), c.id) << c.name;
  // With the table empty even a valid pair finds nothing, so the ID depends on stored rows and not
  // on the name and grade alone.
  Subject::DeleteAll();
  EXPECT_EQ(Subject::GetSubjectIDWithSubjectName("数学", "7"), std::nullopt);
}

TEST_F(SubjectTest, WrongAnswerCountsPerSubject) {
  sandbox.signInAs("42", "7");
  sqlite3* db = DataBase::openDB();
  ASSERT_TRUE(executeSql(db,
                         "insert into Question(questionID, subjectID, isDownLoad) values ('q1', '202', '1'), "
                         "('q2', '202', '1'), ('q3', '202', '0')"));
  // Only the first row should count for pupil 42: q2 was answered correctly, q3 is not downloaded,
  // and the last answer belongs to pupil 43.
  ASSERT_TRUE(executeSql(db,
                         "insert into QuestionUserAttributes(paperID, questionID, isRight, userID) values "
                         "('p', 'q1', '0', '42'), ('p', 'q2', '1', '42'), ('p', 'q3', '0', '42'), "
                         "('p', 'q1', '0', '43')"));
  const auto subjects = Subject::GetErrorQuestionFromExamSubjectArrayByGradeID("7");
  const auto math =
      std::find_if(subjects.begin(), subjects.end(), [](auto& s) { return s->SubjectID == "202"; });
  ASSERT_NE(math, subjects.end());
  EXPECT_EQ((*math)->errorSubjectQuestionCount, "1");
  // A subject without wrong answers reports "0", not an empty text.
  EXPECT_EQ(subjects.front()->errorSubjectQuestionCount, "0");
}

TEST_F(SubjectTest, FillFromAServiceDictionaryTakesTheLastMatchingLogo) {
  Subject subject;
  // Numbers from the service are turned into text. The grade name is missing here and becomes
  // "(null)", while Pr falls back to "0.5".
  Subject::FillExamSubjectExt(subject, {{"subjectid", 310}, {"subject", "文科综合"}, {"gradeid", 12}});
  EXPECT_EQ(subject.SubjectID, "310");
  EXPECT_EQ(subject.GradeID, "12");
  EXPECT_EQ(subject.GradeName, "(null)");
  EXPECT_EQ(subject.Pr, "0.5");
  EXPECT_EQ(subject.LogoName, "wenzongLogo");
}

TEST_F(SubjectTest, Grades) {
  const auto grades = Grade::GetAllGradeInSql();
  ASSERT_EQ(grades.size(), 12u);
  EXPECT_EQ(grades[6]->gradeID, "7");
  EXPECT_EQ(grades[6]->gradeName, "初中一年级");
  EXPECT_EQ(grades[6]->alias, "初一");
  EXPECT_EQ(Grade::getGradeName("11"), "高中一年级");
  // There is no grade 10 and 11 is the first senior year, so a grade's ID cannot be worked out
  // from its position in the list.
  EXPECT_EQ(Grade::getGradeName("10"), "");
  // The quotes are treated as part of the value looked for. Pasted into the SQL text, this
  // condition would match rows and return a name.
  EXPECT_EQ(Grade::getGradeName("7' or '1'='1"), "");
}

}  // namespace
}  // namespace zorbe
