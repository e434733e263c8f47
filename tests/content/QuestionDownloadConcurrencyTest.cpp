#include <nlohmann/json.hpp>
#include <thread>

#include "app/CustomURLCache.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "tests/content/ContentFixture.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;

class QuestionDownloadConcurrency : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    Single::sharedSingle().createQueues();
  }
  StandinFixture standin;
};

// Two paper downloads at once, whose papers share questions (a compound one among them), store each
// question once and complete both papers; their pictures are fetched on the picture queue meanwhile.
TEST_F(QuestionDownloadConcurrency, TwoPapersSharingQuestionsStoreEachOnceAndBothComplete) {
  const std::vector<long long> ids = {900101, 900107, 900110, 900112, 900104, 900102};
  std::vector<std::shared_ptr<Paper>> papers;
  for (const std::string paperID : {"85", "86"}) {
    auto paper = std::make_shared<Paper>();
    paper->paperID = paperID;
    paper->userID = "7";
    paper->hasQuestion = "0";
    paper->questionIDs = "900101,900107,900110,900112,900104,900102";
    Paper::AddPaperToSQLFormUserID("7", *paper);
    papers.push_back(paper);
  }
  for (long long id : ids) Question::AddQuestionIDToSQLFormQuestionID(std::to_string(id));
  // Every batch is answered with all six, whichever paper asks first.
  ordered_json bodies = ordered_json::array();
  for (long long id : ids) bodies.push_back(bankQuestion(id));
  standin.script("/update/questions1", standin::StandinScript::json(bodies), true);

  auto download = [&](const std::shared_ptr<Paper>& paper) {
    Question::GetQuestionFromAPIwithQuestionIDsArray(ids, paper, "tok");
  };
  std::thread a(download, papers[0]), b(download, papers[1]);
  a.join();
  b.join();
  Single::sharedSingle().getPictureQueue()->waitUntilAllOperationsAreFinished();

  EXPECT_EQ(
      count("select count(*) from (select questionID from Question group by questionID having count(*)>1)"),
      0);
  EXPECT_EQ(count("select count(*) from Question where isDownLoad='1'"), 8);  // six and two parts
  for (const auto& paper : papers) {
    auto row = Paper::GetPaperArrayFromSQLFrom({{"paperID", paper->paperID}, {"userID", "7"}}, false).front();
    EXPECT_EQ(row->hasQuestion, "1") << paper->paperID;
    EXPECT_EQ(row->allQuestionCount, "7") << paper->paperID;  // 6 + 2 parts - 1 compound
  }
  EXPECT_TRUE(CustomURLCache::isCached("http://pic.zorbe.test/upload/q/clock.png"));
}

}  // namespace
}  // namespace zorbe::test
