/*
 * Checks how question bodies and their pictures are fetched from a scripted server and stored. A
 * paper download sends the ids of its stub rows in batches of five, stores what comes back and
 * marks the paper once nothing is missing; pictures go to a separate queue. The single fetch for a
 * practice paper works the other way round: it asks for ids that have no row at all, skips stubs
 * and reports through callbacks on the main run loop. Both write the same Question table, which
 * the tests inspect along with the requests the server received.
 */
#include <nlohmann/json.hpp>

#include "app/CustomURLCache.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/log/Log.h"
#include "tests/content/ContentFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/ManualTime.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;
using standin::StandinScript;

// Differs from the "argument-token" that some tests pass, so a request sent with the configured
// token instead of its argument would be noticed.
constexpr const char* kToken = "tok-settings-4712";
const std::string kPictures = "http://pic.zorbe.test/upload/q/";

// Reading an id as a number throws if it was sent as a string, so this also checks the type in the
// request.
std::vector<long long> qidsOf(const standin::StandinRequest& request) {
  std::vector<long long> ids;
  const ordered_json body = request.json();
  for (const auto& id : body["qids"]) ids.push_back(id.get<long long>());
  return ids;
}

class QuestionDownloadTest : public ContentTest {
 protected:
  // The picture queue exists only after createQueues, and without it GetPictureToWebCache fetches
  // nothing.
  void SetUp() override {
    ContentTest::SetUp();
    database_.config()->setAccessToken(kToken);
    Single::sharedSingle().createQueues();
  }
  void TearDown() override {
    // Picture operations may still be running when a test body ends, so they are finished before
    // the base class tears down what they use. The queue can be null, because one test resets
    // Single.
    if (auto queue = Single::sharedSingle().getPictureQueue()) queue->waitUntilAllOperationsAreFinished();
    ContentTest::TearDown();
  }

  // A stored paper of user 7 whose list holds the ids, each a stub row.
  std::shared_ptr<Paper> paperWithStubs(const std::string& paperID, const std::vector<long long>& ids) {
    auto paper = std::make_shared<Paper>();
    paper->paperID = paperID;
    paper->userID = "7";
    paper->hasQuestion = "0";
    std::vector<std::string> texts;
    for (long long id : ids) {
      texts.push_back(std::to_string(id));
      // Creates the row with isDownLoad '0'. An id without a row isn't listed as still to
      // download, so without this the paper would have nothing to fetch.
      Question::AddQuestionIDToSQLFormQuestionID(texts.back());
    }
    paper->questionIDs = platform::text::join(texts, ",");
    Paper::AddPaperToSQLFormUserID("7", *paper);
    return paper;
  }
  // Reads a fresh copy of the row, so a test can tell what was written from what changed in the
  // Paper it passed in. The paper must be stored already, since front() needs a result.
  std::shared_ptr<Paper> stored(const std::string& paperID) {
    return Paper::GetPaperArrayFromSQLFrom({{"paperID", paperID}, {"userID", "7"}}, false).front();
  }
  // A bank question under another id (an ordinary choice question with one picture).
  static ordered_json questionWithID(long long id) {
    ordered_json object = bankQuestion(900110);
    object["QuestionID"] = id;
    return object;
  }
  // Both ends are included: range(920001, 920005) gives five ids.
  static std::vector<long long> range(long long first, long long last) {
    std::vector<long long> ids;
    for (long long id = first; id <= last; ++id) ids.push_back(id);
    return ids;
  }
  static ordered_json bodiesOf(const std::vector<long long>& ids) {
    ordered_json list = ordered_json::array();
    for (long long id : ids) list.push_back(questionWithID(id));
    return list;
  }

  // Members outlive TearDown, so the scripted server can still answer while TearDown waits for the
  // picture queue.
  ManualTime time;
  StandinFixture standin;
};

// --- the batches of a paper download ---

TEST_F(QuestionDownloadTest, StubsAreAskedForFiveAtATimeInListOrder) {
  struct Case {
    long long count;
    std::vector<std::size_t> batches;
  };
  // Twelve leaves a short last batch, ten must not add an empty one, and three and one stay below
  // the size of a batch.
  const std::vector<Case> cases = {{12, {5, 5, 2}}, {10, {5, 5}}, {3, {3}}, {1, {1}}};
  // The last argument keeps this reply for all later requests; scripts added without it are used
  // up one by one in order. The empty list stores nothing, so the paper stays incomplete.
  standin.script("/update/questions1", StandinScript::json(ordered_json::array()), true);
  long long first = 910001;
  for (const auto& c : cases) {
    // Forgets the requests of the case before, so the number of batches is that of this case
    // alone.
    standin.server().clearRequests();
    const auto ids = range(first, first + c.count - 1);
    auto paper = paperWithStubs("7" + std::to_string(c.count), ids);
    Question::GetQuestionFromAPIwithQuestionIDsArray(
        Question::GetQuesiotnIDArrayForQuestionNotDownloadForPaper(*paper), paper, "argument-token");
    const auto sent = standin.requestsTo("/update/questions1");
    ASSERT_EQ(sent.size(), c.batches.size()) << c.count;
    std::vector<long long> asked;
    for (std::size_t i = 0; i < sent.size(); ++i) {
      const auto batch = qidsOf(sent[i]);
      EXPECT_EQ(batch.size(), c.batches[i]) << c.count << " batch " << i;
      asked.insert(asked.end(), batch.begin(), batch.end());
      EXPECT_EQ(sent[i].json()["accessToken"], "argument-token");
    }
    // The batches joined together must equal the list, which rules out a skipped, repeated or
    // reordered id.
    EXPECT_EQ(asked, ids) << c.count;
    EXPECT_EQ(stored(paper->paperID)->hasQuestion, "0") << c.count;  // nothing came back
    // The longest case has twelve ids, so steps of 100 keep the ranges apart and each case starts
    // with new stubs.
    first += 100;
  }
}

TEST_F(QuestionDownloadTest, AFailedBatchLeavesItsStubsAndThePaperUncompleted) {
  const auto ids = range(920001, 920012);
  auto paper = paperWithStubs("81", ids);
  // Replies are matched to batches by order: the first batch gets 920001 to 920005, the second
  // loses its connection, and the third gets 920011 and 920012. The third is still sent after the
  // failure.
  standin.script("/update/questions1", StandinScript::json(bodiesOf(range(920001, 920005))));
  standin.script("/update/questions1", StandinScript::dropped());
  standin.script("/update/questions1", StandinScript::json(bodiesOf(range(920011, 920012))));
  platform::log::CapturedLines log;

  Question::GetQuestionFromAPIwithQuestionIDsArray(ids, paper, kToken);

  EXPECT_EQ(standin.requestsTo("/update/questions1").size(), 3u);
  // The ids are equally long, so the range in "between" is the same whether they are compared as
  // text or as numbers.
  EXPECT_EQ(
      count(
          "select count(*) from Question where isDownLoad='1' and questionID between '920001' and '920005'"),
      5);
  EXPECT_EQ(
      count(
          "select count(*) from Question where isDownLoad='0' and questionID between '920006' and '920010'"),
      5);
  EXPECT_EQ(count("select count(*) from Question where isDownLoad='1' and questionID in ('920011','920012')"),
            2);
  EXPECT_EQ(paper->hasQuestion, "0");
  EXPECT_EQ(stored("81")->hasQuestion, "0");
  EXPECT_TRUE(log.contains("试卷81 第1次 请求试题主体失败"));  // batch index 1
  EXPECT_TRUE(log.contains("试卷81 第1次 请求试题主体成功"));  // the first batch, counted from 1
  EXPECT_TRUE(log.contains("试卷81 第3次 请求试题主体成功"));
  // Only the five stubs of the lost batch remain, so a retry doesn't ask again for the seven
  // questions already stored.
  const auto left = Question::GetQuesiotnIDArrayForQuestionNotDownloadForPaper(*paper);
  EXPECT_EQ(left, range(920006, 920010));

  // The next run fetches what is left and completes the paper.
  standin.script("/update/questions1", StandinScript::json(bodiesOf(left)));
  // Completion is judged on the whole paper, not on the ids of this run: 7 stored earlier and 5
  // now make 12. No question is compound, so both counts are 12.
  Question::GetQuestionFromAPIwithQuestionIDsArray(left, paper, kToken);
  auto completed = stored("81");
  EXPECT_EQ(completed->hasQuestion, "1");
  EXPECT_EQ(completed->questionCount, "12");
  EXPECT_EQ(completed->allQuestionCount, "12");
  EXPECT_EQ(paper->hasQuestion, "1");
}

TEST_F(QuestionDownloadTest, ABatchReplyThatIsNoListStoresNothingAndTheLaterBatchesGoOn) {
  const auto ids = range(930001, 930012);
  auto paper = paperWithStubs("82", ids);
  // An object is valid JSON and even carries an id from the batch, but it isn't a list, so nothing
  // of it is stored. The two rows counted below come from the third batch.
  standin.script("/update/questions1", StandinScript::json({{"QuestionID", 930001}}));
  standin.script("/update/questions1", StandinScript::text("null"));
  standin.script("/update/questions1", StandinScript::json(bodiesOf(range(930011, 930012))));

  Question::GetQuestionFromAPIwithQuestionIDsArray(ids, paper, kToken);

  EXPECT_EQ(standin.requestsTo("/update/questions1").size(), 3u);
  EXPECT_EQ(
      count(
          "select count(*) from Question where isDownLoad='1' and questionID between '930001' and '930012'"),
      2);
  EXPECT_EQ(stored("82")->hasQuestion, "0");
}

TEST_F(QuestionDownloadTest, ACompoundQuestionGetsItsPartsAndAllTheirPicturesQueued) {
  auto paper = paperWithStubs("83", {900107});
  standin.script("/update/questions1", StandinScript::json(ordered_json::array({bankQuestion(900107)})));
  auto queue = Single::sharedSingle().getPictureQueue();
  // With room for one operation and that one waiting at the gate, the picture operations stay
  // queued and can be counted. Otherwise they could finish before the count is taken.
  queue->setMaxConcurrentOperationCount(1);
  Gate held;
  queue->addOperation([&held] { held.wait(); });

  Question::GetQuestionFromAPIwithQuestionIDsArray({900107}, paper, kToken);

  // This has to be an EXPECT. An ASSERT that failed would return before open(), while the queued
  // operation still refers to the local gate.
  EXPECT_EQ(queue->operationCount(), 3u);  // the held one, its own picture and its part's
  held.open();
  queue->waitUntilAllOperationsAreFinished();
  queue->setMaxConcurrentOperationCount(10);
  EXPECT_TRUE(CustomURLCache::isCached(kPictures + "map-route.png"));
  EXPECT_TRUE(CustomURLCache::isCached(kPictures + "clock.png"));  // in a part
  // Storing the compound question stores its parts as rows of their own, linked by parentID. They
  // count as downloaded without having been asked for.
  EXPECT_EQ(count("select count(*) from Question where parentID='900107' and isDownLoad='1' "
                  "and parentTopic='普通题'"),
            2);
  EXPECT_EQ(Question::IsQuestionAtSQLFormQuestionID("900107"), "1");
  auto completed = stored("83");
  EXPECT_EQ(completed->hasQuestion, "1");
  EXPECT_EQ(completed->questionCount, "1");
  EXPECT_EQ(completed->allQuestionCount, "2");  // 1 + 2 parts - 1 compound
}

// --- counts ---

TEST_F(QuestionDownloadTest, AnswerableItemsCountThePartsInsteadOfTheirCompoundQuestion) {
  ordered_json compound = bankQuestion(900107);
  compound["QuestionID"] = 940001;
  ordered_json parts = ordered_json::array();
  for (long long id = 940011; id <= 940014; ++id) {
    // Copies the bank's first part, so changing the id and parent leaves the original alone. The
    // four copies then replace the list, which gives a compound with a known number of parts.
    ordered_json part = compound["LstQuestion"][0];
    part["QuestionID"] = id;
    part["ParentID"] = 940001;
    parts.push_back(part);
  }
  compound["LstQuestion"] = parts;
  Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(compound));
  Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(questionWithID(940002)));
  Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(questionWithID(940003)));
  Question::AddQuestionIDToSQLFormQuestionID("940004");

  // The sum is the ids listed, plus the parts found for them, minus the compounds that own those
  // parts. A compound alone gives 1 + 4 - 1 = 4.
  EXPECT_EQ(Question::CountAllQuestionCountFormSQLwithQuestionIDs("940001,940002,940003"), 6);  // 3 + 4 - 1
  EXPECT_EQ(Question::CountAllQuestionCountFormSQLwithQuestionIDs("940002,940003"), 2);
  EXPECT_EQ(Question::CountAllQuestionCountFormSQLwithQuestionIDs("940001"), 4);
  EXPECT_EQ(Question::CountAllQuestionCountFormSQLwithQuestionIDs(""), 0);
  // The text has no comma and so is one entry. It matches no parts and no compound, hence 1 + 0 -
  // 0 = 1; read as SQL, its condition would have matched other rows.
  EXPECT_EQ(Question::CountAllQuestionCountFormSQLwithQuestionIDs("940001') or ('1'='1"), 1);

  EXPECT_TRUE(Question::AllQuestionIsDownLoadFormSQLwithQuestionIDs("940001,940002,940003"));
  // A stub makes the answer false, and so does an id that has no row at all.
  EXPECT_FALSE(Question::AllQuestionIsDownLoadFormSQLwithQuestionIDs("940001,940004"));
  EXPECT_FALSE(Question::AllQuestionIsDownLoadFormSQLwithQuestionIDs("940001,949999"));
  const auto stubs = Question::GetRequestArrayForQuestionNotDownload();
  EXPECT_EQ(stubs, (std::vector<long long>{940004}));

  Paper paper;
  // 940001 is downloaded and 949999 has no row, so both drop out. The repeated stub is kept twice,
  // because the result follows the list entry by entry.
  paper.questionIDs = "940004,940001,949999,940004";
  EXPECT_EQ(Question::GetQuesiotnIDArrayForQuestionNotDownloadForPaper(paper),
            (std::vector<long long>{940004, 940004}));  // rowless ids are not listed
}

// --- pictures ---

TEST_F(QuestionDownloadTest, OnlyPicturesWithoutDataAreQueuedAndOnlyOnThePictureQueue) {
  auto list = [](std::initializer_list<const char*> names) {
    ordered_json addresses = ordered_json::array();
    for (const char* name : names) addresses.push_back(kPictures + name);
    return addresses.dump();
  };
  Question question;
  question.imageUrlList = list({"balance.png", "triangle.png", "balance.png"});
  auto part = std::make_shared<Question>();
  part->imageUrlList = list({"clock.png", "number-line.png"});
  question.smallQuestionArray.push_back(part);
  // Data that is already stored keeps triangle.png off the queue. The folder made for clock.png on
  // the next line has no data in it and so doesn't count as cached.
  ASSERT_TRUE(CustomURLCache::storeReply(kPictures + "triangle.png", "kept", "image/png"));
  std::filesystem::create_directories(CustomURLCache::folderFor(kPictures + "clock.png"));  // no data
  auto queue = Single::sharedSingle().getPictureQueue();
  queue->setMaxConcurrentOperationCount(1);
  Gate held;
  queue->addOperation([&held] { held.wait(); });

  Question::GetPictureToWebCache(question);

  // While the queue is held, balance.png has no data yet, so its second mention must be dropped
  // when the pictures are queued and not by a look in the cache. That leaves 1 held + 1 from the
  // question + 2 from the part = 4.
  EXPECT_EQ(queue->operationCount(), 4u);  // the held one, balance, clock and number-line
  held.open();
  queue->waitUntilAllOperationsAreFinished();
  queue->setMaxConcurrentOperationCount(10);
  for (const char* name : {"balance.png", "clock.png", "number-line.png"}) {
    EXPECT_EQ(standin.requestsTo(std::string("/upload/q/") + name).size(), 1u) << name;
    EXPECT_TRUE(CustomURLCache::isCached(kPictures + name)) << name;
  }
  EXPECT_TRUE(standin.requestsTo("/upload/q/triangle.png").empty());
  EXPECT_EQ(platform::readFile(CustomURLCache::folderFor(kPictures + "triangle.png") / "data"), "kept");

  // Without the picture queue nothing is fetched in the background.
  standin.server().clearRequests();
  // The reset takes the picture queue away, the case that TearDown allows for with its null check.
  Single::sharedSingle().resetForTesting();
  Single::sharedSingle().setDocumentsDirectory(platform::Sandbox::documents().string());
  Question other;
  other.imageUrlList = list({"map-route.png"});
  Question::GetPictureToWebCache(other);
  // Lets work on the global queues finish first, so a fetch sent there by mistake would show up in
  // the requests.
  platform::waitForGlobalQueues();
  EXPECT_TRUE(standin.requests().empty());
}

TEST_F(QuestionDownloadTest, APictureIsStoredWithItsMediaTypeOnlyFromASuccessfulReply) {
  struct Case {
    const char* name;
    int status;
    std::string contentType;
    bool stored;
    std::optional<std::string> mime;
    std::optional<std::string> encoding;
  };
  // The content type is split at the semicolon: "image/png; charset=binary" gives the two texts
  // "image/png" and "charset=binary". With no parameter, no encoding file is written. A 404 or 500
  // leaves none of the files, even if its reply names a type.
  const std::vector<Case> cases = {
      {"type and parameter", 200, "image/png; charset=binary", true, "image/png", "charset=binary"},
      {"bare type", 200, "image/gif", true, "image/gif", std::nullopt},
      {"not found", 404, "text/html; charset=utf-8", false, std::nullopt, std::nullopt},
      {"server error", 500, "text/html", false, std::nullopt, std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new path for each case keeps a picture stored by an earlier one from being taken for this
    // one's.
    const std::string path = "/upload/q/scripted-" + std::to_string(++n) + ".png";
    StandinScript script = StandinScript::text(std::string("body of ") + c.name, c.status);
    script.contentType = c.contentType;
    standin.script(path, script);
    const std::string address = "http://pic.zorbe.test" + path;

    EXPECT_EQ(Question::downLoadPicture(address), c.stored) << c.name;

    const auto folder = CustomURLCache::folderFor(address);
    EXPECT_EQ(CustomURLCache::isCached(address), c.stored) << c.name;
    if (c.stored) {
      EXPECT_EQ(platform::readFile(folder / "data"), std::string("body of ") + c.name);
    }
    EXPECT_EQ(platform::readFile(folder / "mime"), c.mime) << c.name;
    EXPECT_EQ(platform::readFile(folder / "encoding"), c.encoding) << c.name;
  }
  // No reply at all, as opposed to a bad status, is also reported as false.
  EXPECT_FALSE(Question::downLoadPicture("http://127.0.0.1:1/upload/q/none.png"));
}

// --- the single fetch of the practice screens ---

struct SingleFetch {
  // An empty optional stands for a null list, which differs from a list with no entries. Vectors
  // are used instead of flags so that a callback made twice shows up in the size.
  std::vector<std::optional<std::vector<std::string>>> finished;  // the ids, or nothing
  std::vector<std::string> failures;
  std::string received;
  int chunks = 0;
  // Counts both outcomes, so waiting for it to leave zero ends on success and on failure alike.
  std::size_t callbacks() const { return finished.size() + failures.size(); }
};

// The callbacks hold fetch by reference, so it must live until the run loop has delivered the
// result. The tests keep the issuer alive just as long.
void start(Question& issuer, const std::shared_ptr<Paper>& paper, SingleFetch& fetch) {
  issuer.GetCreatePaperQuestionsFromAPIwithPaper(
      paper, "argument-token",
      [&fetch](const Question::QuestionList* list) {
        if (!list) {
          fetch.finished.emplace_back(std::nullopt);
          return;
        }
        std::vector<std::string> ids;
        for (const auto& q : *list) ids.push_back(q->questionID);
        fetch.finished.emplace_back(ids);
      },
      [&fetch](const std::string& code) { fetch.failures.push_back(code); },
      [&fetch](const std::shared_ptr<platform::HttpRequest>& request, const std::string& chunk) {
        EXPECT_EQ(request->tag(), Question::kSingleFetchTag);
        fetch.received += chunk;
        ++fetch.chunks;
      });
}

TEST_F(QuestionDownloadTest, SingleFetchAsksOnlyForUnknownQuestionsAndStoresThem) {
  Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(bankQuestion(900110)));
  Question::AddQuestionIDToSQLFormQuestionID("900103");
  auto paper = std::make_shared<Paper>();
  paper->paperID = "84";
  paper->questionIDs = "900101,900110,900103,900107";
  const std::string reply = ordered_json::array({bankQuestion(900101), bankQuestion(900107)}).dump();
  // The reply is sent in pieces of 700, but the transport may join them on the way. The test
  // therefore compares the joined text and asks for at least one chunk, not an exact number.
  standin.script("/update/questions1", StandinScript::chunked(reply, 700));

  auto issuer = std::make_shared<Question>();
  SingleFetch fetch;
  start(*issuer, paper, fetch);
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return fetch.callbacks() > 0; }));
  // Runs whatever is still waiting, so a second callback would be seen by the checks on size.
  platform::RunLoop::main().runPending();

  ASSERT_EQ(fetch.finished.size(), 1u);
  EXPECT_TRUE(fetch.failures.empty());
  EXPECT_EQ(fetch.finished[0], (std::vector<std::string>{"900101", "900107"}));
  EXPECT_EQ(fetch.received, reply);
  EXPECT_GE(fetch.chunks, 1);
  auto sent = standin.requestsTo("/update/questions1");
  ASSERT_EQ(sent.size(), 1u);
  // Compares the whole body: the ids as numbers in the paper's order, the token from the argument,
  // and no further keys. 900110 is stored and 900103 is a stub, so neither is asked for.
  EXPECT_EQ(sent[0].json(), (ordered_json{{"qids", {900101, 900107}}, {"accessToken", "argument-token"}}));
  // The answer is a text with three values: "1" for a downloaded question, "0" for a stub and "-1"
  // for an id without a row.
  EXPECT_EQ(Question::IsQuestionAtSQLFormQuestionID("900101"), "1");
  EXPECT_EQ(Question::IsQuestionAtSQLFormQuestionID("900108"), "1");  // a part
  EXPECT_EQ(Question::IsQuestionAtSQLFormQuestionID("900103"), "0");  // a stub is not asked for
}

TEST_F(QuestionDownloadTest, SingleFetchWithNothingMissingFinishesAtOnceWithoutARequest) {
  Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(bankQuestion(900110)));
  Question::AddQuestionIDToSQLFormQuestionID("900103");
  for (const std::string ids : {"900110,900103", ""}) {
    auto paper = std::make_shared<Paper>();
    paper->questionIDs = ids;
    auto issuer = std::make_shared<Question>();
    SingleFetch fetch;
    start(*issuer, paper, fetch);
    // The callback has already come when the call returns, so a caller must be ready for it before
    // it starts the fetch.
    ASSERT_EQ(fetch.finished.size(), 1u) << ids;  // before any run of the loop
    EXPECT_EQ(fetch.finished[0], std::nullopt) << ids;
    EXPECT_TRUE(fetch.failures.empty()) << ids;
  }
  EXPECT_TRUE(standin.requestsTo("/update/questions1").empty());
}

TEST_F(QuestionDownloadTest, SingleFetchFailsWithZeroForATransportFailureOrAReplyThatIsNoList) {
  // The failure code is "0" for each of these, even for the 503, so it doesn't carry the HTTP
  // status. Nothing gets stored, so 900101 stays unknown and every round sends a new request.
  for (auto script : {StandinScript::dropped(), StandinScript::json({{"error", "x"}}),
                      StandinScript::text("null"), StandinScript::text("<html>busy</html>", 503)}) {
    auto paper = std::make_shared<Paper>();
    paper->questionIDs = "900101";
    standin.script("/update/questions1", script);
    auto issuer = std::make_shared<Question>();
    SingleFetch fetch;
    start(*issuer, paper, fetch);
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return fetch.callbacks() > 0; }));
    platform::RunLoop::main().runPending();
    EXPECT_TRUE(fetch.finished.empty());
    EXPECT_EQ(fetch.failures, (std::vector<std::string>{"0"}));
  }
  EXPECT_EQ(Question::IsQuestionAtSQLFormQuestionID("900101"), "-1");
}

}  // namespace
}  // namespace zorbe::test
