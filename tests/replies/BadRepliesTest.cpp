// Every endpoint of the endpoint table against every kind of bad reply: first through the request
// convention alone, then through the code that calls it (the callers registered below, keyed by the
// endpoint's name; an endpoint a screen calls goes through its screen in ScreenRepliesTest instead).
// Each case must end within the endpoint's time-out, without a throw, with the reply judged a
// failure where it cannot pass, and with the database exactly as it was before (a bad reply
// justifies no write).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/DataBase.h"
#include "app/PushChannel.h"
#include "app/ServiceEndpoints.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "content/AnswerUploadBackoff.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionExpand.h"
#include "content/QuestionExpandTool.h"
#include "content/QuestionUserAttributes.h"
#include "content/RankCacheFile.h"
#include "content/UploadWorkItem.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/text/BoundedJson.h"
#include "platform/text/Text.h"
#include "reports/DoQuestionRank.h"
#include "reports/RankCache.h"
#include "reports/ReportRequestData.h"
#include "social/MessageNotice.h"
#include "social/MsgModel.h"
#include "tests/content/ContentFixture.h"
#include "tests/replies/BadReplies.h"
#include "tests/replies/ScreenReplies.h"
#include "tests/support/ManualTime.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::endpoints {
// Test logs name the endpoint instead of printing its bytes.
void PrintTo(const NamedEndpoint& named, std::ostream* out) { *out << named.name; }
}  // namespace zorbe::endpoints

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;
using standin::StandinScript;
using Clock = std::chrono::steady_clock;

// SetUp stores this token in the configuration and the callers that take a token are handed the
// same one.
constexpr const char* kToken = "bad-reply-token-of-pupil-7";

// --- the fixture ---

class BadRepliesTest : public ContentTest, public ::testing::WithParamInterface<endpoints::NamedEndpoint> {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    // The exam_answer caller waits on one of these queues, so they must exist before any caller
    // runs.
    Single::sharedSingle().createQueues();
    database_.config()->setAccessToken(kToken);
    // The backoff is shared by the whole process; what an earlier test left in it must not reach
    // into this one.
    AnswerUploadBackoff::shared().cancelAll();
  }
  void TearDown() override {
    AnswerUploadBackoff::shared().cancelAll();
    // The push channel also outlives the test, and the msg_savepushuser caller puts ids into it.
    // The shared objects are cleared before the base fixture takes down its own part.
    PushChannel::shared().resetForTesting();
    ContentTest::TearDown();
  }

 public:
  // Stores an unfinished paper of pupil 7 at version 5 and returns it. The count and the flag
  // follow from the ID list: "101,102" gives a count of 2 and hasQuestion "1", while an empty list
  // gives hasQuestion "0", the starting point of the caller that fetches the IDs. Public and
  // static because the callers' lambdas stand outside the class.
  static std::shared_ptr<Paper> storedPaper(const std::string& paperID, const std::string& questionIDs) {
    auto paper = std::make_shared<Paper>();
    paper->paperID = paperID;
    paper->userID = "7";
    paper->questionIDs = questionIDs;
    paper->questionCount = std::to_string(platform::text::split(questionIDs, ",").size());
    paper->isCommit = "0";
    paper->isComplete = "0";
    paper->hasQuestion = questionIDs.empty() ? "0" : "1";
    paper->version = "5";
    Paper::AddPaperToSQLFormUserID("7", *paper);
    return paper;
  }

  // Runs the main loop until `done`, at most `limit`.
  static void runUntil(const std::function<bool()>& done, Clock::duration limit) {
    platform::RunLoop::main().runUntil(done, std::chrono::duration_cast<std::chrono::milliseconds>(limit));
    // Runs what is still queued on the main loop once `done` holds or the limit is reached, so
    // that the checks after it see those effects too.
    platform::RunLoop::main().runPending();
  }

  ManualTime time;
  StandinFixture standin;
};

// --- the callers, keyed by the endpoint's name ---

// One call of an endpoint's caller: `prepare` stores what the caller starts from (once, before
// the first case), `call` runs it to its end and returns the failure text it gives the screen, if any.
struct Caller {
  // May be null when the caller needs nothing stored. Running it once is enough because each case
  // has to leave the database as it found it.
  std::function<void(BadRepliesTest&)> prepare;
  // Must not return while work is still under way: the sweep counts the requests and dumps the
  // database straight afterwards. nullopt means that there is no text to check, not that the call
  // succeeded.
  std::function<std::optional<std::string>(BadRepliesTest&, const ServiceEndpoint&, const BadReply&)> call;
};

// The keys must be the names endpoints::all() uses, since the sweep looks its parameter up here.
const std::map<std::string, Caller>& callers() {
  static const std::map<std::string, Caller> registry = {
      {"update_getupsimplepapers",
       {[](auto&) { BadRepliesTest::storedPaper("61", "900101"); },
        [](auto&, auto&, auto&) {
          // Asks with version "5", the same as the stored paper's, so the pupil has a paper that a
          // bad reply could damage.
          Paper::GetPapersFormAPIWithVersion("5", kToken);
          return std::nullopt;
        }}},
      {"update_paperquestionids",
       {[](auto&) { BadRepliesTest::storedPaper("61", ""); },
        [](auto&, auto&, auto&) {
          // Read from the database again for each case, so nothing a previous reply set on the
          // object in memory carries over. at(0) throws if the prepared row is gone, which the
          // sweep reports as a failure.
          auto paper = Paper::GetPaperArrayFromSQLFrom({{"paperID", "61"}, {"userID", "7"}}, false).at(0);
          paper->getQuestionIDsFormAPIWithAccessToken(kToken);
          return std::nullopt;
        }}},
      {"update_questions1",
       {[](auto&) {
          BadRepliesTest::storedPaper("61", "900101");
          // With the question already stored, a write over its row would show in the comparison as
          // one row removed and one added.
          Question::AddQuestionIDToSQLFormQuestionID("900101");
        },
        [](auto&, auto&, auto&) {
          auto paper = Paper::GetPaperArrayFromSQLFrom({{"paperID", "61"}, {"userID", "7"}}, false).at(0);
          Question::GetQuestionFromAPIwithQuestionIDsArray({900101}, paper, kToken);
          return std::nullopt;
        }}},
      {"update_questions1_single",
       {[](auto&) { BadRepliesTest::storedPaper("61", "900101"); },
        [](auto&, const ServiceEndpoint& endpoint, auto&) -> std::optional<std::string> {
          auto paper = Paper::GetPaperArrayFromSQLFrom({{"paperID", "61"}, {"userID", "7"}}, false).at(0);
          auto fetch = std::make_shared<Question>();
          std::optional<std::string> failure;
          bool finished = false;
          fetch->GetCreatePaperQuestionsFromAPIwithPaper(
              paper, kToken, [&](const Question::QuestionList*) { finished = true; },
              [&](const std::string& code) { failure = code; }, nullptr);
          BadRepliesTest::runUntil([&] { return finished || failure.has_value(); }, allowance(endpoint));
          // Either callback will do here: finishing after a bad reply is accepted as long as the
          // database stays the same. The exam_makequizbyrule_m caller is held to the failure
          // callback.
          EXPECT_TRUE(finished || failure) << "no callback";
          return failure;
        }}},
      {"update_upfinishpaper",
       {[](auto&) { BadRepliesTest::storedPaper("61", "900101"); },
        [](auto&, auto&, auto&) {
          auto paper = Paper::GetPaperArrayFromSQLFrom({{"paperID", "61"}, {"userID", "7"}}, false).at(0);
          // The stored paper 61 has one question and no answer record from prepare, so an answer
          // taken from a bad reply would appear as a new row.
          QuestionUserAttributes::GetAnswerFormAPIAtPaper(paper, kToken);
          return std::nullopt;
        }}},
      {"exam_makequizbyrule_m",
       {nullptr,
        [](auto&, const ServiceEndpoint& endpoint, auto&) -> std::optional<std::string> {
          std::optional<std::string> failure;
          bool succeeded = false;
          auto context = std::make_shared<Paper>();
          context->CreatePaperFromAPIWithSubjectID(
              "202", "31", "", "0", "10", "1,2,3", kToken,
              [&](const std::shared_ptr<Paper>&) { succeeded = true; },
              [&](const std::string& code) { failure = code; });
          // Gives up the test's own reference before the wait: the request has to keep alive what
          // its callbacks need, or neither of them would come.
          context.reset();
          BadRepliesTest::runUntil([&] { return succeeded || failure.has_value(); }, allowance(endpoint));
          // Success is wrong here whatever the reply, because no bad reply describes a paper. The
          // message tells a wrong success from a missing callback.
          EXPECT_TRUE(failure.has_value()) << (succeeded ? "a paper from a bad reply" : "no callback");
          return failure;
        }}},
      {"exam_answer",
       {[](auto&) {
          BadRepliesTest::storedPaper("61", "101,102");
          // The answer is stored before the upload, so a bad reply that altered the pupil's
          // record, for instance by marking it as sent, would change this row.
          auto record = QuestionUserAttributes::initWithCreatePaper("61", "101", "0");
          record->userResult = "A";
          record->isRight = "1";
          QuestionUserAttributes::AddQuestionUserAttributes(*record);
        },
        [](auto&, auto&, auto&) {
          auto paper = Paper::GetPaperArrayFromSQLFrom({{"paperID", "61"}, {"userID", "7"}}, false).at(0);
          auto question = std::make_shared<Question>();
          question->questionID = "101";
          // Repeats the stored record in memory, with the same paper, question and answer, so the
          // upload carries what the database already holds.
          question->userAttributes = QuestionUserAttributes::initWithCreatePaper("61", "101", "0");
          question->userAttributes->userResult = "A";
          question->userAttributes->isRight = "1";
          auto body = QuestionUserAttributes::uploadQuestionAnswer(*question, *paper, kToken, 1);
          QuestionUserAttributes().AddUploadUserAttributesOperationWithDictionary({paper, question, body},
                                                                                  false);
          // The queue has to be empty before the main loop runs, otherwise blocks that the last
          // operation posts there could be missed and take effect after the comparison.
          Single::sharedSingle().uploadQuestionUserAttributesQueue()->waitUntilAllOperationsAreFinished();
          platform::RunLoop::main().runPending();
          return std::nullopt;
        }}},
      {"report_mysubjectgrouppr",
       {nullptr,
        [](auto&, auto&, auto&) -> std::optional<std::string> {
          if (ReportRequestData::getReportSubjectPrFromServer()) return std::nullopt;
          // The function only tells whether it got ranks; this text comes from the test and not
          // from the application.
          return std::string("no subject ranks");
        }}},
      {"report_getusersubjectgoodandbadoutlineprs",
       {nullptr,
        [](auto&, auto&, auto&) -> std::optional<std::string> {
          if (ReportRequestData::getPointsPrFromServer()) return std::nullopt;
          return std::string("no outline ranks");
        }}},
      {"plan_getcheckquestions",
       {[](auto&) {
          QuestionExpand note;
          note.currentPaperID = "61";
          note.currentQuestionID = "900101";
          // A remark of the pupil's own, which a reply without a usable "Pizhu" must not replace
          // or clear.
          note.beizhuContent = "我的备注";
          QuestionExpandTool::addQuestionExpand(note);
        },
        [](auto&, auto&, auto&) {
          Paper().downLoadPizhu("61");
          // Waits for the background work, since a write made there after the return would escape
          // this case's comparison.
          platform::waitForGlobalQueues();
          return std::nullopt;
        }}},
      {"report_getuserdoquestioncountgapinfo",
       {nullptr,
        [](auto&, const ServiceEndpoint& endpoint, auto&) -> std::optional<std::string> {
          // A failed refresh keeps the last rank (none here): the stored cache takes nothing from the
          // reply, and the banner is the one of no figures.
          Single::sharedSingle().setIsDoQuestionRank(false);
          std::error_code error;
          // Each case starts without a stored rank, so whatever the file holds afterwards came
          // from this case. The overload with an error code does not throw when there is no file.
          std::filesystem::remove(RankCacheFile::path("7"), error);
          std::vector<std::optional<RankBanner>> banners;
          // The hook is static and refers to the local list, so it is cleared below before the
          // list goes out of scope.
          DoQuestionRank::showBanner = [&](const std::optional<RankBanner>& banner) {
            banners.push_back(banner);
          };
          DoQuestionRank::getDoQuestionRank();
          // No callback tells when the refresh ends, so the wait goes by the number of refreshes
          // running.
          BadRepliesTest::runUntil([] { return RankCache::refreshesRunning() == 0; }, allowance(endpoint));
          // The file is written separately from the refresh; reading it before the stores end
          // could miss a wrong write.
          RankCacheFile::waitForStores();
          DoQuestionRank::showBanner = nullptr;
          const auto stored = RankCache::parseFile(platform::readFile(RankCacheFile::path("7")));
          EXPECT_FALSE(stored.is_object() && stored.contains("DoQuestionCountUserRanks")) << stored.dump();
          const ordered_json none = {{"MyDayQuestionCount", 0}};
          // Compares the whole list, so exactly one banner must have been shown: a second one, or
          // none, fails as well.
          EXPECT_EQ(banners, (std::vector<std::optional<RankBanner>>{
                                 DoQuestionRank::bannerFor(0, DoQuestionRank::figuresOf(none))}));
          return std::nullopt;
        }}},
      {"msg_getall",
       {nullptr,
        [](auto&, auto&, auto&) {
          MsgModel::fetchNewMessages("7");
          return std::nullopt;
        }}},
      {"msg_send",
       {nullptr,
        [](auto&, const ServiceEndpoint& endpoint, const BadReply& bad) -> std::optional<std::string> {
          // Sent only when the reply passes the endpoint's test with a status of 2xx.
          MsgModel message;
          message.ParentID = "2";
          message.ToUser = "10002";
          message.FromUser = "7";
          message.MsgType = "1";
          message.MsgContent = "好啊";
          bool sent = false, notSent = false;
          MsgModel::sendMsgModelWithMsgModel(
              message, [&] { sent = true; }, [&] { notSent = true; });
          BadRepliesTest::runUntil([&] { return sent || notSent; }, allowance(endpoint));
          // Without this check, a call that ran neither block would look like a message not sent
          // and could pass the next line.
          EXPECT_TRUE(sent || notSent) << "no block ran";
          // Which bad replies get through depends on the endpoint's test, so the expectation is
          // worked out for each case and not fixed at false.
          EXPECT_EQ(sent, passesTheEndpointsTest(endpoint, bad));
          return std::nullopt;
        }}},
      {"question_GetMissionList",
       {nullptr,
        [](auto&, auto&, auto&) {
          MessageNotice::GetTheMsgNoticeFromServer();
          return std::nullopt;
        }}},
      {"msg_savepushuser",
       {[](auto&) {
          // These ids live in the shared push channel and not in the database, so TearDown has to
          // remove them.
          PushChannel::shared().setBaiduPushDic({{"user_id", "u-1"}, {"channel_id", "c-1"}});
        },
        [](auto&, auto&, auto&) {
          PushChannel::shared().bindBaiduPush([] { return std::string("7"); });
          platform::waitForGlobalQueues();
          return std::nullopt;
        }}},
      {"msg_ExitPushUser",
       {nullptr,
        [](auto&, auto&, auto&) {
          // Takes the pupil, the token and the ids as arguments, so it needs nothing from the
          // shared channel and no prepare step.
          PushChannel::shared().removeBinding("7", kToken, {{"user_id", "u-1"}, {"channel_id", "c-1"}});
          return std::nullopt;
        }}},
  };
  return registry;
}

// --- the sweep ---

TEST_P(BadRepliesTest, TheRequestConventionJudgesEveryBadReplyWithinTheTimeOut) {
  const ServiceEndpoint& endpoint = *GetParam().endpoint;
  for (const auto& bad : badReplies()) {
    SCOPED_TRACE(bad.name);
    // Scripted anew for each case, under the endpoint's path, so the request that follows meets
    // this reply.
    standin.script(endpoint.path, bad.make(endpoint));
    const auto start = Clock::now();
    ServiceOutcome outcome;
    // A throw ends the whole test for this endpoint, because there would be no outcome for the
    // checks below.
    ASSERT_NO_THROW(outcome = ServiceRequest(endpoint).runSynchronous());
    EXPECT_LE(Clock::now() - start, allowance(endpoint));
    if (bad.kind == Kind::transport) {
      EXPECT_TRUE(outcome.isTransportFailure());
      EXPECT_FALSE(outcome.succeeded);
      // Without a whole reply there is nothing to parse or judge, so the remaining checks do not
      // apply.
      continue;
    }
    // An HTTP error is not a transport failure: the pages with status 500 and 404 arrive whole and
    // are judged as replies.
    EXPECT_FALSE(outcome.isTransportFailure());
    if (bad.kind == Kind::unreadable) {
      EXPECT_TRUE(outcome.json.is_discarded());
    }
    // A test that reads a member can only fail; a reply nested too deep fails every test.
    if (endpoint.test == SuccessTest::ResultIsOne || endpoint.test == SuccessTest::MsgIs) {
      EXPECT_FALSE(outcome.succeeded);
    }
    // The case is found by its name, so this text and the one in badReplies() must be changed
    // together, or the check no longer runs.
    if (std::string(bad.name) == "nesting 10,000 deep") {
      EXPECT_FALSE(outcome.succeeded);
    }
  }
}

// Runs the registered caller of one endpoint through all the bad replies in turn. Endpoints
// without a caller are skipped here, and the registry tests below make sure that no endpoint the
// application uses is left out that way.
TEST_P(BadRepliesTest, TheCallerWritesNothingAndEndsWithinTheTimeOut) {
  const auto& [name, endpoint] = GetParam();
  const auto found = callers().find(name);
  if (found == callers().end()) {
    GTEST_SKIP() << name << (allScreenCallers().count(name) ? ": swept through its screen" : ": no caller");
  }
  const Caller& caller = found->second;
  if (caller.prepare) caller.prepare(*this);
  for (const auto& bad : badReplies()) {
    SCOPED_TRACE(bad.name);
    // Taken afresh for each case, so a change is reported under the reply that caused it and not
    // again under those that follow.
    const std::string before = databaseText();
    standin.script(endpoint->path, bad.make(*endpoint));
    const std::size_t sentBefore = standin.requestsTo(endpoint->path).size();
    const auto start = Clock::now();
    std::optional<std::string> failure;
    ASSERT_NO_THROW(failure = caller.call(*this, *endpoint, bad));
    EXPECT_LE(Clock::now() - start, allowance(*endpoint));
    // A caller that returned early without a request would pass the time and database checks, and
    // its case would prove nothing.
    EXPECT_GT(standin.requestsTo(endpoint->path).size(), sentBefore) << "the caller sent nothing";
    if (failure) {
      EXPECT_TRUE(readable(*failure)) << *failure;
    }
    EXPECT_EQ(changedRows(before, databaseText()), "") << "a bad reply changed the database";
    // Clears what a failed upload left in the backoff, so the next case starts as this one did.
    AnswerUploadBackoff::shared().cancelAll();
  }
}

std::string testName(const ::testing::TestParamInfo<endpoints::NamedEndpoint>& info) {
  // GoogleTest accepts only letters, digits and underscores here and needs each name to be unique,
  // so the endpoints' names have to keep to that. A full name reads
  // EveryEndpoint/BadRepliesTest.TheCallerWritesNothingAndEndsWithinTheTimeOut/msg_send.
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(EveryEndpoint, BadRepliesTest, ::testing::ValuesIn(endpoints::all()), testName);

// --- the table and the registry stay whole ---

// The constants the endpoint header declares, read from its text.
std::vector<std::string> declaredEndpoints() {
  // Read from the source tree at run time, so the tree must be there when the tests run. If the
  // header cannot be opened, the list stays empty and no longer matches the table.
  std::ifstream header(std::string(ZORBE_SOURCE_DIR) + "/app/ServiceEndpoints.h");
  std::stringstream text;
  text << header.rdbuf();
  // Kept in a named string because the regex iterators and their matches point into it; a
  // temporary would be gone before the loop used them.
  const std::string source = text.str();
  // Matches only this exact spacing on one line, so a constant declared in another layout would be
  // missing from the list.
  static const std::regex declaration(R"(extern const ServiceEndpoint (\w+);)");
  std::vector<std::string> names;
  for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end; ++it)
    names.push_back((*it)[1]);
  return names;
}

// The endpoints some code of the application calls (outside the table itself).
std::set<std::string> calledEndpoints() {
  // A plain search of the text: "endpoints::msg_send" yields "msg_send", and a mention in a
  // comment counts as a use too.
  static const std::regex use(R"(endpoints::(\w+))");
  std::set<std::string> names;
  // A new source folder that calls endpoints has to be added here, or its calls go unnoticed.
  for (const char* layer : {"app", "content", "social", "reports", "sync", "answering", "practice",
                            "settings", "accounts", "startup"}) {
    const auto folder = std::filesystem::path(ZORBE_SOURCE_DIR) / layer;
    if (!std::filesystem::exists(folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      // Only .cpp files are read. The table's own source is left out, since naming an endpoint
      // there is no call.
      if (entry.path().extension() != ".cpp" || entry.path().filename() == "ServiceEndpoints.cpp") continue;
      std::ifstream file(entry.path());
      std::stringstream text;
      text << file.rdbuf();
      const std::string source = text.str();
      // endpoints::all is the function that lists the table and not an endpoint, so it is dropped.
      // The set merges repeated uses.
      for (std::sregex_iterator it(source.begin(), source.end(), use), end; it != end; ++it)
        if ((*it)[1] != "all") names.insert((*it)[1]);
    }
  }
  return names;
}

TEST(BadRepliesRegistry, TheListOfAllEndpointsHoldsEveryConstantOfTheTable) {
  std::vector<std::string> listed;
  for (const auto& named : endpoints::all()) listed.push_back(named.name);
  // The order counts as well: all() must list the endpoints as the header declares them. A
  // constant missing from all() would never become a parameter of the sweep.
  EXPECT_EQ(listed, declaredEndpoints());
}

TEST(BadRepliesRegistry, EveryCalledEndpointIsSweptThroughItsCallerOrItsScreen) {
  for (const auto& name : calledEndpoints()) {
    EXPECT_TRUE(callers().count(name) || allScreenCallers().count(name))
        << name << " is called by the application: register its caller in callers() (or, for a screen, "
        << "in the screens' group file, tests/replies/*ScreenCallers.cpp)";
  }
  // The other direction: an entry whose endpoint the application no longer calls has to be removed
  // from the registry.
  for (const auto& [name, caller] : callers()) EXPECT_TRUE(calledEndpoints().count(name)) << name;
  for (const auto& [name, caller] : allScreenCallers()) {
    EXPECT_TRUE(calledEndpoints().count(name)) << name;
    // An endpoint belongs to one registry only; the sweep above would run its caller here and
    // never mention the screen.
    EXPECT_FALSE(callers().count(name)) << name << " is swept both through its caller and its screen";
  }
}

}  // namespace
}  // namespace zorbe::test
