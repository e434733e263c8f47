#include "app/SystemConfig.h"
#include "content/QuestionExpandTool.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/log/Log.h"
#include "tests/content/ContentFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::test {
namespace {

// Fills just the key and the two texts. The ID, the commit flag and otherInfo keep their defaults,
// which is why a stored copy reads otherInfo back as "(null)".
QuestionExpand note(const std::string& paperID, const std::string& questionID, const std::string& beizhu,
                    const std::string& pizhu = "") {
  QuestionExpand e;
  e.currentPaperID = paperID;
  e.currentQuestionID = questionID;
  e.beizhuContent = beizhu;
  e.pizhuContent = pizhu;
  return e;
}

class NotesTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    Single::sharedSingle().createQueues();
    Single::sharedSingle().systemConfig()->setAccessToken("token-of-pupil-7");
  }
  // Uploads the notes and waits until their requests have been answered.
  static void upload(const QuestionExpand& e) {
    QuestionExpandTool::uploadBeizhu(e);
    // The upload queue has to drain first: work that an operation hands to the global queues
    // exists only once that operation has run, so the opposite order could return too early.
    Single::sharedSingle().uploadBeizhuQueue()->waitUntilAllOperationsAreFinished();
    platform::waitForGlobalQueues();
  }
  // Reads the flag from storage on each call. A lookup that finds no row yields a blank record, so
  // false can mean either unsent or not there for the current user.
  static bool committed(const std::string& paperID, const std::string& questionID) {
    return QuestionExpandTool::getQuestionExpandWithPaperID(paperID, questionID)->commitBeizhu;
  }
};

TEST_F(NotesTest, StoreReadAndAbsentTexts) {
  // A failed lookup gives a record with ID 0, not a null pointer, so callers tell absence by the
  // ID.
  auto missing = QuestionExpandTool::getQuestionExpandWithPaperID("P", "Q");
  EXPECT_EQ(missing->ID, 0);
  EXPECT_FALSE(missing->commitBeizhu);

  EXPECT_TRUE(QuestionExpandTool::addQuestionExpand(note("P", "Q", "it's mine")));
  // A second note for the same paper and question is refused and changes nothing: the first text
  // is read back below, its apostrophe intact.
  EXPECT_FALSE(QuestionExpandTool::addQuestionExpand(note("P", "Q", "again")));
  auto stored = QuestionExpandTool::getQuestionExpandWithPaperID("P", "Q");
  EXPECT_GT(stored->ID, 0);
  EXPECT_EQ(stored->beizhuContent, "it's mine");
  EXPECT_EQ(stored->pizhuContent, "(null)");
  EXPECT_EQ(stored->otherInfo, "(null)");

  // A teacher's comment on a question without a note: the note stays absent and is never sent.
  EXPECT_TRUE(QuestionExpandTool::addQuestionExpand(note("P", "R", "", "写得好")));
  // Both rows count as pending, in the order stored, although the second has no note text. The
  // upload itself has to skip such a row, as UploadOutcomes checks.
  auto pending = QuestionExpandTool::allNeedUplodQuestionExpands();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[1]->beizhuContent, "(null)");
  // The record passed in only names the row; the new text comes from the second argument.
  EXPECT_TRUE(QuestionExpandTool::updateQuestionExpandPizhuContent(note("P", "R", ""), "改过的批注"));
  EXPECT_EQ(QuestionExpandTool::getQuestionExpandWithPaperID("P", "R")->pizhuContent, "改过的批注");
}

TEST_F(NotesTest, AnotherUsersNotesAreInvisible) {
  QuestionExpandTool::addQuestionExpand(note("P", "Q", "of pupil 7"));
  signIn("8", "7");
  EXPECT_FALSE(QuestionExpandTool::isQuestionExpandExists(note("P", "Q", "")));
  EXPECT_EQ(QuestionExpandTool::getQuestionExpandWithPaperID("P", "Q")->ID, 0);
  EXPECT_TRUE(QuestionExpandTool::allNeedUplodQuestionExpands().empty());
  // The same paper and question is free again for another pupil, because the user is part of a
  // note's key.
  EXPECT_TRUE(QuestionExpandTool::addQuestionExpand(note("P", "Q", "of pupil 8")));
  // Unlike the lookups above, this list spans users: one note of pupil 7 and one of pupil 8.
  EXPECT_EQ(QuestionExpandTool::getAllQuestionExpands().size(), 2u);
  signIn("7", "7");
  EXPECT_EQ(QuestionExpandTool::getQuestionExpandWithPaperID("P", "Q")->beizhuContent, "of pupil 7");
}

TEST_F(NotesTest, UploadOutcomes) {
  StandinFixture standin;
  QuestionExpandTool::addQuestionExpand(note("800001", "900101", "记住移项要变号"));
  upload(note("800001", "900101", "记住移项要变号"));
  auto sent = standin.requestsTo("/exam/updatelonganswer");
  ASSERT_EQ(sent.size(), 1u);
  auto body = sent[0].json();
  EXPECT_EQ(body["paperid"], "800001");
  EXPECT_EQ(body["questionid"], "900101");
  EXPECT_EQ(body["longanswer"], "记住移项要变号");
  EXPECT_EQ(body["accessToken"], "token-of-pupil-7");
  EXPECT_TRUE(committed("800001", "900101"));

  // An edit of an accepted note goes back to unsent, so the synchronisation sends it again.
  QuestionExpandTool::updateQuestionExpandBeizhuContent(note("800001", "900101", ""), "新的备注");
  EXPECT_FALSE(committed("800001", "900101"));
  // An answer with result 0 is a refusal although the request itself went through, so the note has
  // to stay unsent.
  standin.script("/exam/updatelonganswer", standin::StandinScript::json({{"result", 0}}));
  upload(note("800001", "900101", "新的备注"));
  EXPECT_FALSE(committed("800001", "900101"));
  standin.script("/exam/updatelonganswer", standin::StandinScript::dropped());
  upload(note("800001", "900101", "新的备注"));
  EXPECT_FALSE(committed("800001", "900101"));
  // After a refusal and a dropped connection the row is still pending exactly once, ready for
  // another try.
  EXPECT_EQ(QuestionExpandTool::allNeedUplodQuestionExpands().size(), 1u);

  // Absent and empty notes are not sent.
  standin.server().clearRequests();
  upload(note("800001", "900102", "(null)"));
  upload(note("800001", "900102", ""));
  EXPECT_TRUE(standin.requestsTo("/exam/updatelonganswer").empty());
}

TEST_F(NotesTest, TheTextSentIsTheOneStoredAtSendTime) {
  StandinFixture standin;
  QuestionExpandTool::addQuestionExpand(note("800001", "900104", "第二版"));
  // The text passed here is not what goes out: storage holds "第二版", and that is what the service
  // receives.
  upload(note("800001", "900104", "第一版"));  // queued with an older text
  auto sent = standin.requestsTo("/exam/updatelonganswer");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json()["longanswer"], "第二版");
  EXPECT_TRUE(committed("800001", "900104"));
}

// A note queued before its pupil logged out stays unsent once the next pupil has signed in, and
// a queued note goes with the token of the moment it was queued.
TEST_F(NotesTest, ANoteOfAPupilWhoIsNoLongerSignedInStaysUnsent) {
  StandinFixture standin;
  auto queue = Single::sharedSingle().uploadBeizhuQueue();
  // With one slot, the blocking operation added below holds back whatever is queued after it. With
  // more slots the upload could run before the pupil changes.
  queue->setMaxConcurrentOperationCount(1);
  QuestionExpandTool::addQuestionExpand(note("800001", "900101", "第一个学生的备注"));
  Gate gate;
  queue->addOperation([&] { gate.wait(); });
  QuestionExpandTool::uploadBeizhu(note("800001", "900101", "第一个学生的备注"));
  // Token and user change while the upload is queued but cannot have started, since the gate is
  // still closed.
  Single::sharedSingle().systemConfig()->setAccessToken("token-of-pupil-8");
  signIn("8", "7");
  gate.open();
  queue->waitUntilAllOperationsAreFinished();
  platform::waitForGlobalQueues();
  EXPECT_TRUE(standin.requestsTo("/exam/updatelonganswer").empty());
  // The flag is looked up for the signed-in pupil. Without this switch back, the check would find
  // no row for pupil 8 and pass for the wrong reason.
  signIn("7", "7");
  EXPECT_FALSE(committed("800001", "900101"));
}

// The per-note send locks go when the sends end: sending many notes leaves none behind.
TEST_F(NotesTest, SendLocksAreReleasedWhenTheirSendsEnd) {
  StandinFixture standin;
  for (int i = 0; i < 5; ++i) {
    const std::string question = std::to_string(900101 + i);
    QuestionExpandTool::addQuestionExpand(note("800002", question, "备注"));
    QuestionExpandTool::uploadBeizhu(note("800002", question, "备注"));
    QuestionExpandTool::uploadBeizhu(note("800002", question, "备注"));
  }
  Single::sharedSingle().uploadBeizhuQueue()->waitUntilAllOperationsAreFinished();
  platform::waitForGlobalQueues();
  // Five notes queued twice give ten requests: a second send of the same note is not merged with
  // the first or skipped.
  EXPECT_EQ(standin.requestsTo("/exam/updatelonganswer").size(), 10u);
  EXPECT_EQ(QuestionExpandTool::notesBeingSent(), 0u);
}

// A table that cannot be created is logged with the database's own message, and tried again later.
TEST_F(NotesTest, AFailedCreationLogsTheDatabasesMessageAndIsTriedAgain) {
  ASSERT_TRUE(executeSql(DataBase::openDB(), "drop table t_question_expand"));
  ASSERT_TRUE(executeSql(DataBase::openDB(), "PRAGMA query_only=1"));
  // Lets initialize attempt the creation again, although the table had been set up earlier.
  QuestionExpandTool::resetForTesting();
  {
    platform::log::CapturedLines log;
    QuestionExpandTool::initialize();
    EXPECT_TRUE(log.contains("创建t_question_expand表失败：attempt to write a readonly database"));
  }
  ASSERT_TRUE(executeSql(DataBase::openDB(), "PRAGMA query_only=0"));
  // There is no second call of initialize here, so adding a note must itself retry the creation
  // that failed.
  EXPECT_TRUE(QuestionExpandTool::addQuestionExpand(note("800003", "900101", "x")));
}

}  // namespace
}  // namespace zorbe::test
