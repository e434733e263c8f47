/*
 * Compares the loading of a whole paper with a slower reference that runs separate statements for
 * each question. Both results are turned into text by describe and the answer table by answerRows,
 * so one comparison covers the nested data as well as the rows written. Loading creates missing
 * answer records, so the test removes the rows the first road made before the second one runs. The
 * single-question lookup is held against the same reference at the end.
 */
#include "content/Question.h"
#include "content/QuestionExpand.h"
#include "content/QuestionExpandTool.h"
#include "content/QuestionItem.h"
#include "content/QuestionResources.h"
#include "content/QuestionUserAttributes.h"
#include "tests/content/ContentFixture.h"

namespace zorbe::test {
namespace {

// The road a paper loaded by before it was read by paper: one statement per question for its
// options, its resources, its answer record (created when missing) and its note, and its parts.
Question::QuestionList loadOneByOne(const std::string& paperID, const std::vector<std::string>& ids) {
  // Holds the top-level questions in whatever order the database returns them; the order of ids is
  // restored at the end.
  std::vector<std::shared_ptr<Question>> tops;
  {
    // Parts and stubs are filtered out here: a part has a parent other than '0', and a stub is not
    // marked as downloaded. The inner scope closes this statement before fill runs others that may
    // write.
    SqlStatement statement(DataBase::openDB(),
                           Question::columns().select() +
                               " where parentID='0' and isDownLoad='1' and questionID in (" +
                               sqlPlaceholders(ids.size()) + ")");
    statement.bindAll(ids);
    while (statement.next()) {
      tops.push_back(std::make_shared<Question>());
      Question::columns().read(statement, *tops.back());
    }
  }
  const std::string userID = "7";
  // Fetching the answer record may insert it, so the order of the fill calls sets the order of the
  // new rows: a question first, then its parts by rowid. answerRows makes that order visible.
  auto fill = [&](Question& q) {
    q.questionItemArray = QuestionItem::GetQuestionItemArrayToSQLFromQuestionToSQL(q);
    q.questionResourcesArray = QuestionResources::GetQuestionResourcesFromSQLWithResourcesIDs(q.resourcesIDs);
    q.userAttributes = QuestionUserAttributes::GetQuestionUserAttributesFromSQLFromPaperID(
        paperID, q.questionID, userID, q.parentID);
  };
  for (auto& q : tops) {
    fill(*q);
    SqlStatement parts(DataBase::openDB(),
                       Question::columns().select() + " where parentID=? and isDownLoad='1' order by rowid");
    parts.bind(1, q->questionID);
    while (parts.next()) {
      q->smallQuestionArray.push_back(std::make_shared<Question>());
      Question::columns().read(parts, *q->smallQuestionArray.back());
    }
    // The parts are read to the end and the statement is reset before fill runs on them, so no
    // read is open while answer records are inserted.
    parts.reset();
    for (auto& part : q->smallQuestionArray) fill(*part);
  }
  // The list follows ids, not the tables. An id without a loaded question adds nothing, and an id
  // given twice would add the same object twice.
  Question::QuestionList list;
  for (const auto& id : ids) {
    for (const auto& q : tops) {
      if (q->questionID == id) list.push_back(q);
    }
  }
  return list;
}

// Every column field, option, resource, answer record, note and part, as text.
template <class R>
std::string fieldsOf(const RecordTable<R>& table, const R& record) {
  // A column points to a text, flag or integer member, and get_if gives null for the kinds that do
  // not match. A set flag is written as its name and "=1;". A column of another kind adds nothing.
  std::string text;
  for (const auto& column : table.columns()) {
    if (const auto* field = std::get_if<typename RecordTable<R>::Text>(&column.field)) {
      text += column.name + "=" + record.*(*field) + ";";
    } else if (const auto* flag = std::get_if<typename RecordTable<R>::Flag>(&column.field)) {
      text += column.name + "=" + (record.*(*flag) ? "1" : "0") + ";";
    } else if (const auto* integer = std::get_if<typename RecordTable<R>::Integer>(&column.field)) {
      text += column.name + "=" + std::to_string(record.*(*integer)) + ";";
    }
  }
  return text;
}

// The labelled braces show where each record begins and ends, so an option that moved from a
// question to its part changes the text even if the values are the same.
std::string describe(const Question& q) {
  std::string text = "Q{" + fieldsOf(Question::columns(), q);
  for (const auto& item : q.questionItemArray)
    text += " item{" + fieldsOf(QuestionItem::columns(), *item) + "}";
  for (const auto& resource : q.questionResourcesArray) {
    text += " resource{" + fieldsOf(QuestionResources::columns(), *resource) + "}";
  }
  // Without a record the whole section is left out, which keeps a missing answer apart from one
  // with empty fields.
  if (const auto& answer = q.userAttributes) {
    // The wrong-question index is added separately from the columns, so a difference in it shows
    // as well.
    text += " answer{" + fieldsOf(QuestionUserAttributes::columns(), *answer) + answer->indexOfWrongQuestion;
    if (answer->questionExpand)
      text += " note{" + fieldsOf(QuestionExpandTool::columns(), *answer->questionExpand) + "}";
    text += "}";
  }
  // The parts go through the same function, with their own options, resources and answers; a
  // question without parts ends the recursion.
  for (const auto& part : q.smallQuestionArray) text += " part" + describe(*part);
  return text + "}";
}

std::vector<std::string> describe(const Question::QuestionList& list) {
  std::vector<std::string> lines;
  for (const auto& q : list) lines.push_back(describe(*q));
  return lines;
}

std::vector<std::string> answerRows() {
  std::vector<std::string> rows;
  // Sorting by _id makes the order of creation part of the comparison, not just the set of rows.
  SqlStatement statement(DataBase::openDB(), QuestionUserAttributes::columns().select() + " order by _id");
  while (statement.next()) {
    QuestionUserAttributes record;
    QuestionUserAttributes::columns().read(statement, record);
    rows.push_back(fieldsOf(QuestionUserAttributes::columns(), record));
  }
  return rows;
}

class PaperLoadTest : public ContentTest {};

// The demo bank (compound questions with their parts among them), a stub, an unknown id, an answer
// given already and a note: the paper read by paper equals the paper read question by question,
// when the answer records are created and when they exist, and the created rows are the same.
TEST_F(PaperLoadTest, ByPaperEqualsOneByOneOverTheDemoBank) {
  std::vector<std::string> ids;
  for (const auto& object : bank()) {
    Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(object));
    ids.push_back(platform::text::valueText(object, "QuestionID"));
  }
  // This stores an id without a body. Both roads have to leave it out although it has a row and is
  // asked for.
  Question::AddQuestionIDToSQLFormQuestionID("900199");
  ids.insert(ids.begin() + 2, "900199");
  ids.push_back("999999");
  // The reversed list differs from the order of storing, so a result that merely followed the
  // table would fail.
  std::reverse(ids.begin(), ids.end());
  const std::string paper = "800001";
  // The given answer belongs to a part, 900108 of question 900107, so existing records are tried
  // below the top level too.
  auto answered = QuestionUserAttributes::initWithCreatePaper(paper, "900108", "900107");
  answered->userResult = "B";
  answered->isRight = "0";
  QuestionUserAttributes::AddQuestionUserAttributes(*answered);
  QuestionExpand note;
  note.currentPaperID = paper;
  note.currentQuestionID = "900101";
  note.beizhuContent = "记得换算单位";
  QuestionExpandTool::addQuestionExpand(note);

  // Taken after the given answer was stored, so that record lies at or below the mark and outlives
  // the delete; rows above the mark were made by the reference load.
  const auto before = count("select max(_id) from QuestionUserAttributes");
  const auto oneByOne = describe(loadOneByOne(paper, ids));
  const auto createdOneByOne = answerRows();
  {
    // Without this the second road would find the records ready and its creating branch would go
    // untested.
    SqlStatement undo(DataBase::openDB(), "delete from QuestionUserAttributes where _id>?");
    undo.bindInteger(1, before);
    ASSERT_TRUE(undo.run());
  }
  const auto byPaper =
      describe(Question::GetQuestionArrayFromSQLFromPaperID(paper, platform::text::join(ids, ",")));
  // Two empty results would be equal too, so the comparison means something only after this check.
  ASSERT_FALSE(byPaper.empty());
  EXPECT_EQ(byPaper, oneByOne);
  EXPECT_EQ(answerRows(), createdOneByOne);

  // Loaded again, with every record in place.
  EXPECT_EQ(describe(Question::GetQuestionArrayFromSQLFromPaperID(paper, platform::text::join(ids, ","))),
            describe(loadOneByOne(paper, ids)));
  EXPECT_EQ(answerRows(), createdOneByOne);
  for (const auto& id : {"900107", "900101", "900108"}) {
    SCOPED_TRACE(id);
    auto single = Question::GetQuestionArrayFromSQLFromPaperIDQuestionID(paper, id);
    auto expected = loadOneByOne(paper, {id});
    // The reference yields nothing for a part asked for on its own, as it selects top-level
    // questions. Both sides must then agree on having no result before anything is dereferenced.
    ASSERT_EQ(single != nullptr, !expected.empty());
    if (single) {
      EXPECT_EQ(describe(*single), describe(*expected.front()));
    }
  }
}

}  // namespace
}  // namespace zorbe::test
