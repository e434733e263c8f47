/*
 * Tests the fetch of a pupil's answers for one paper: the request it sends, the records it stores,
 * the recount of the paper and the notes made from long answers. SetUp stores the paper and its
 * questions first, since the recount works on them. A test then scripts the service's reply, runs
 * the fetch and reads the rows back from the database, so what is checked is the stored form.
 * Where a test fetches more than once, each fetch works on the rows left by the one before.
 */
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionExpandTool.h"
#include "content/QuestionUserAttributes.h"
#include "tests/content/ContentFixture.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;
using standin::StandinScript;

// The same paper as the number 800001 that entry() sends by default; the two must change together.
constexpr const char* kPaper = "800001";

// A paper of the pupil 7 with the questions "101", "102" and the compound "C1" (parts "C1a", "C1b")
// stored, and the stand-in.
class AnswerFetchTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    paper_ = std::make_shared<Paper>();
    paper_->paperID = kPaper;
    paper_->userID = "7";
    paper_->questionIDs = "101,102,C1";
    paper_->questionCount = "3";
    paper_->isComplete = "0";
    paper_->isCommit = "0";
    // Stays "0" until a fetch succeeds, which turns it to "1"; the failure test relies on this
    // start value.
    paper_->hasAllQues = "0";
    paper_->hasQuestion = "1";
    Paper::AddPaperToSQLFormUserID("7", *paper_);
    for (const char* id : {"101", "102"}) Question::AddQuestionToSQLFormQuestion(question(id, "0"));
    auto compound = question("C1", "0");
    compound.parentTopic = Question::kCompound;
    // The parts are stored through their compound question and do not appear in questionIDs, so
    // the paper counts three questions although five can be answered.
    for (const char* id : {"C1a", "C1b"}) {
      compound.smallQuestionArray.push_back(std::make_shared<Question>(question(id, "C1")));
    }
    Question::AddQuestionToSQLFormQuestion(compound);
  }

  // A parentID of "0" marks a question that stands on its own in the paper; a part carries the ID
  // of its compound question.
  static Question question(const std::string& id, const std::string& parentID) {
    Question q;
    q.questionID = id;
    q.parentID = parentID;
    q.parentTopic = Question::kOrdinary;
    q.isDownLoad = "1";
    return q;
  }
  static ordered_json entry(ordered_json answers, ordered_json paperID = 800001) {
    // The reply is a list with one object per paper; the inner braces form that object from two
    // key and value pairs.
    return ordered_json::array({{{"PaperID", paperID}, {"QuestionAnswers", std::move(answers)}}});
  }
  // IDs and marks may be given as numbers or as text, 101 or "C1a", 1 or "1"; the records must
  // hold text either way.
  static ordered_json answer(ordered_json questionID, ordered_json value, ordered_json isRight = "1",
                             ordered_json parentID = 0) {
    ordered_json a = {{"QuestionID", questionID}, {"ParentQuestionID", parentID}, {"IsRight", isRight}};
    // A discarded value means a reply with no Answer key at all, which differs from an Answer that
    // is null.
    if (!value.is_discarded()) a["Answer"] = value;
    return a;
  }
  void fetch(const ordered_json& reply) {
    // The reply has to be in place before the call. The tests read the rows as soon as it returns,
    // so storing must be finished by then.
    standin_.script("/update/upfinishpaper", StandinScript::json(reply));
    QuestionUserAttributes::GetAnswerFormAPIAtPaper(paper_, "fetch-token");
  }
  static std::shared_ptr<QuestionUserAttributes> record(const std::string& questionID) {
    SqlStatement s(DataBase::openDB(), QuestionUserAttributes::columns().select() +
                                           " where questionID=? and paperID=? and userID='7'");
    // Null means that no row exists, which callers must tell apart from a record whose result is
    // empty.
    if (!s.bindAll({questionID, kPaper}).next()) return nullptr;
    auto r = std::make_shared<QuestionUserAttributes>();
    QuestionUserAttributes::columns().read(s, *r);
    return r;
  }
  static std::string paperColumn(const std::string& column) {
    // A column name cannot be a bound parameter, so it is joined into the text; the paper's ID is
    // bound. The word "none" tells a missing row from a stored value.
    SqlStatement s(DataBase::openDB(), "select " + column + " from Paper where paperID=? and userID='7'");
    return s.bindAll({kPaper}).next() ? s.text(0) : "none";
  }

  // The same object goes into every fetch of a test, so a change such as isComplete = "1" still
  // holds for the later ones.
  std::shared_ptr<Paper> paper_;
  StandinFixture standin_;
};

TEST_F(AnswerFetchTest, TheRequestNamesThePaperAsANumber) {
  fetch(entry(ordered_json::array()));
  auto requests = standin_.requestsTo("/update/upfinishpaper");
  ASSERT_EQ(requests.size(), 1u);
  // The paper's ID is text locally but goes out as a number, inside a list.
  EXPECT_EQ(requests[0].json(), (ordered_json{{"paperids", {800001}}, {"accessToken", "fetch-token"}}));
}

// How each fetched answer is stored.
TEST_F(AnswerFetchTest, AnswersAreStoredCommittedInTheirStoredForm) {
  struct Case {
    const char* name;
    ordered_json answer;
    const char* userResult;
  };
  // No answer in any form is stored as "不会". A leading n or y is raised and the rest kept, so
  // "yes" becomes "Yes", while other letters such as "a" stay small. A number is stored as its
  // text.
  const std::vector<Case> cases = {
      {"null", nullptr, "不会"},
      {"missing", ordered_json(ordered_json::value_t::discarded), "不会"},
      {"empty", "", "不会"},
      {"lower n", "n", "N"},
      {"lower y and more", "yes", "Yes"},
      {"upper Y", "Y", "Y"},
      {"choices", "A,B", "A,B"},
      {"lower choice", "a", "a"},
      {"number", 3, "3"},
      {"written", R"([{"num":"1","answer":"<p>x</p>"}])", R"([{"num":"1","answer":"<p>x</p>"}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fetch(entry({answer(101, c.answer, "0")}));
    auto r = record("101");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->userResult, c.userResult);
    EXPECT_EQ(r->isCommit, "1");
    EXPECT_EQ(r->isRight, "0");
    EXPECT_EQ(r->parentID, "0");
  }
  // All ten cases answered the same question, so each later one had to update the row instead of
  // adding another.
  EXPECT_EQ(count("select count(*) from QuestionUserAttributes where questionID='101'"), 1);
}

// A fetched answer over a stored record keeps the pupil's rating.
TEST_F(AnswerFetchTest, AStoredRecordKeepsItsRating) {
  // A local record with a rating and another answer is stored first; the fetch must replace the
  // answer and the mark but not the rating.
  auto r = QuestionUserAttributes::initWithCreatePaper(kPaper, "101", "0");
  r->isDingCai = "1";
  r->userResult = "B";
  QuestionUserAttributes::AddQuestionUserAttributes(*r);
  fetch(entry({answer(101, "A", 1)}));
  EXPECT_EQ(record("101")->userResult, "A");
  EXPECT_EQ(record("101")->isRight, "1");
  EXPECT_EQ(record("101")->isDingCai, "1");
}

TEST_F(AnswerFetchTest, ThePaperIsRecounted) {
  // Not complete: the unanswered questions of the paper are counted (C1's record stays empty).
  fetch(entry({answer(101, "A", "1"), answer(102, "B", "0")}));
  EXPECT_EQ(paperColumn("rightCount"), "1");
  EXPECT_EQ(paperColumn("unFinishCount"), "1");
  EXPECT_EQ(paperColumn("hasAllQues"), "1");
  // The fetch also fills the paper's own list, where C1 is one entry and its parts are not
  // counted.
  EXPECT_EQ(paper_->questionArray.size(), 3u);

  // Complete: nothing is left unfinished; parts of compound questions count as right answers.
  paper_->isComplete = "1";
  fetch(entry({answer(101, "A", "1"), answer("C1a", "B", "1", "C1"), answer("C1b", "C", 1, "C1")}));
  // 101 and the two parts make three; 102 is not in this reply and adds nothing.
  EXPECT_EQ(paperColumn("rightCount"), "3");
  EXPECT_EQ(paperColumn("unFinishCount"), "0");

  // No answers: nothing right, every question unfinished.
  fetch(entry(ordered_json::array()));
  // The count follows this reply, so right answers from the two earlier fetches no longer add to
  // it.
  EXPECT_EQ(paperColumn("rightCount"), "0");
  // isComplete is still "1" here, but an entry without answers makes all three questions
  // unfinished all the same.
  EXPECT_EQ(paperColumn("unFinishCount"), "3");
  EXPECT_EQ(paperColumn("hasAllQues"), "1");
}

TEST_F(AnswerFetchTest, ACompoundQuestionIsDoneWhenEachPartIsMarked) {
  fetch(entry({answer("C1a", "A", "1", "C1")}));
  EXPECT_EQ(record("C1a")->parentID, "C1");
  // The recount creates the compound question's record; a part is still unmarked.
  ASSERT_TRUE(record("C1"));
  EXPECT_EQ(record("C1")->userResult, "");
  // This reply holds only the second part; the mark of the first one comes from the fetch before.
  fetch(entry({answer("C1b", "B", "0", "C1")}));
  ASSERT_TRUE(record("C1"));
  // The second part was marked "0", a wrong answer, and that is enough: what counts is that each
  // part has a mark, not that it is right.
  EXPECT_EQ(record("C1")->userResult, "完成");

  // A part marked "-1" leaves the compound question as it was.
  executeSql(DataBase::openDB(), "update QuestionUserAttributes set userResult='' where questionID='C1'");
  // The result was emptied just above, so it would read "完成" again if "-1" counted as a mark.
  fetch(entry({answer("C1b", "B", "-1", "C1")}));
  EXPECT_EQ(record("C1")->userResult, "");
}

// The note the service holds for an answer: stored as sent when it is new or when the local text is
// the same; a local edit that differs stays unsent and unchanged.
TEST_F(AnswerFetchTest, LongAnswersBecomeNotes) {
  auto localNote = [](const char* questionID, const char* text, const char* remark = "") {
    QuestionExpand e;
    e.currentPaperID = kPaper;
    e.currentQuestionID = questionID;
    e.beizhuContent = text;
    e.pizhuContent = remark;
    QuestionExpandTool::addQuestionExpand(e);
  };
  // Three local states meet the reply: the same text, a different text, and a row that has a
  // remark but no note. 101 and C1b have no local row at all.
  localNote("102", "同样的备注");
  localNote("C1", "本地改过的备注");
  localNote("C1a", "", "老师的批注");
  auto withNote = [](ordered_json a, ordered_json note) {
    a["LongAnswer"] = std::move(note);
    return a;
  };
  // The text "(null)" on C1b is treated as no note, so no row may be made for it.
  fetch(
      entry({withNote(answer(101, "A"), "新备注"), withNote(answer(102, "A"), "同样的备注"),
             withNote(answer("C1", "A"), "服务上的备注"), withNote(answer("C1a", "A", "1", "C1"), "部分备注"),
             withNote(answer("C1b", "A", "1", "C1"), "(null)")}));
  struct Expect {
    const char* questionID;
    const char* note;
    bool sent;
  };
  // C1a's empty local text is not an edit to protect: the note from the service fills it and
  // counts as sent.
  for (const Expect& e : std::vector<Expect>{{"101", "新备注", true},
                                             {"102", "同样的备注", true},
                                             {"C1", "本地改过的备注", false},
                                             {"C1a", "部分备注", true}}) {
    SCOPED_TRACE(e.questionID);
    auto stored = QuestionExpandTool::getQuestionExpandWithPaperID(kPaper, e.questionID);
    EXPECT_EQ(stored->beizhuContent, e.note);
    EXPECT_EQ(stored->commitBeizhu, e.sent);
  }
  // The note and the remark share a row, so storing the one must not wipe the other.
  EXPECT_EQ(QuestionExpandTool::getQuestionExpandWithPaperID(kPaper, "C1a")->pizhuContent, "老师的批注");
  // An ID of 0 shows that the object returned has no row behind it.
  EXPECT_EQ(QuestionExpandTool::getQuestionExpandWithPaperID(kPaper, "C1b")->ID, 0) << "no note row";
}

// A failed fetch stores nothing and leaves the paper to be fetched again.
TEST_F(AnswerFetchTest, FailedFetchesChangeNothing) {
  // Covers no reply at all, valid JSON that names no paper, text that is not JSON, and an empty
  // body. An entry with an empty answer list is different: it counts as a success and sets
  // hasAllQues, as ThePaperIsRecounted shows.
  const std::vector<std::pair<const char*, StandinScript>> cases = {
      {"transport failure", StandinScript::dropped()},
      {"empty list", StandinScript::text("[]")},
      {"object", StandinScript::text(R"({"error":"invalid_token"})")},
      {"no JSON", StandinScript::text("busy")},
      {"empty", StandinScript::text("")},
  };
  for (const auto& [name, reply] : cases) {
    SCOPED_TRACE(name);
    standin_.script("/update/upfinishpaper", reply);
    QuestionUserAttributes::GetAnswerFormAPIAtPaper(paper_, "fetch-token");
    EXPECT_EQ(paperColumn("hasAllQues"), "0");
    // The recount would create a record for C1, so a count of 0 also shows that it did not run.
    EXPECT_EQ(count("select count(*) from QuestionUserAttributes"), 0);
  }
}

}  // namespace
}  // namespace zorbe::test
