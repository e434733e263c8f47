#include "app/CustomURLCache.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "platform/foundation/DispatchQueue.h"
#include "tests/content/ContentFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::test {
namespace {

// Keeps each paper it is told about, so a test can check both how often the callback came and for
// which object.
class Receiver : public downloadPictureDelegate {
 public:
  void downloadPictureOK(const std::shared_ptr<Paper>& paper) override { papers.push_back(paper); }
  std::vector<std::shared_ptr<Paper>> papers;
};

class PaperPictureTest : public ContentTest {};

TEST_F(PaperPictureTest, PreFetchWritesTheMissingPicturesFromTheService) {
  StandinFixture standin;
  // The queues have to be created before getPictureQueue is asked for one below.
  Single::sharedSingle().createQueues();
  for (const auto& object : bank())
    Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(object));
  auto paper = std::make_shared<Paper>();
  paper->paperID = "800001";
  paper->questionArray =
      Question::GetQuestionArrayFromSQLFromPaperID("800001", "900101,900105,900107,900112");
  auto receiver = std::make_shared<Receiver>();
  paper->delegate = receiver;
  const std::string base = "http://pic.zorbe.test/upload/q/";
  const std::vector<std::string> pictures = {"number-line.png", "balance.png", "map-route.png", "clock.png",
                                             "triangle.png"};
  // The stored text is no real picture, so a fetch that overwrote it would show in the data file.
  ASSERT_TRUE(CustomURLCache::storeReply(base + "triangle.png", "cached before", "image/png"));

  // The fetches wait in the picture queue behind a held operation: none runs on the global queues.
  auto queue = Single::sharedSingle().getPictureQueue();
  ASSERT_TRUE(queue);
  // With one slot, the held operation keeps the fetches behind it from starting, so the count
  // cannot change before it is read.
  queue->setMaxConcurrentOperationCount(1);
  Gate held;
  queue->addOperation([&held] { held.wait(); });
  paper->downLoadWebViewPicture();
  EXPECT_EQ(queue->operationCount(), 5u);  // the held one and four pictures
  held.open();
  queue->waitUntilAllOperationsAreFinished();
  platform::waitForGlobalQueues();
  // The queue belongs to a shared object, so the limit of one must not stay in force after this
  // test.
  queue->setMaxConcurrentOperationCount(10);
  for (const auto& name : pictures) {
    EXPECT_TRUE(CustomURLCache::isCached(base + name)) << name;
    EXPECT_EQ(platform::readFile(CustomURLCache::folderFor(base + name) / "mime"), "image/png") << name;
  }
  EXPECT_EQ(platform::readFile(CustomURLCache::folderFor(base + "triangle.png") / "data"), "cached before");
  EXPECT_TRUE(standin.requestsTo("/upload/q/triangle.png").empty());
  EXPECT_EQ(standin.requestsTo("/upload/q/clock.png").size(), 1u);  // a part's picture
  EXPECT_TRUE(receiver->papers.empty());  // the callback is only for a paper with nothing to fetch

  // Cleared so that the last check sees the requests of the second call alone. All five pictures
  // are cached by now, and the callback has come by the time the call returns.
  standin.server().clearRequests();
  paper->downLoadWebViewPicture();
  ASSERT_EQ(receiver->papers.size(), 1u);
  EXPECT_EQ(receiver->papers[0], paper);
  EXPECT_TRUE(standin.requests().empty());
}

}  // namespace
}  // namespace zorbe::test
