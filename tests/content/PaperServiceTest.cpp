#include <nlohmann/json.hpp>

#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionExpand.h"
#include "content/QuestionExpandTool.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/log/Log.h"
#include "tests/content/ContentFixture.h"
#include "tests/support/ManualTime.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;
using standin::StandinScript;

// Differs from the "argument-token" that some tests pass, so a request shows which token was used:
// generation sends the one from the configuration, the paper list and the question ids send the
// argument.
constexpr const char* kToken = "tok-settings-4711";

class PaperServiceTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    database_.config()->setAccessToken(kToken);
  }

  // Gives null when that user has no such paper, so a test asserts the result before reading
  // fields from it.
  std::shared_ptr<Paper> stored(const std::string& paperID, const std::string& userID = "7") {
    auto found = Paper::GetPaperArrayFromSQLFrom({{"paperID", paperID}, {"userID", userID}}, false);
    return found.empty() ? nullptr : found.front();
  }

  ManualTime time;
  StandinFixture standin;
};

// --- generation by rule ---

struct Generation {
  // Both callbacks report into one object, which lets a test see a success and a failure for the
  // same request, or a repeated one.
  std::vector<std::shared_ptr<Paper>> papers;
  std::vector<std::string> failures;
  // Counted rather than asserted in the callback, so the test can check it after the loop has run.
  // Zero means that each callback came on the main thread.
  int offMainThread = 0;
  std::size_t callbacks() const { return papers.size() + failures.size(); }
};

// Starts a generation on a paper that nobody but the request's own road holds.
std::weak_ptr<Paper> generate(Generation& outcome) {
  auto context = std::make_shared<Paper>();
  // The weak pointer lets the test see when the paper is destroyed without keeping it alive.
  std::weak_ptr<Paper> weak = context;
  context->CreatePaperFromAPIWithSubjectID(
      "202", "31", "", "0", "10", "1,2,3", "argument-token",
      [&outcome](const std::shared_ptr<Paper>& paper) {
        // The lambdas hold outcome by reference, so it must live until the request is over; the
        // tests declare it before generate and wait for the outcome in the same scope.
        if (!platform::isMainThread()) ++outcome.offMainThread;
        outcome.papers.push_back(paper);
      },
      [&outcome](const std::string& code) {
        if (!platform::isMainThread()) ++outcome.offMainThread;
        outcome.failures.push_back(code);
      });
  // Drops the last pointer held here. From now on the pending request has to keep the paper alive
  // until the reply comes, and release it afterwards.
  context.reset();
  return weak;
}

void runToTheOutcome(const Generation& outcome) {
  // The predicate becomes true at the first callback of either kind, so a failure ends the wait as
  // well as a success.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return outcome.callbacks() > 0; }));
  platform::RunLoop::main().runPending();  // a second callback would come now
}

TEST_F(PaperServiceTest, GenerationGivesTheServicePaperOnTheMainThread) {
  // The expected creation time below is a local time text, so the test must not depend on the zone
  // of the machine.
  TimeZoneGuard zone;
  ordered_json reply = {{"PaperID", 5001},
                        {"SubjectID", 202},
                        {"CreateTime", "/Date(1766016000000+0800)/"},
                        {"QuestionIDs", {900101, 900107}},
                        {"Questions", {bankQuestion(900101), bankQuestion(900107)}},
                        {"PaperName", "练习一"}};
  standin.script("/exam/makequizbyrule_m", StandinScript::json(reply));
  Generation outcome;
  auto context = generate(outcome);
  runToTheOutcome(outcome);

  ASSERT_EQ(outcome.papers.size(), 1u);
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(outcome.offMainThread, 0);
  EXPECT_TRUE(context.expired());  // the paper let itself go once the reply had come
  const Paper& paper = *outcome.papers[0];
  EXPECT_EQ(paper.paperID, "5001");
  EXPECT_EQ(paper.userID, "7");
  EXPECT_EQ(paper.gradeID, "7");
  EXPECT_EQ(paper.subjectID, "202");
  // The milliseconds in the reply are a midnight in UTC, which is 08:00:00 of the same day eight
  // hours further east.
  EXPECT_EQ(paper.createTime, "2025-12-18 08:00:00");
  EXPECT_EQ(paper.questionIDs, "900101,900107");
  // Compound questions count once: 900107 has two parts, yet with 900101 the count is 2 and not 4.
  // The unfinished count starts at the same number.
  EXPECT_EQ(paper.questionCount, "2");
  EXPECT_EQ(paper.unFinishCount, "2");
  EXPECT_EQ(paper.hasAllQues, "1");
  // The two flags are separate: the reply brought the bodies, which sets hasAllQues, while
  // hasQuestion stays "0".
  EXPECT_EQ(paper.hasQuestion, "0");
  // Three flags are checked in one comparison by joining their texts.
  EXPECT_EQ(paper.isComplete + paper.isCommit + paper.rightCount, "000");
  EXPECT_EQ(paper.clientType, "ios");
  EXPECT_EQ(paper.examType, "0");
  // The reply names neither outlines nor points, so these two come from the arguments of the call.
  EXPECT_EQ(paper.outLineID, "31");
  EXPECT_EQ(paper.pointID, "");
  EXPECT_EQ(paper.ratio, "0");
  EXPECT_EQ(paper.version, "0");  // the user has no stored paper yet
  EXPECT_EQ(paper.paperName, "练习一");
  ASSERT_EQ(paper.questionArray.size(), 2u);
  EXPECT_EQ(paper.questionArray[1]->smallQuestionArray.size(), 2u);

  auto sent = standin.requestsTo("/exam/makequizbyrule_m");
  ASSERT_EQ(sent.size(), 1u);
  // The values are texts, numbers included, and fields without a value are sent empty instead of
  // being left out. The last one is the configured token although the call was given another.
  const ordered_json expected = {
      {"SubjectID", "202"},  {"OutlineIDs", "31"},     {"PointIDs", ""},       {"LowLevel", "0"},
      {"HighLevel", "0"},    {"UsedPercent", "0"},     {"ExamType", "0"},      {"Where", ""},
      {"ExamPaperID", "0"},  {"PaperName", ""},        {"Count", "10"},        {"RuleID", "0"},
      {"Description", ""},   {"MinPr", "0.0"},         {"MaxPr", "1.0"},       {"Rules", ""},
      {"QuestionTypes", ""}, {"TemplateIDs", "1,2,3"}, {"accessToken", kToken}};
  EXPECT_EQ(sent[0].json(), expected);
}

TEST_F(PaperServiceTest, GenerationRefusalsAndTransportFailureGiveOneFailureCallback) {
  struct Case {
    const char* name;
    StandinScript script;
    const char* code;
  };
  // The code tells whether a reply came: "1" for one that holds no usable paper, including a
  // server error page, and "0" for a lost connection. An error field outweighs a PaperID beside
  // it, and an id such as "../9" is refused because it is not a plain number.
  const std::vector<Case> cases = {
      {"empty reply", StandinScript::text(""), "1"},
      {"no paper could be made", StandinScript::json({{"error", "10001"}}), "1"},
      {"another error with a paper id", StandinScript::json({{"error", "10002"}, {"PaperID", 9}}), "1"},
      {"a list", StandinScript::json(ordered_json::array({{{"PaperID", 9}}})), "1"},
      {"an object without PaperID", StandinScript::json({{"SubjectID", 202}}), "1"},
      {"a null PaperID", StandinScript::json({{"PaperID", nullptr}}), "1"},
      {"a PaperID that is no id", StandinScript::json({{"PaperID", "../9"}}), "1"},
      {"a server error page", StandinScript::text("Internal Server Error", 500), "1"},
      {"connection dropped", StandinScript::dropped(), "0"},
  };
  for (const auto& c : cases) {
    standin.script("/exam/makequizbyrule_m", c.script);
    // Made anew in each round; with an outcome left from the round before, the wait would end at
    // once.
    Generation outcome;
    auto context = generate(outcome);
    runToTheOutcome(outcome);
    EXPECT_TRUE(outcome.papers.empty()) << c.name;
    // Comparing the whole vector catches a second failure callback as well as a wrong code.
    EXPECT_EQ(outcome.failures, (std::vector<std::string>{c.code})) << c.name;
    EXPECT_EQ(outcome.offMainThread, 0) << c.name;
    // The failure roads have to release the paper too, or each refused request would leave one
    // behind.
    EXPECT_TRUE(context.expired()) << c.name;
  }
}

// --- the paper list ---

ordered_json listEntry(const std::string& id) {
  // A complete entry from which each case departs in a field or two. The id must be numeric text,
  // as stoll throws on anything else.
  return {{"ID", std::stoll(id)},
          {"GradeID", 7},
          {"SubjectID", 202},
          {"PaperCreateTime", "2026-12-01 08:00:00"},
          {"Status", 0},
          {"PaperFinishTime", nullptr},
          {"TestRule", {{"UsedPercent", "0.3"}, {"PointIDs", "41,42"}, {"OutlineIDs", "31"}}},
          {"PaperName", "第一单元"},
          {"AppID", 100008},
          {"ExamType", 0},
          {"CreateUserName", "王"}};
}

// The entry with the changes set over it (an object's members one by one; a null stays a null).
ordered_json patched(ordered_json entry, const ordered_json& changes) {
  // The entry is a copy, so the caller's stays unchanged. For example, a change of TestRule to
  // OutlineIDs "31,32" leaves UsedPercent at "0.3", because nested members are set singly. A key
  // that is missing or not an object takes the new value whole.
  for (const auto& [key, value] : changes.items()) {
    if (value.is_object() && entry[key].is_object()) {
      for (const auto& [inner, innerValue] : value.items()) entry[key][inner] = innerValue;
    } else {
      entry[key] = value;
    }
  }
  return entry;
}

TEST_F(PaperServiceTest, ListMappingTable) {
  using Field = std::string Paper::*;
  // The member pointer lets one loop check a different field of the paper in each case.
  struct Case {
    const char* name;
    ordered_json changes;  // merged into the entry
    Field field;
    std::string expected;
  };
  // The client follows AppID, but a phone paper counts as such with a single outline: 100008 with
  // "31" is ios, with "31,32" it is web, and null outlines also give web on android. A name is
  // emptied if it has both a year and a month. Kinds 5, 6, 7 and 10 build the teacher's name from
  // CreateUserName, kinds 8 and 9 use fixed texts instead, and own practice has none. Ids and
  // kinds may come as number or text.
  const std::vector<Case> cases = {
      {"web", {{"AppID", 100001}, {"TestRule", {{"OutlineIDs", "31,32"}}}}, &Paper::clientType, "web"},
      {"android, one outline", {{"AppID", 100002}}, &Paper::clientType, "android"},
      {"android, two outlines",
       {{"AppID", 100002}, {"TestRule", {{"OutlineIDs", "31,32"}}}},
       &Paper::clientType,
       "web"},
      {"android, null outlines",
       {{"AppID", 100002}, {"TestRule", {{"OutlineIDs", nullptr}}}},
       &Paper::clientType,
       "web"},
      {"ios, one outline", {{"AppID", 100008}}, &Paper::clientType, "ios"},
      {"ios, two outlines",
       {{"AppID", "100008"}, {"TestRule", {{"OutlineIDs", "31,32"}}}},
       &Paper::clientType,
       "web"},
      {"another client", {{"AppID", 100003}}, &Paper::clientType, ""},
      {"name with year and month", {{"PaperName", "2026年12月月考"}}, &Paper::paperName, ""},
      {"name with a month only", {{"PaperName", "12月练习"}}, &Paper::paperName, "12月练习"},
      {"name with a year only", {{"PaperName", "2026年期末"}}, &Paper::paperName, "2026年期末"},
      {"test", {{"ExamType", 5}}, &Paper::teacherName, "王老师"},
      {"homework", {{"ExamType", 6}}, &Paper::teacherName, "王老师"},
      {"after-class homework", {{"ExamType", "7"}}, &Paper::teacherName, "王老师"},
      {"school homework", {{"ExamType", 10}}, &Paper::teacherName, "王老师"},
      {"public paper", {{"ExamType", 8}}, &Paper::teacherName, "公共试卷"},
      {"past paper", {{"ExamType", 9}}, &Paper::teacherName, "高考真题"},
      {"own practice", {{"ExamType", 0}}, &Paper::teacherName, ""},
      {"kind", {{"ExamType", 9}}, &Paper::examType, "9"},
      {"finished", {{"Status", 1}}, &Paper::isComplete, "1"},
      {"finished, committed", {{"Status", 1}}, &Paper::isCommit, "1"},
      {"not finished", {{"Status", 2}}, &Paper::isCommit, "0"},
      {"finish time",
       {{"PaperFinishTime", "2026-12-02 09:00:00"}},
       &Paper::submitTime,
       "2026-12-02 09:00:00"},
      {"finish time null", {{"PaperFinishTime", nullptr}}, &Paper::submitTime, ""},
      {"finish time \"<null>\"", {{"PaperFinishTime", "<null>"}}, &Paper::submitTime, ""},
      {"creation time null", {{"PaperCreateTime", nullptr}}, &Paper::createTime, ""},
      {"creation time as sent", {}, &Paper::createTime, "2026-12-01 08:00:00"},
      {"rule share", {}, &Paper::ratio, "0.3"},
      {"rule points", {}, &Paper::pointID, "41,42"},
      {"rule outlines", {}, &Paper::outLineID, "31"},
      {"the current user", {}, &Paper::userID, "7"},
      {"the reply's version", {}, &Paper::version, "88"},
      {"no bodies yet", {}, &Paper::hasQuestion, "0"},
      {"no answers yet", {}, &Paper::hasAllQues, "0"},
  };
  for (const auto& c : cases) {
    // Cases with empty changes get the plain entry, since there is nothing to go through.
    const ordered_json entry = patched(listEntry("61"), c.changes);
    // The version stands beside the list in the reply, not in the entries, and is copied into each
    // paper as text.
    auto papers = Paper::GetPaperModelArrayWithVersionPaperDictionary(
        {{"PaperInfos", ordered_json::array({entry})}, {"VersionNum", 88}});
    ASSERT_EQ(papers.size(), 1u) << c.name;
    EXPECT_EQ((*papers[0]).*c.field, c.expected) << c.name;
  }
  // Nothing listed, and entries that are no papers.
  for (const ordered_json& reply :
       {ordered_json::object(), ordered_json{{"PaperInfos", nullptr}},
        ordered_json{{"PaperInfos", ordered_json::array()}},
        ordered_json{{"PaperInfos", {1, "x", {{"ID", "../1"}}}}}, ordered_json::array()}) {
    // Unusable entries are skipped without an exception: a number, a text and an object whose ID
    // is no plain number. A reply that is itself a list gives no papers either.
    EXPECT_TRUE(Paper::GetPaperModelArrayWithVersionPaperDictionary(reply).empty()) << reply.dump();
  }
}

TEST_F(PaperServiceTest, ListInsertsNewPapersResetsKnownOnesAndStoresTheVersion) {
  // Stored as finished and fully loaded, so the test can tell which fields a listed paper loses
  // and which it keeps. The entry for 61 sends another status and creation time.
  Paper known;
  known.paperID = "61";
  known.createTime = "2026-11-01 08:00:00";
  known.isComplete = "1";
  known.isCommit = "1";
  known.hasQuestion = "1";
  known.hasAllQues = "1";
  known.questionIDs = "900101,900102";
  known.version = "5";
  Paper::AddPaperToSQLFormUserID("7", known);
  ordered_json second = listEntry("62");
  second["Status"] = 1;
  standin.script("/update/getupsimplepapers",
                 StandinScript::json({{"PaperInfos", {listEntry("61"), second}}, {"VersionNum", 6}}));

  Paper::GetPapersFormAPIWithVersion("5", "argument-token");

  auto sent = standin.requestsTo("/update/getupsimplepapers");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json(),
            (ordered_json{{"version", "5"}, {"subjectid", "0"}, {"accessToken", "argument-token"}}));
  // The request is kept in the shared object and is finished as soon as the call returns, so the
  // rows can be read below without waiting.
  auto kept = Single::sharedSingle().getunCompletedPingCeRequest();
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->isFinished());

  auto reset = stored("61");
  ASSERT_TRUE(reset);
  // Clearing the id list and both body flags makes the paper load again. Completion, commit and
  // creation time keep their stored values even though the entry says Status 0 and names a later
  // time.
  EXPECT_EQ(reset->questionIDs, "");
  EXPECT_EQ(reset->hasQuestion, "0");
  EXPECT_EQ(reset->hasAllQues, "0");
  EXPECT_EQ(reset->isComplete, "1");  // as stored
  EXPECT_EQ(reset->isCommit, "1");
  EXPECT_EQ(reset->createTime, "2026-11-01 08:00:00");
  auto added = stored("62");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->isComplete, "1");
  EXPECT_EQ(added->isCommit, "1");
  EXPECT_EQ(added->clientType, "ios");
  // Two rows for two ids: the known paper was updated in place and not inserted a second time.
  EXPECT_EQ(count("select count(*) from Paper where userID='7' and paperID in ('61','62')"), 2);
  // The new version goes into the known row as well as the added one; neither stays at 5.
  EXPECT_EQ(count("select count(*) from Paper where userID='7' and version!='6'"), 0);

  // Both are to download again, the reset one found by its cleared list as well.
  std::vector<std::string> needing;
  for (const auto& p : Paper::GetNeedDownLoadPaperArrayFromSQLFromUserID("7", false))
    needing.push_back(p->paperID);
  // The order counts too: 62, which has the later creation time, stands before 61.
  EXPECT_EQ(needing, (std::vector<std::string>{"62", "61"}));
  std::vector<std::string> withoutIds;
  for (const auto& p : Paper::GetDontHaveQuestionIDsPaperFormSQL("7")) withoutIds.push_back(p->paperID);
  EXPECT_EQ(withoutIds, (std::vector<std::string>{"62", "61"}));
}

TEST_F(PaperServiceTest, ListFailuresAndAnEmptyListChangeNothing) {
  Paper known;
  known.paperID = "61";
  known.hasQuestion = "1";
  known.questionIDs = "900101";
  known.version = "5";
  Paper::AddPaperToSQLFormUserID("7", known);
  struct Case {
    const char* name;
    StandinScript script;
  };
  // Four of the five replies come with something tempting to store: version 9 in three of them,
  // and in the error reply also an entry for the known paper, which would reset it.
  const std::vector<Case> cases = {
      {"empty list", StandinScript::json({{"PaperInfos", ordered_json::array()}, {"VersionNum", 9}})},
      {"no list", StandinScript::json({{"VersionNum", 9}})},
      {"error reply",
       StandinScript::json({{"error", "10003"}, {"PaperInfos", {listEntry("61")}}, {"VersionNum", 9}})},
      {"error text", StandinScript::text("internal error", 500)},
      {"connection dropped", StandinScript::dropped()},
  };
  for (const auto& c : cases) {
    standin.script("/update/getupsimplepapers", c.script);
    Paper::GetPapersFormAPIWithVersion("5", kToken);
    // The version has to stay at 5. Had 9 been stored, the next request would ask from there and
    // could miss papers that this reply did not deliver.
    EXPECT_EQ(Paper::GetPaperVersionFromUserID("7"), "5") << c.name;
    auto row = stored("61");
    ASSERT_TRUE(row) << c.name;
    // The row is shared by the five rounds, so damage done in one would also show in the rounds
    // after it. Both values are joined to be checked at once.
    EXPECT_EQ(row->questionIDs + "/" + row->hasQuestion, "900101/1") << c.name;
    EXPECT_EQ(count("select count(*) from Paper"), 1) << c.name;
  }
}

// --- a paper's question ids ---

TEST_F(PaperServiceTest, QuestionIdsAreJoinedStoredAndGetStubs) {
  // One of the two listed questions already has its body, so the test sees both how a known
  // question is treated and how an unknown one is.
  Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(bankQuestion(900101)));
  auto paper = std::make_shared<Paper>();
  paper->paperID = "61";
  paper->userID = "7";
  paper->hasQuestion = "0";
  Paper::AddPaperToSQLFormUserID("7", *paper);
  standin.script(
      "/update/paperquestionids",
      StandinScript::json(ordered_json::array({{{"PaperID", 61}, {"QuestionIDs", {900101, 900150}}}})));

  paper->getQuestionIDsFormAPIWithAccessToken("argument-token");

  // The numbers of the reply are joined by commas in the order sent, in the object as well as in
  // its row.
  EXPECT_EQ(paper->questionIDs, "900101,900150");
  EXPECT_EQ(stored("61")->questionIDs, "900101,900150");
  EXPECT_EQ(Question::IsQuestionAtSQLFormQuestionID("900150"), "0");  // a stub to download
  EXPECT_EQ(Question::IsQuestionAtSQLFormQuestionID("900101"), "1");  // left as it was
  auto sent = standin.requestsTo("/update/paperquestionids");
  ASSERT_EQ(sent.size(), 1u);
  // The paper id goes out as a number inside a list, although the paper holds it as text.
  EXPECT_EQ(sent[0].json(), (ordered_json{{"paperids", {61}}, {"accessToken", "argument-token"}}));

  // A paper that has its list asks nothing.
  paper->getQuestionIDsFormAPIWithAccessToken("argument-token");
  // The count is still 1, because the filled id list ends the second call before a request is
  // made.
  EXPECT_EQ(standin.requestsTo("/update/paperquestionids").size(), 1u);
}

TEST_F(PaperServiceTest, NoQuestionIdsLeaveThePaperToDownloadAndUncompleted) {
  struct Case {
    const char* name;
    StandinScript script;
  };
  const std::vector<Case> cases = {
      {"an empty list",
       StandinScript::json(ordered_json::array({{{"PaperID", 61}, {"QuestionIDs", ordered_json::array()}}}))},
      {"a null list",
       StandinScript::json(ordered_json::array({{{"PaperID", 61}, {"QuestionIDs", nullptr}}}))},
      {"an error", StandinScript::json({{"error", "10004"}})},
      {"null", StandinScript::text("null")},
      {"connection dropped", StandinScript::dropped()},
  };
  // The replies differ in form but must lead to the same state: no ids, and a paper that still
  // counts as not downloaded.
  for (const auto& c : cases) {
    auto paper = std::make_shared<Paper>();
    paper->paperID = "61";
    paper->userID = "7";
    paper->hasQuestion = "0";
    Paper::AddPaperToSQLFormUserID("7", *paper);
    standin.script("/update/paperquestionids", c.script);
    // Cleared in each round, so the check for body requests below looks at this round alone.
    standin.server().clearRequests();
    platform::log::CapturedLines log;

    paper->getQuestionIDsFormAPIWithAccessToken(kToken);
    // The body step that follows in a paper download.
    Question::GetQuestionFromAPIwithQuestionIDsArray(
        Question::GetQuesiotnIDArrayForQuestionNotDownloadForPaper(*paper), paper, kToken);

    EXPECT_EQ(paper->questionIDs, "") << c.name;
    EXPECT_EQ(paper->hasQuestion, "0") << c.name;
    auto row = stored("61");
    ASSERT_TRUE(row) << c.name;
    // The row is checked besides the object, as a flag set there alone would mark a paper without
    // questions as loaded.
    EXPECT_EQ(row->hasQuestion, "0") << c.name;
    // The joined text is empty only if both counts are, so neither was written as "0".
    EXPECT_EQ(row->questionCount + row->allQuestionCount, "") << c.name;
    EXPECT_TRUE(standin.requestsTo("/update/questions1").empty()) << c.name;
    // An empty list is a valid answer, so the failure line is not demanded for it. The names are
    // wrapped in strings because comparing the char pointers would compare addresses.
    if (std::string(c.name) != std::string("an empty list")) {
      EXPECT_TRUE(log.contains("下载questionIDs失败,paperID=61")) << c.name;
    }
  }
}

// --- teacher remarks ---

TEST_F(PaperServiceTest, RemarksBecomeTheCommentsOfTheNotes) {
  // The first question has a note with the user's own text and the second has none, so one remark
  // updates a row and the other has to create one.
  QuestionExpand note;
  note.currentPaperID = "61";
  note.currentQuestionID = "900101";
  note.beizhuContent = "我的备注";
  ASSERT_TRUE(QuestionExpandTool::addQuestionExpand(note));
  standin.script("/plan/getcheckquestions",
                 StandinScript::json(ordered_json::array({{{"QuestionID", 900101}, {"Remark", "很好"}},
                                                          {{"QuestionID", 900102}, {"Remark", "再想想"}}})));
  // Capturing starts before the call, so lines written in the background are included.
  platform::log::CapturedLines log;

  Paper paper;
  paper.downLoadPizhu("61");
  // The remarks are stored on a global queue; without this wait the rows might be read before they
  // are written.
  platform::waitForGlobalQueues();

  auto first = QuestionExpandTool::getQuestionExpandWithPaperID("61", "900101");
  // The remark changes the comment field and leaves the user's own text in the same row alone.
  EXPECT_EQ(first->beizhuContent, "我的备注");
  EXPECT_EQ(first->pizhuContent, "很好");
  auto second = QuestionExpandTool::getQuestionExpandWithPaperID("61", "900102");
  EXPECT_NE(second->ID, 0);
  EXPECT_EQ(second->pizhuContent, "再想想");
  // In a note made for a remark the user's text is the absent marker, which keeps it apart from a
  // text the user emptied.
  EXPECT_EQ(second->beizhuContent, QuestionExpand::kAbsent);
  // One row per question: the existing note was updated and a single new one was added.
  EXPECT_EQ(count("select count(*) from t_question_expand"), 2);

  auto sent = standin.requestsTo("/plan/getcheckquestions");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].param("paperid"), "61");
  EXPECT_EQ(sent[0].param("accessToken"), kToken);
  EXPECT_TRUE(log.contains("RRRR= "));
  // This request is a GET whose parameters include the token, so a logged request address would
  // carry it along. No captured line may therefore mention the path.
  for (const auto& line : log.lines())
    EXPECT_FALSE(platform::text::contains(line, "getcheckquestions")) << line;
}

TEST_F(PaperServiceTest, RemarkFailuresKeepTheStoredComments) {
  QuestionExpand note;
  note.currentPaperID = "61";
  note.currentQuestionID = "900101";
  note.pizhuContent = "原批注";
  ASSERT_TRUE(QuestionExpandTool::addQuestionExpand(note));
  // The first reply has an error beside a remark for the very question that is stored; the error
  // must win, or the comment would become "x".
  for (auto script : {StandinScript::json({{"error", "10005"}, {"QuestionID", 900101}, {"Remark", "x"}}),
                      StandinScript::json(ordered_json::array()), StandinScript::dropped()}) {
    standin.script("/plan/getcheckquestions", script);
    // The temporary paper is destroyed at the end of this statement while the request may still be
    // running, so the work in the background must not depend on it.
    Paper().downLoadPizhu("61");
    platform::waitForGlobalQueues();
    EXPECT_EQ(QuestionExpandTool::getQuestionExpandWithPaperID("61", "900101")->pizhuContent, "原批注");
  }
  // Three rounds give three requests: a failure is not tried again by itself, and it does not stop
  // a later call from asking.
  EXPECT_EQ(standin.requestsTo("/plan/getcheckquestions").size(), 3u);
}

}  // namespace
}  // namespace zorbe::test
