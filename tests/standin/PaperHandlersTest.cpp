#include <gtest/gtest.h>

#include <chrono>

#include "platform/time/Time.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinPapers.h"
#include "standin/StandinQuestions.h"
#include "tests/standin/StandinCalls.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe::standin {
namespace {

using nlohmann::ordered_json;
using test::call;
using test::get;
using test::post;

// 2026-03-01 08:00:00 in Shanghai.
constexpr std::chrono::seconds kStart{1772323200};

// Builds the options in a single expression, because the fixture below starts its server in a
// member initialiser. The caller keeps its own shared pointer, so advancing the clock in a test
// moves the server's time as well.
StandinServer::Options withClock(std::shared_ptr<platform::ManualClock> clock) {
  StandinServer::Options options;
  options.clock = std::move(clock);
  return options;
}

// Reads ids from both shapes the service sends: a bare array such as [900101,900102] when key is
// null, or an array of objects with the id under key. Order and duplicates are kept, so comparing
// the result also checks the order. A missing key or a non-numeric id throws and fails the test
// instead of being skipped.
std::vector<long long> idsIn(const ordered_json& list, const char* key = nullptr) {
  std::vector<long long> ids;
  for (const auto& item : list) ids.push_back(key ? item.at(key).get<long long>() : item.get<long long>());
  return ids;
}

// The order of the members matters: they are built from top to bottom and destroyed in reverse,
// and the constructor body, which needs the running server's store, comes last.
class PaperHandlersTest : public ::testing::Test {
 protected:
  PaperHandlersTest() {
    store().execute(
        "INSERT INTO accounts (user_id, username, password, status, domain, grade_id) VALUES"
        " ('20001', 'other', 'x', '0', 'zorbe.com', '7')");
    token = StandinAccounts::issueToken(store(), "10001");
    otherToken = StandinAccounts::issueToken(store(), "20001");
  }
  StandinStore& store() { return standin.server().store(); }
  // Lays the rule over a set of defaults, so a key in the rule wins over the same key here.
  // Subject, outlines, kinds and count have no default and must come from the rule. The reply is
  // returned as it is, so a refusal arrives as an object with "error" rather than as a failure
  // here.
  ordered_json generate(const ordered_json& rule) {
    ordered_json body = {{"LowLevel", "0"}, {"HighLevel", "0"}, {"UsedPercent", "0"},
                         {"ExamType", "0"}, {"PaperName", ""},  {"accessToken", token}};
    body.update(rule);
    return post("/exam/makequizbyrule_m", body);
  }

  zorbe::test::TimeZoneGuard zone;
  std::shared_ptr<platform::ManualClock> clock =
      std::make_shared<platform::ManualClock>(platform::TimePoint{kStart});
  // Must stay below clock: its initialiser copies that pointer, which would not be constructed yet
  // if the two changed places.
  zorbe::test::StandinFixture standin{withClock(clock)};
  std::string token, otherToken;
};

// Runs each rule through the endpoint and compares the drawn ids in order, both in the reply and
// in the store.
TEST_F(PaperHandlersTest, GenerationDrawsBySubjectOutlinePointAndKindOrRefuses) {
  struct Row {
    const char* name;
    ordered_json rule;
    std::vector<long long> questions;  // empty: refused
  };
  // Numbers and numeric text are both accepted, as the second row shows with "202" and "10". Count
  // is an upper limit: the first row asks for 10, only four questions match, and the paper holds
  // those four. A rule that matches nothing, or a count of 0, is refused instead of giving an
  // empty paper.
  const Row rows[] = {
      {"choice on an outline",
       {{"SubjectID", 202}, {"OutlineIDs", "720201"}, {"TemplateIDs", "1,2,3"}, {"Count", 10}},
       {900101, 900102, 900103, 900112}},
      {"other outline",
       {{"SubjectID", "202"}, {"OutlineIDs", "720202"}, {"TemplateIDs", "1,2,3"}, {"Count", "10"}},
       {900104}},
      {"a point narrows",
       {{"SubjectID", 202},
        {"OutlineIDs", "720201"},
        {"PointIDs", "7202013"},
        {"TemplateIDs", "1,2,3"},
        {"Count", 10}},
       {900112}},
      {"compound kinds",
       {{"SubjectID", 202}, {"OutlineIDs", "720201"}, {"TemplateIDs", "4,5,6"}, {"Count", 10}},
       {900106, 900107}},
      {"count cuts",
       {{"SubjectID", 202}, {"OutlineIDs", "720201,720202"}, {"TemplateIDs", "1"}, {"Count", 2}},
       {900101, 900104}},
      {"other subject",
       {{"SubjectID", 203}, {"OutlineIDs", "720301"}, {"TemplateIDs", "1,2,3"}, {"Count", 5}},
       {900110, 900111}},
      {"outline of another subject",
       {{"SubjectID", 202}, {"OutlineIDs", "720301"}, {"TemplateIDs", "1,2,3"}, {"Count", 5}},
       {}},
      {"no such kind",
       {{"SubjectID", 202}, {"OutlineIDs", "720201"}, {"TemplateIDs", "9"}, {"Count", 5}},
       {}},
      {"no count", {{"SubjectID", 202}, {"OutlineIDs", "720201"}, {"TemplateIDs", "1"}, {"Count", 0}}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row for a pupil of its own, so that earlier papers do not change the draw.
    store().execute("DELETE FROM papers");
    // The pupil is 10001 in every row; emptying both tables is what takes away the history that
    // the next draw would look at.
    store().execute("DELETE FROM paper_questions");
    const ordered_json paper = generate(row.rule);
    if (row.questions.empty()) {
      EXPECT_EQ(paper, ordered_json({{"error", "10001"}, {"msg", "没有符合条件的试题"}}));
      continue;
    }
    // Stops before the lookups below, since the const operator[] of the JSON library must not be
    // called with a key that is missing.
    ASSERT_TRUE(paper.contains("PaperID")) << paper.dump();
    EXPECT_TRUE(paper["PaperID"].is_number_integer());
    // The reply has the subject as a number even where the rule sent text, so idsOf brings both
    // forms to a number first.
    EXPECT_EQ(paper["SubjectID"], StandinQuestions::idsOf(row.rule["SubjectID"]).front());
    // The start time in milliseconds, 1772323200 * 1000, followed by Shanghai's offset.
    EXPECT_EQ(paper["CreateTime"], "/Date(1772323200000+0800)/");
    EXPECT_EQ(paper["PaperName"], "");
    EXPECT_EQ(idsIn(paper["QuestionIDs"]), row.questions);
    EXPECT_EQ(idsIn(paper["Questions"], "QuestionID"), row.questions);
    EXPECT_EQ(StandinPapers::questionIDs(store(), paper["PaperID"].get<long long>()), row.questions);
  }
  EXPECT_EQ(post("/exam/makequizbyrule_m", {{"accessToken", "nobody"}, {"SubjectID", 202}, {"Count", 1}}),
            ordered_json({{"error", "10002"}, {"msg", "accessToken 无效"}}));
}

// Four questions match this rule: 900101, 900102, 900103 and 900112. The first paper takes two,
// the second takes the two not yet had, and the third, with none left, starts again from 900101
// instead of being refused. The papers must pile up for this, so nothing is deleted between the
// calls.
TEST_F(PaperHandlersTest, GenerationGivesQuestionsThePupilHasNotHadFirst) {
  const ordered_json rule = {
      {"SubjectID", 202}, {"OutlineIDs", "720201"}, {"TemplateIDs", "1,2,3"}, {"Count", 2}};
  EXPECT_EQ(idsIn(generate(rule)["QuestionIDs"]), (std::vector<long long>{900101, 900102}));
  EXPECT_EQ(idsIn(generate(rule)["QuestionIDs"]), (std::vector<long long>{900103, 900112}));
  EXPECT_EQ(idsIn(generate(rule)["QuestionIDs"]), (std::vector<long long>{900101, 900102}));
}

// Follows two papers through the list: a practice paper made at 08:00 and a homework set at 09:00.
// A version is a UTC time to the second, while the times inside the papers are Shanghai time, so
// 09:00:00 goes with version 20260301010000.
TEST_F(PaperHandlersTest, TheListHoldsThePapersCreatedOrSubmittedSinceAVersion) {
  const ordered_json practice =
      generate({{"SubjectID", 202}, {"OutlineIDs", "720201"}, {"TemplateIDs", "1,2,3"}, {"Count", 1}});
  clock->advance(std::chrono::hours(1));
  StandinPapers::Homework homework;
  homework.userID = "10001";
  homework.examType = 7;
  homework.teacher = "李";
  homework.paperName = "第一单元";
  // Deliberately not in ascending order: the list is expected to give the outlines of these
  // questions as "720201,720202" although the first question is on 720202.
  homework.questionIDs = {900104, 900101};
  const auto homeworkID = StandinPapers::giveHomework(store(), homework, standin.server().now());
  ASSERT_TRUE(homeworkID);
  homework.userID = "20001";
  ASSERT_TRUE(StandinPapers::giveHomework(store(), homework, standin.server().now()));  // not listed below

  // The subject "0" does not narrow the list; both papers of subject 202 come back with it.
  auto list = [&](const std::string& version) {
    return post("/update/getupsimplepapers",
                {{"accessToken", token}, {"version", version}, {"subjectid", "0"}});
  };
  const ordered_json all = list("0");
  EXPECT_EQ(all["VersionNum"], "20260301010000");  // the service's now, in UTC
  ASSERT_EQ(all["PaperInfos"].size(), 2u) << all.dump();
  // An ordered_json object is compared with its members in sequence, so the expected fields have
  // to stand in the order the service sends them. Until the paper is submitted its status is 0 and
  // its finish time null.
  EXPECT_EQ(all["PaperInfos"][0],
            ordered_json({{"ID", practice["PaperID"]},
                          {"GradeID", 7},
                          {"SubjectID", 202},
                          {"PaperName", ""},
                          {"PaperCreateTime", "2026-03-01 08:00:00"},
                          {"Status", 0},
                          {"PaperFinishTime", nullptr},
                          {"TestRule", {{"UsedPercent", "0"}, {"PointIDs", ""}, {"OutlineIDs", "720201"}}},
                          {"AppID", 100008},
                          {"ExamType", 0},
                          {"CreateUserName", ""}}));
  // The homework was given no points or outlines, so its TestRule is gathered from its questions,
  // whereas the practice paper above repeats the rule it was drawn by.
  EXPECT_EQ(
      all["PaperInfos"][1],
      ordered_json(
          {{"ID", *homeworkID},
           {"GradeID", 7},
           {"SubjectID", 202},
           {"PaperName", "第一单元"},
           {"PaperCreateTime", "2026-03-01 09:00:00"},
           {"Status", 0},
           {"PaperFinishTime", nullptr},
           {"TestRule",
            {{"UsedPercent", "0"}, {"PointIDs", "7202011,7202012,7202021"}, {"OutlineIDs", "720201,720202"}}},
           {"AppID", 100001},
           {"ExamType", 7},
           {"CreateUserName", "李"}}));
  // A version that cannot be read counts as the beginning, so everything is listed and no error is
  // sent.
  EXPECT_EQ(list("garbage")["PaperInfos"].size(), 2u);

  // Nothing changed since: an empty list; the practice paper submitted later is listed again.
  const std::string version = all["VersionNum"];
  clock->advance(std::chrono::minutes(1));
  // The version's own second is included. The homework, made at exactly 01:00:00 UTC, comes again,
  // while the practice paper from 00:00:00 does not; a version one second later leaves out both. A
  // client may thus see a paper twice, but does not miss one made later in the same second.
  const ordered_json sameSecond = list(version);  // the homework was set within the version's second
  ASSERT_EQ(sameSecond["PaperInfos"].size(), 1u);
  EXPECT_EQ(sameSecond["PaperInfos"][0]["ID"], *homeworkID);
  EXPECT_TRUE(list("20260301010001")["PaperInfos"].empty());
  clock->advance(std::chrono::minutes(1));
  // Finishing the paper at 09:02 is what brings it back into the list. dump() turns the numeric id
  // into the text this request sends.
  ASSERT_EQ(post("/exam/answer", {{"accessToken", token},
                                  {"paperId", practice["PaperID"].dump()},
                                  {"questionId", "900101"},
                                  {"answer", "A"},
                                  {"isConfirm", "1"},
                                  {"isright", "1"},
                                  {"finish", "1"}})["msg"],
            "ok");
  // Same version as the empty list above: the creation at 08:00 is still too old, but the
  // submission at 01:02:00 UTC is later than 01:00:01.
  const ordered_json changed = list("20260301010001");
  ASSERT_EQ(changed["PaperInfos"].size(), 1u);
  EXPECT_EQ(changed["PaperInfos"][0]["ID"], practice["PaperID"]);
  EXPECT_EQ(changed["PaperInfos"][0]["Status"], 1);
  EXPECT_EQ(changed["PaperInfos"][0]["PaperFinishTime"], "2026-03-01 09:02:00");
  EXPECT_EQ(changed["VersionNum"], "20260301010200");
  EXPECT_EQ(post("/update/getupsimplepapers", {{"accessToken", "nobody"}, {"version", "0"}})["error"],
            "10002");
}

// Ids that the pupil may not have or that do not exist are left out without an error, and the rest
// keep the order given. Of the three papers asked for, 20001's and the unknown 1 are dropped; of
// the three questions, 424242 is.
TEST_F(PaperHandlersTest, QuestionIdsAndBodiesComeForWhatWasAskedInTheOrderAsked) {
  StandinPapers::Homework homework;
  homework.userID = "10001";
  homework.questionIDs = {900112, 900107, 900101};
  const auto mine = StandinPapers::giveHomework(store(), homework, standin.server().now());
  homework.userID = "20001";
  const auto theirs = StandinPapers::giveHomework(store(), homework, standin.server().now());
  ASSERT_TRUE(mine && theirs);
  EXPECT_EQ(post("/update/paperquestionids", {{"accessToken", token}, {"paperids", {*mine, *theirs, 1}}}),
            ordered_json::array({{{"PaperID", *mine}, {"QuestionIDs", {900112, 900107, 900101}}}}));

  const ordered_json bodies =
      post("/update/questions1", {{"qids", {900112, 424242, 900107}}, {"accessToken", token}});
  EXPECT_EQ(idsIn(bodies, "QuestionID"), (std::vector<long long>{900112, 900107}));
  EXPECT_EQ(bodies[1]["LstQuestion"].size(), 2u);  // the compound question whole, as the bank has it
  EXPECT_EQ(post("/update/questions1", {{"qids", {900112}}, {"accessToken", "nobody"}})["error"], "10002");
}

TEST_F(PaperHandlersTest, GeneratedQuestionsCarryOptionsAndPicturesThatAreServed) {
  StandinQuestions::Generated rule;
  rule.count = 2000;
  rule.pictures = 2;
  // The new ids run on from 1000001, so 2000 questions end at 1002000 and the 1001999 fetched
  // below is the last but one.
  const auto ids = StandinQuestions::addGenerated(store(), rule);
  ASSERT_EQ(ids.size(), 2000u);
  EXPECT_EQ(ids.front(), 1000001);
  const ordered_json bodies =
      post("/update/questions1", {{"qids", {1001999, 1000001}}, {"accessToken", token}});
  ASSERT_EQ(idsIn(bodies, "QuestionID"), (std::vector<long long>{1001999, 1000001}));
  EXPECT_EQ(bodies[0]["QuestionItem"].size(), 4u);
  EXPECT_EQ(bodies[0]["QuestionType"]["TemplateID"], 1);
  const std::string html = bodies[0]["QuestionBody"];
  const std::string address = std::string(StandinQuestions::kPictureBase) + "g1001999-1-";
  ASSERT_NE(html.find(address), std::string::npos) << html;
  // Cuts the file name out of the HTML: it begins right after the picture base and ends before the
  // closing quote. Only "g1001999-1-" is known beforehand, so the rest of the name has to be read
  // from the body.
  const auto start = html.find(address) + std::string(StandinQuestions::kPictureBase).size();
  const std::string file = html.substr(start, html.find('"', start) - start);
  const auto picture = call("GET", "/upload/q/" + file);
  EXPECT_EQ(picture.status, 200);
  // A PNG file starts with one non-text byte followed by these three letters, hence the offset of
  // 1.
  EXPECT_EQ(picture.body.substr(1, 3), "PNG");
  EXPECT_EQ(call("GET", "/upload/q/g1-x-triangle.png").status, 404);
  // A generation by their rule finds them.
  EXPECT_EQ(
      generate(
          {{"SubjectID", 202}, {"PointIDs", "7202011"}, {"TemplateIDs", "1"}, {"Count", 20}})["QuestionIDs"]
          .size(),
      20u);
}

// The remarks are sent with 900101 first, but the answer follows the paper, where 900103 stands
// before it. 900102 is on the paper without a remark and is left out. Another pupil's token gets
// an empty array, not an error.
TEST_F(PaperHandlersTest, TeacherRemarksComeForThePupilsOwnPaperInPaperOrder) {
  const ordered_json given =
      post("/_standin/homework", {{"userID", "10001"},
                                  {"examType", 6},
                                  {"teacher", "张"},
                                  {"questionIDs", {900103, 900101, 900102}},
                                  {"remarks", {{"900101", "注意符号"}, {"900103", "再想想"}}}});
  ASSERT_EQ(given["msg"], "ok") << given.dump();
  const std::string paper = given["PaperID"].dump();
  EXPECT_EQ(get("/plan/getcheckquestions?paperid=" + paper + "&accessToken=" + token),
            ordered_json::parse(
                R"([{"QuestionID":900103,"Remark":"再想想"},{"QuestionID":900101,"Remark":"注意符号"}])"));
  EXPECT_EQ(get("/plan/getcheckquestions?paperid=" + paper + "&accessToken=" + otherToken),
            ordered_json::array());
  EXPECT_EQ(get("/plan/getcheckquestions?paperid=" + paper + "&accessToken=nobody")["error"], "10002");
}

TEST_F(PaperHandlersTest, TheHomeworkEndpointSetsTeacherPapersOfKindsFiveToTen) {
  struct Row {
    const char* name;
    ordered_json body;
    int status;
    std::vector<long long> questions;  // checked when not empty
    std::size_t count = 0;
  };
  // The pupil can be named by username, user id or token. The three accepted rows all lead to
  // 10001, which the list after the loop relies on. A count of 0 in a row means that the size is
  // not checked.
  const Row rows[] = {
      {"a bank paper", {{"username", "13800000000"}, {"bankPaper", 800002}}, 200, {900110, 900111}},
      {"first questions of a subject",
       {{"userID", "10001"}, {"examType", 10}, {"subjectID", 203}, {"count", 1}},
       200,
       {900110}},
      {"made-up questions",
       {{"accessToken", "TOKEN"},
        {"examType", 5},
        {"count", 12},
        {"generate", {{"pointID", 7202021}, {"templateID", 2}}}},
       200,
       {},
       12},
      {"not a teacher's kind", {{"userID", "10001"}, {"examType", 4}, {"count", 1}}, 400, {}},
      {"no such pupil", {{"userID", "77777"}, {"examType", 6}}, 400, {}},
      {"no such bank paper", {{"userID", "10001"}, {"bankPaper", 1}}, 400, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ordered_json body = row.body;
    // A row with this key gets the token that the fixture's constructor issued.
    if (body.contains("accessToken")) body["accessToken"] = token;
    const auto reply = call("POST", "/_standin/homework", body.dump());
    ASSERT_EQ(reply.status, row.status) << reply.body;
    if (row.status != 200) {
      EXPECT_EQ(reply.json()["error"], "invalid_request");
      continue;
    }
    const ordered_json given = reply.json();
    if (!row.questions.empty()) {
      EXPECT_EQ(idsIn(given["QuestionIDs"]), row.questions);
    }
    if (row.count) {
      EXPECT_EQ(given["QuestionIDs"].size(), row.count);
      // Made-up questions must also be in the bank: asking for their bodies has to return one for
      // each id.
      const ordered_json bodies =
          post("/update/questions1", {{"qids", given["QuestionIDs"]}, {"accessToken", token}});
      EXPECT_EQ(bodies.size(), row.count);
    }
  }
  const ordered_json list = post("/update/getupsimplepapers", {{"accessToken", token}, {"version", "0"}});
  // One paper for each accepted row, in row order, so moving rows changes the indexes below. The
  // clock stands still here, so all three have the same creation time. The refused rows left
  // nothing behind.
  ASSERT_EQ(list["PaperInfos"].size(), 3u);
  EXPECT_EQ(list["PaperInfos"][0]["ExamType"], 6);  // the bank paper's kind, teacher and name
  EXPECT_EQ(list["PaperInfos"][0]["CreateUserName"], "李");
  EXPECT_EQ(list["PaperInfos"][0]["PaperName"], "现在进行时练习");
  EXPECT_EQ(list["PaperInfos"][1]["ExamType"], 10);
  EXPECT_EQ(list["PaperInfos"][2]["ExamType"], 5);
  for (const auto& request : standin.requests())
    EXPECT_NE(request.path, "/_standin/homework");  // not recorded
}

}  // namespace
}  // namespace zorbe::standin
