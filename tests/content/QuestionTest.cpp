/*
 * Follows a question from the service's JSON through storage and back into a paper. Mapping a
 * dictionary builds the question with its options, sub-questions and resources, and already writes
 * the resources; storing the question is a separate step that writes its row, parts and options.
 * Loading joins these again and attaches the pupil's answer record for the given paper, creating
 * it when there is none. The tests share the fixture's question bank and its signed-in pupil, so
 * expected IDs and counts depend on that data.
 */
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionExpand.h"
#include "content/QuestionItem.h"
#include "content/QuestionResources.h"
#include "content/QuestionUserAttributes.h"
#include "tests/content/ContentFixture.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;

class QuestionTest : public ContentTest {
 protected:
  // Returns the record as mapped from the bank, not one read back from the database; tests of
  // loading have to query again.
  static std::shared_ptr<Question> storeBank(long long id) {
    auto q = Question::initWithDictionary(bankQuestion(id));
    Question::AddQuestionToSQLFormQuestion(*q);
    return q;
  }
};

TEST_F(QuestionTest, EveryKindOfTheBankIsMappedByItsRules) {
  struct Case {
    long long id;
    std::string templateID, parentTopic, answer;
    std::vector<std::string> itemValues;
  };
  // Each row pairs a kind with its outcome. Kinds 4 and 5 get one made-up option "1" when the
  // service sends none, and the compound kind 6 has neither options nor an answer of its own.
  const std::vector<Case> cases = {
      {900101, "1", "普通题", "A", {"A", "B", "C", "D"}},
      {900102, "2", "普通题", "A,C", {"A", "B", "C", "D"}},
      {900103, "3", "普通题", "Y", {"Y", "N"}},              // the service's own options are ignored
      {900105, "5", "普通题", "<p>50 克</p>", {"1"}},        // QuestionItem null: the answer-sheet option
      {900106, "4", "普通题", "<p>(1) 5 (2) 7</p>", {"1"}},  // QuestionItem []
      {900107, "6", "复合题", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto q = Question::initWithDictionary(bankQuestion(c.id));
    EXPECT_EQ(q->questionID, std::to_string(c.id));
    EXPECT_EQ(q->templateID, c.templateID);
    EXPECT_EQ(q->parentTopic, c.parentTopic);
    EXPECT_EQ(q->answer, c.answer);
    // "0" marks a question that is not part of another; sub-questions carry the ID of their
    // compound question here.
    EXPECT_EQ(q->parentID, "0");
    EXPECT_EQ(q->isDownLoad, "1");
    std::vector<std::string> values;
    for (const auto& item : q->questionItemArray) values.push_back(item->itemValue);
    EXPECT_EQ(values, c.itemValues);
  }
}

TEST_F(QuestionTest, MaterialsGivePointsOutlineAndResourcesAndStoreTheResources) {
  auto q = Question::initWithDictionary(bankQuestion(900101));
  EXPECT_EQ(q->pointIDs, "7202012,7202011");
  EXPECT_EQ(q->outLineID, "720201");  // from the first point only
  EXPECT_EQ(q->resourcesIDs, "5001,5002");
  ASSERT_EQ(q->questionResourcesArray.size(), 2u);
  EXPECT_EQ(q->questionResourcesArray[1]->pointIDs, "7202012,7202011");
  EXPECT_EQ(q->questionResourcesArray[0]->resourcesVideoURL, "http://download.zorbe.test/video/5001.mp4");
  // Nothing has stored the question at this point: mapping the dictionary alone writes its
  // resources.
  EXPECT_TRUE(QuestionResources::IsQuestionResourcesExistWithResourcesID("5001"));

  // A resource met again with another question keeps the first question's points.
  Question::initWithDictionary(bankQuestion(900102));
  auto stored = QuestionResources::GetQuestionResourcesFromSQLWithResourcesIDs("5002,5001");
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0]->resourcesID, "5001");  // storage order, not the order asked
  EXPECT_EQ(stored[1]->pointIDs, "7202012,7202011");

  // No materials: nothing set, stored as nothing and read back empty.
  auto plain = Question::initWithDictionary(bankQuestion(900112));
  ordered_json bare = bankQuestion(900112);
  // Null materials leave all three texts empty. They do not become "<null>", as a null comment
  // does in the next test.
  bare["Materials"] = nullptr;
  auto none = Question::initWithDictionary(bare);
  EXPECT_EQ(none->pointIDs, "");
  EXPECT_EQ(none->outLineID, "");
  EXPECT_EQ(none->resourcesIDs, "");
  EXPECT_EQ(plain->resourcesIDs, "");
}

// Two markers are kept apart: a JSON null is stored as "<null>", a key that is missing as
// "(null)". The same rule reaches into the options.
TEST_F(QuestionTest, ValueTextRuleForNullsMissingKeysAndAnswers) {
  ordered_json object = bankQuestion(900104);
  object["Comment"] = nullptr;
  object.erase("FileCode");
  object["QuestionType"] = "单选题";  // not an object: kind and code count as missing
  object["QuestionItem"][0].erase("itemValue");
  auto q = Question::initWithDictionary(object);
  EXPECT_EQ(q->comment, "<null>");
  EXPECT_EQ(q->fileCode, "(null)");
  EXPECT_EQ(q->questionType, "(null)");
  EXPECT_EQ(q->templateID, "(null)");
  EXPECT_EQ(q->questionItemArray[0]->itemValue, "(null)");
  EXPECT_EQ(q->ding, "2");  // 900104 % 7

  // Spellings of yes and no are folded to Y and N, "NULL" as a text counting as no; other answers
  // such as "AB" pass unchanged. The kind is "(null)" in this object, so the folding does not
  // depend on it.
  const std::vector<std::pair<std::string, std::string>> answers = {{"no", "N"},  {"N", "N"}, {"NULL", "N"},
                                                                    {"yes", "Y"}, {"y", "Y"}, {"AB", "AB"}};
  for (const auto& [sent, stored] : answers) {
    object["Answer"] = sent;
    EXPECT_EQ(Question::initWithDictionary(object)->answer, stored) << sent;
  }
}

TEST_F(QuestionTest, SubQuestionsTakeTheirCodeByIsMixAndPicturesIncludeTheParts) {
  auto q = Question::initWithDictionary(bankQuestion(900107));
  ASSERT_EQ(q->smallQuestionArray.size(), 2u);
  EXPECT_TRUE(q->questionItemArray.empty());
  const auto& first = q->smallQuestionArray[0];
  const auto& second = q->smallQuestionArray[1];
  EXPECT_EQ(first->templateID, "1");   // IsMix 1: its own TemplateID
  EXPECT_EQ(second->templateID, "3");  // IsMix 0: ChildTemplateID
  EXPECT_EQ(first->parentTopic, "普通题");
  EXPECT_EQ(first->parentID, "900107");
  EXPECT_EQ(second->questionItemArray.size(), 2u);  // true/false options made on the device
  // The list is kept as JSON text, so it is parsed before comparing. The compound question lists
  // its pictures together with those of its parts: clock.png also appears in the second part's own
  // list.
  EXPECT_EQ(ordered_json::parse(q->imageUrlList),
            ordered_json({"http://pic.zorbe.test/upload/q/map-route.png",
                          "http://pic.zorbe.test/upload/q/clock.png"}));
  EXPECT_EQ(ordered_json::parse(second->imageUrlList),
            ordered_json({"http://pic.zorbe.test/upload/q/clock.png"}));

  ordered_json none = bankQuestion(900103);
  EXPECT_EQ(Question::initWithDictionary(none)->imageUrlList, "[]");
  // The greedy match runs from the first "http:" to the last extension within reach.
  none["QuestionBody"] = R"(<img src="http://a/1.png"/><img src="http://b/2.gif"/>)";
  EXPECT_EQ(ordered_json::parse(Question::initWithDictionary(none)->imageUrlList),
            ordered_json({R"(http://a/1.png\"/><img src=\"http://b/2.gif)"}));
}

TEST_F(QuestionTest, StubsAndDownloadedRowsAndPresence) {
  // Presence is a three-way text: "-1" for no row, "0" for a stub holding just the ID, "1" for a
  // downloaded question.
  EXPECT_EQ(Question::IsQuestionAtSQLFormQuestionID("900101"), "-1");
  Question::AddQuestionIDToSQLFormQuestionID("900101");
  // Adding the stub again is harmless: the count below stays at one row.
  Question::AddQuestionIDToSQLFormQuestionID("900101");
  EXPECT_EQ(Question::IsQuestionAtSQLFormQuestionID("900101"), "0");
  EXPECT_EQ(count("select count(*) from Question where questionID='900101'"), 1);
  storeBank(900101);  // fills the stub in place
  EXPECT_EQ(Question::IsQuestionAtSQLFormQuestionID("900101"), "1");
  EXPECT_EQ(count("select count(*) from Question where questionID='900101'"), 1);
  EXPECT_EQ(count("select count(*) from QuestionItem where questionID='900101'"), 4);
  storeBank(900101);  // options are written once
  EXPECT_EQ(count("select count(*) from QuestionItem where questionID='900101'"), 4);
}

TEST_F(QuestionTest, StoringACompoundQuestionRewritesAnExistingPartFromTheNewRecord) {
  storeBank(900107);
  ordered_json changed = bankQuestion(900107);
  changed["LstQuestion"][0]["QuestionBody"] = "<p>新的小题</p>";
  Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(changed));
  // The compound question and its two parts keep one row each, so storing the changed record
  // updated the part and did not add a second one.
  EXPECT_EQ(count("select count(*) from Question where questionID in ('900107','900108','900109')"), 3);
  auto loaded = Question::GetQuestionArrayFromSQLFromPaperIDQuestionID("1", "900107");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->smallQuestionArray[0]->questionBody, "<p>新的小题</p>");
}

TEST_F(QuestionTest, LoadingAPaperGivesCompleteRecordsInListOrderWithFreshAnswers) {
  for (const auto& object : bank())
    Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(object));
  Question::AddQuestionIDToSQLFormQuestionID("900199");  // a stub
  // The order is deliberately neither numeric nor that of the bank, so a loader that returned
  // storage order would fail the comparison below.
  const std::string ids = "900112,900199,900404,900108,900107,900103,900101";
  auto list = Question::GetQuestionArrayFromSQLFromPaperID("800001", ids);
  std::vector<std::string> loaded;
  for (const auto& q : list) loaded.push_back(q->questionID);
  // The stub, the unknown ID and the sub-question's ID are left out.
  EXPECT_EQ(loaded, (std::vector<std::string>{"900112", "900107", "900103", "900101"}));

  const auto& compound = list[1];
  ASSERT_EQ(compound->smallQuestionArray.size(), 2u);
  EXPECT_EQ(compound->smallQuestionArray[0]->questionID, "900108");
  // The loader completes the parts as well, with their options and an answer record tied to this
  // paper and to the compound question.
  EXPECT_EQ(compound->smallQuestionArray[0]->questionItemArray.size(), 2u);
  EXPECT_EQ(compound->smallQuestionArray[1]->userAttributes->paperID, "800001");
  EXPECT_EQ(compound->smallQuestionArray[1]->userAttributes->parentID, "900107");
  // Question 900103 is true/false, so this text comes from the options made by the code, not from
  // the service's own.
  EXPECT_EQ(list[2]->questionItemArray[0]->itemContent, "<p>对</p>");
  EXPECT_EQ(list[3]->questionResourcesArray.size(), 2u);
  const auto& answer = list[3]->userAttributes;
  EXPECT_EQ(answer->userResult, "");
  // "-1" means not marked yet, as distinct from "0" for wrong and "1" for right; the wrong-answer
  // lists rely on that difference.
  EXPECT_EQ(answer->isRight, "-1");
  EXPECT_EQ(answer->isCommit, "0");
  EXPECT_EQ(answer->isDingCai, "0");
  EXPECT_EQ(answer->userID, "7");
  // A fresh answer carries this display text for a missing note, where the note store itself
  // answers "(null)".
  EXPECT_EQ(answer->questionExpand->beizhuContent, "暂无备注");

  // One answer record per question and sub-question; a second load creates none.
  EXPECT_EQ(count("select count(*) from QuestionUserAttributes where paperID='800001'"), 6);
  Question::GetQuestionArrayFromSQLFromPaperID("800001", ids);
  EXPECT_EQ(count("select count(*) from QuestionUserAttributes where paperID='800001'"), 6);
  EXPECT_TRUE(Question::GetQuestionArrayFromSQLFromPaperID("800001", "").empty());
}

TEST_F(QuestionTest, CompoundPartsCarryTheAnswersOfThePaperTheyAreLoadedFor) {
  storeBank(900107);
  // Puts a wrong answer to the first part into paper B, which must not show up when the same
  // question is loaded for paper A.
  auto other = QuestionUserAttributes::initWithCreatePaper("B", "900108", "900107");
  other->userResult = "B";
  other->isRight = "0";
  QuestionUserAttributes::AddQuestionUserAttributes(*other);
  auto inA = Question::GetQuestionArrayFromSQLFromPaperIDQuestionID("A", "900107");
  ASSERT_TRUE(inA);
  EXPECT_EQ(inA->smallQuestionArray[0]->userAttributes->userResult, "");
  EXPECT_EQ(inA->smallQuestionArray[0]->userAttributes->paperID, "A");
  // A sub-question cannot be loaded by its own ID; the result is null, in line with the list
  // loader leaving such IDs out.
  EXPECT_FALSE(Question::GetQuestionArrayFromSQLFromPaperIDQuestionID("A", "900108"));
}

TEST_F(QuestionTest, OptionsAreDistinctAndTrueFalseIgnoresStoredRows) {
  auto items = {QuestionItem::initWithItemID("1", "42", "A", "<p>x</p>"),
                QuestionItem::initWithItemID("1", "42", "A", "<p>x</p>"),
                QuestionItem::initWithItemID("2", "42", "B", "<p>y</p>")};
  // Inserts through the column table directly, because the usual way of storing writes a
  // question's options once and would not be sure to leave a duplicate row.
  for (const auto& item : items) {
    SqlStatement insert(DataBase::openDB(), QuestionItem::columns().insert());
    QuestionItem::columns().bind(insert, *item);
    ASSERT_TRUE(insert.run());
  }
  Question q;
  q.questionID = "42";
  q.templateID = "1";
  auto loaded = QuestionItem::GetQuestionItemArrayToSQLFromQuestionToSQL(q);
  // Three rows give two options: the two identical rows for A collapse into one.
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0]->itemValue, "A");
  EXPECT_EQ(loaded[1]->itemValue, "B");
  // Same question ID and same stored rows, but kind 3 makes the loader return the fixed Y and N
  // options instead.
  q.templateID = "3";
  loaded = QuestionItem::GetQuestionItemArrayToSQLFromQuestionToSQL(q);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0]->itemValue, "Y");
  EXPECT_EQ(loaded[1]->itemContent, "<p>错</p>");
}

}  // namespace
}  // namespace zorbe::test
