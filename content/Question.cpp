/*
 * Maps the service's question objects to Question records, writes them to the table Question and
 * reads them back complete with options, resources, answer records and sub-questions. Both
 * mappings run through mapQuestion; storing goes through storeOne, which picks an insert or a
 * rewrite for each record. Paper loads collect everything in a few statements in
 * loadPaperQuestions and join it by ID, while lists of sub-questions are completed one by one in
 * fill. Two columns steer the loads: parentID '0' marks a top-level question, and isDownLoad '1' a
 * row that has its body, so stubs stay out of the paper and sub-question lists.
 */
#include "content/Question.h"

#include <map>
#include <set>
#include <unordered_map>

#include "app/DataBase.h"
#include "app/Single.h"
#include "content/CurrentUser.h"
#include "content/PointModel.h"
#include "content/QuestionExpand.h"
#include "content/QuestionExpandTool.h"
#include "content/QuestionItem.h"
#include "content/QuestionResources.h"
#include "content/QuestionUserAttributes.h"
#include "platform/log/Log.h"
#include "platform/text/Regex.h"
#include "platform/text/Text.h"

namespace zorbe {

using nlohmann::ordered_json;
using platform::text::valueText;
namespace text = platform::text;

namespace {

// "no", "N..." become "N"; then "y..", "Y.." become "Y"; anything else stays.
std::string normalisedAnswer(std::string answer) {
  if (text::hasPrefix(answer, "n") || text::hasPrefix(answer, "N")) answer = "N";
  if (text::hasPrefix(answer, "y") || text::hasPrefix(answer, "Y")) answer = "Y";
  return answer;
}

// The key is tested before it is read because operator[] on a const JSON object must not be given
// a missing key.
bool isNonEmptyList(const ordered_json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_array() && !object[key].empty();
}

// Whether the walk may look inside the entry's member (null, missing and texts are passed over).
bool isWalkable(const ordered_json& object, const char* key) {
  if (!object.is_object() || !object.contains(key)) return false;
  const auto& value = object[key];
  return !value.is_null() && !value.is_string();
}

// Falls back to an empty object, so that mapQuestion can look up its keys the same way whether or
// not the type was sent.
ordered_json questionTypeOf(const ordered_json& dictionary) {
  if (dictionary.is_object() && dictionary.contains("QuestionType") &&
      dictionary["QuestionType"].is_object()) {
    return dictionary["QuestionType"];
  }
  return ordered_json::object();
}

// Searches the serialised object, not single fields, so pictures in the body, the options or
// nested sub-questions are all found. For a compound question the list therefore also holds the
// addresses of its parts. Without a match the result is the text of an empty array, which still
// parses as a list.
std::string pictureList(const ordered_json& dictionary) {
  static const platform::Regex picture("http:.{0,100}(gif|jpg|jpeg|bmp|png)");
  ordered_json list = ordered_json::array();
  for (const auto& match : picture.matches(dictionary.dump())) list.push_back(match.text());
  return list.dump();
}

// Runs twice over the materials, because each resource is created with the full list of point IDs
// and that list is complete only after the first pass. Points 12 and 15 build "12,15,", and the
// last comma is then cut to give "12,15". Mapping thus has a side effect: the resources are
// written to the database here, before the question itself is stored.
void walkMaterials(Question& q, const ordered_json& dictionary) {
  if (!isWalkable(dictionary, "Materials") || !dictionary["Materials"].is_array()) return;
  const auto& materials = dictionary["Materials"];
  std::string points;
  bool first = true;
  for (const auto& entry : materials) {
    if (!isWalkable(entry, "Point")) continue;
    const std::string pointID = valueText(entry["Point"], "id");
    points += pointID + ",";
    // Only the first entry with a point decides the outline. When that point has no row, outLineID
    // stays empty and later entries are not tried.
    if (first) {
      first = false;
      if (auto point = PointModel::SelectPointModel(pointID)) q.outLineID = point->OutLineID;
    }
  }
  if (!points.empty()) points.pop_back();
  q.pointIDs = points;
  std::string resources;
  for (const auto& entry : materials) {
    if (!isWalkable(entry, "Materials") || !entry["Materials"].is_array()) continue;
    for (const auto& object : entry["Materials"]) {
      auto resource = QuestionResources::initWithDictionary(object, q.pointIDs);
      resources += resource->resourcesID + ",";
      QuestionResources::AddQuestionResources(*resource);
      q.questionResourcesArray.push_back(std::move(resource));
    }
  }
  if (!resources.empty()) resources.pop_back();
  q.resourcesIDs = resources;
}

void applyOptionRule(Question& q, const ordered_json& dictionary) {
  // Template "3" gets its built-in true/false options even when the service sent a list. Other
  // questions take the sent options, and one without options gets a single answer-sheet item, so
  // no question leaves here with an option list that was simply skipped.
  if (q.templateID == "3") {
    q.questionItemArray = QuestionItem::trueFalseItems(q.questionID);
  } else if (isNonEmptyList(dictionary, "QuestionItem")) {
    for (const auto& option : dictionary["QuestionItem"]) {
      q.questionItemArray.push_back(QuestionItem::initWithDictionary(option));
    }
  } else {
    q.questionItemArray = {QuestionItem::answerSheetItem(q.questionID)};
  }
}

// The steps both mappings share; `topLevel` chooses the differences.
std::shared_ptr<Question> mapQuestion(const ordered_json& dictionary, bool topLevel) {
  auto q = std::make_shared<Question>();
  q->questionID = valueText(dictionary, "QuestionID");
  q->answer = normalisedAnswer(valueText(dictionary, "Answer"));
  if (topLevel) q->answer = Single::ChangePictureSizeForm(q->answer);
  q->questionBody = Single::ChangePictureSizeForm(valueText(dictionary, "QuestionBody"));
  q->parentID = valueText(dictionary, "ParentID");
  walkMaterials(*q, dictionary);
  // Only a top-level question can be compound. A part that carries its own "LstQuestion" is mapped
  // as an ordinary question, which ends the nesting at one level.
  const bool compound = topLevel && isNonEmptyList(dictionary, "LstQuestion");
  q->parentTopic = compound ? Question::kCompound : Question::kOrdinary;
  const ordered_json type = questionTypeOf(dictionary);
  q->questionType = valueText(type, "name");
  if (topLevel) {
    q->templateID = valueText(type, "TemplateID");
  } else {
    // A part of a mixed type names its own template, as the parts may differ. Otherwise all parts
    // take the parent type's "ChildTemplateID", read from the type object sent with the part.
    const bool isMix = text::intValue(valueText(type, "IsMix")) == 1;
    q->templateID = isMix ? valueText(dictionary, "TemplateID") : valueText(type, "ChildTemplateID");
  }
  q->comment = Single::ChangePictureSizeForm(valueText(dictionary, "Comment"));
  q->fileCode = valueText(dictionary, "FileCode");
  q->imageUrlList = pictureList(dictionary);
  q->ding = valueText(dictionary, "GoodCount");
  q->cai = valueText(dictionary, "BadCount");
  q->subjectID = valueText(dictionary, "SubjectID");
  // Marks the record as having its body. Storing it over a stub turns the stub's "0" into "1", and
  // from then on the loads find the row.
  q->isDownLoad = "1";
  // A compound question gets parts and no options of its own; the options belong to the parts,
  // each of which passes through applyOptionRule in its own mapping.
  if (compound) {
    for (const auto& part : dictionary["LstQuestion"]) {
      q->smallQuestionArray.push_back(Question::initWithSmallQuestionDictionary(part));
    }
  } else {
    applyOptionRule(*q, dictionary);
  }
  return q;
}

void addOptionsWhenMissing(const Question& q) {
  if (q.questionItemArray.empty()) return;
  QuestionItem::AddQuestionItemToSQLFromQuestionItemArray(q.questionItemArray);
}

// Stores one record: inserted when the ID has no row, else rewritten (a stub is filled in place).
void storeOne(const Question& q) {
  // The test and the write are one span of the connection's lock.
  DataBase::Transaction transaction(DataBase::openDB());
  // Only "-1" means that there is no row. A stub ("0") and a downloaded question ("1") both go to
  // the rewrite, so storing the same question again replaces its row instead of adding a second
  // one.
  if (text::intValue(Question::IsQuestionAtSQLFormQuestionID(q.questionID)) == -1) {
    Question::saveQuestion(q);
  } else {
    Question::UpdateQuestionToSQLFormQuestion(q);
  }
  transaction.commit();
}

// Options, resources, the answer record for the paper, and (top level) the sub-questions.
void fill(Question& q, const std::string& paperID, const std::string& userID, bool topLevel) {
  q.questionItemArray = QuestionItem::GetQuestionItemArrayToSQLFromQuestionToSQL(q);
  q.questionResourcesArray = QuestionResources::GetQuestionResourcesFromSQLWithResourcesIDs(q.resourcesIDs);
  q.userAttributes = QuestionUserAttributes::GetQuestionUserAttributesFromSQLFromPaperID(
      paperID, q.questionID, userID, q.parentID);
  // Sub-questions are filled with topLevel false, which keeps fill and
  // GetSmallQuestionArrayFromSQLFromParentID from calling each other without end.
  if (topLevel)
    q.smallQuestionArray = Question::GetSmallQuestionArrayFromSQLFromParentID(q.questionID, paperID);
}

// Splits the rows of a query into lists per key, keeping the rows' order within each list.
template <class Record>
using ListsByKey = std::unordered_map<std::string, std::vector<std::shared_ptr<Record>>>;

// Makes one placeholder per value, so the same list must be passed to bindAll. Callers avoid an
// empty list, which would leave nothing between the brackets.
std::string inList(std::size_t count) { return "(" + sqlPlaceholders(count) + ")"; }

// Loads the top-level questions of a paper with everything a page shows, by paper: the questions,
// their parts, the options, the resources, the answer records and the notes each in one statement,
// inside one read transaction; the missing answer records are then created in one write transaction.
// The questions come in the order the first statement gives them.
Question::QuestionList loadPaperQuestions(const std::string& paperID, const std::string& userID,
                                          const std::vector<std::string>& ids, bool single) {
  QuestionExpandTool::initialize();
  sqlite3* db = DataBase::openDB();
  const auto& questionTable = Question::columns();
  Question::QuestionList tops;
  std::vector<std::shared_ptr<QuestionUserAttributes>> missing;
  {
    // The block limits the read transaction: it is over before the missing answer records are
    // written further down. The inner blocks likewise end each statement before the next one
    // starts.
    DataBase::Transaction read(db);
    {
      SqlStatement statement(db, questionTable.select() +
                                     " where parentID='0' and isDownLoad='1' and questionID in " +
                                     inList(ids.size()) + (single ? " limit 1" : ""));
      if (!statement.ok()) {
        platform::log::info("Question count failed with result:{}", statement.prepareCode());
        return tops;
      }
      statement.bindAll(ids);
      while (statement.next()) {
        auto q = std::make_shared<Question>();
        questionTable.read(statement, *q);
        tops.push_back(std::move(q));
      }
    }
    // Stops before the next query would get an empty list of parents, and before any answer record
    // could be created for a paper without loaded questions.
    if (tops.empty()) return tops;

    std::vector<std::string> topIDs;
    for (const auto& q : tops) topIDs.push_back(q->questionID);
    ListsByKey<Question> partsOf;
    {
      SqlStatement statement(db, questionTable.select() + " where parentID in " + inList(topIDs.size()) +
                                     " and isDownLoad='1' order by rowid");
      statement.bindAll(topIDs);
      while (statement.next()) {
        auto q = std::make_shared<Question>();
        questionTable.read(statement, *q);
        partsOf[q->parentID].push_back(std::move(q));
      }
    }
    // Every question of the page, each top-level one followed by its parts.
    Question::QuestionList all;
    // The list holds the same objects as tops and their part lists, so whatever the join below
    // sets through it also shows up in the returned questions. A part directly follows its parent.
    for (auto& q : tops) {
      all.push_back(q);
      if (auto found = partsOf.find(q->questionID); found != partsOf.end()) {
        q->smallQuestionArray = found->second;
        all.insert(all.end(), found->second.begin(), found->second.end());
      }
    }

    std::vector<std::string> withOptions, resourceIDs;
    std::set<std::string> seenResources;
    for (const auto& q : all) {
      // Questions of template 3 are left out because their options are built in the join below,
      // not read from the table.
      if (text::intValue(q->templateID) != 3) withOptions.push_back(q->questionID);
      if (q->resourcesIDs.empty()) continue;
      for (const auto& id : text::split(q->resourcesIDs, ",")) {
        // insert() reports true only for a new ID, so a resource used by several questions is
        // asked for once. With "4,9" and "9,12" the query gets 4, 9 and 12.
        if (seenResources.insert(id).second) resourceIDs.push_back(id);
      }
    }

    ListsByKey<QuestionItem> optionsOf;
    if (!withOptions.empty()) {
      const auto& itemTable = QuestionItem::columns();
      // Grouping by every column folds option rows that are equal throughout into one, so an
      // option stored twice is shown once. Ordering by the smallest rowid of each group keeps the
      // options in the order in which they were first stored.
      SqlStatement statement(db, itemTable.select() + " where questionID in " + inList(withOptions.size()) +
                                     " group by " + itemTable.names() + " order by min(rowid)");
      statement.bindAll(withOptions);
      while (statement.next()) {
        auto item = std::make_shared<QuestionItem>();
        itemTable.read(statement, *item);
        optionsOf[item->questionID].push_back(std::move(item));
      }
    }

    std::vector<std::shared_ptr<QuestionResources>> resources;
    if (!resourceIDs.empty()) {
      const auto& resourceTable = QuestionResources::columns();
      SqlStatement statement(db, resourceTable.select() + " where resourcesID in " +
                                     inList(resourceIDs.size()) + " order by rowid");
      statement.bindAll(resourceIDs);
      while (statement.next()) {
        auto resource = std::make_shared<QuestionResources>();
        resourceTable.read(statement, *resource);
        resources.push_back(std::move(resource));
      }
    }

    // The first record and the first note of each question (the table's order).
    std::unordered_map<std::string, std::shared_ptr<QuestionUserAttributes>> recordOf;
    {
      // Filtered by paper and user only, not by question: the records of the whole paper are read
      // in one go and matched by question ID below. This also holds when a single question is
      // loaded.
      const auto& recordTable = QuestionUserAttributes::columns();
      SqlStatement statement(db, recordTable.select() + " where paperID=? and userID=? order by _id");
      statement.bindAll({paperID, userID});
      while (statement.next()) {
        auto record = std::make_shared<QuestionUserAttributes>();
        recordTable.read(statement, *record);
        // emplace leaves an existing key alone, so of several records for one question the one
        // with the lowest _id wins. Assigning through operator[] would keep the last one instead.
        recordOf.emplace(record->questionID, std::move(record));
      }
    }
    std::unordered_map<std::string, std::shared_ptr<QuestionExpand>> noteOf;
    {
      const auto& noteTable = QuestionExpandTool::columns();
      SqlStatement statement(db, noteTable.select() + " where currentPaperID=? and userID=? order by id");
      statement.bindAll({paperID, userID});
      while (statement.next()) {
        auto note = std::make_shared<QuestionExpand>();
        noteTable.read(statement, *note);
        // The same rule as for the records: the note with the lowest id stays, later ones for that
        // question are ignored.
        noteOf.emplace(note->currentQuestionID, std::move(note));
      }
    }
    read.commit();

    // Joins the lists by question ID, for top-level questions and parts alike. Options, resources,
    // records and notes are copied, so that each question owns its objects and a change made
    // through one question does not reach another that uses the same row.
    for (auto& q : all) {
      if (text::intValue(q->templateID) == 3) {
        q->questionItemArray = QuestionItem::trueFalseItems(q->questionID);
      } else if (auto found = optionsOf.find(q->questionID); found != optionsOf.end()) {
        for (const auto& item : found->second)
          q->questionItemArray.push_back(std::make_shared<QuestionItem>(*item));
      }
      if (!q->resourcesIDs.empty()) {
        const auto listed = text::split(q->resourcesIDs, ",");
        // The resources come in the table's order, not in that of resourcesIDs: for "9,4" with 4
        // stored first, the question gets 4 and then 9. The set also makes an ID listed twice
        // count once.
        const std::set<std::string> wanted(listed.begin(), listed.end());
        for (const auto& resource : resources) {
          if (wanted.count(resource->resourcesID)) {
            q->questionResourcesArray.push_back(std::make_shared<QuestionResources>(*resource));
          }
        }
      }
      if (auto found = recordOf.find(q->questionID); found != recordOf.end()) {
        auto record = std::make_shared<QuestionUserAttributes>(*found->second);
        auto note = noteOf.find(q->questionID);
        // A record without a stored note gets an empty one, so attachNote is handed an object in
        // both cases.
        QuestionUserAttributes::attachNote(*record, note != noteOf.end()
                                                        ? std::make_shared<QuestionExpand>(*note->second)
                                                        : std::make_shared<QuestionExpand>());
        q->userAttributes = std::move(record);
      } else {
        // The question has no record for this paper yet. The new one is shared between the
        // question and the list of missing records, and it is written only after the read
        // transaction has ended. It is filed under the userID that the records were searched with;
        // with another user the next load would not find it and would create one more.
        auto fresh = QuestionUserAttributes::initWithCreatePaper(paperID, q->questionID, q->parentID);
        fresh->userID = userID;
        missing.push_back(fresh);
        q->userAttributes = std::move(fresh);
      }
    }
  }
  // When every question already has a record, no write transaction is opened, so loading the same
  // paper again only reads.
  if (!missing.empty()) {
    DataBase::Transaction write(db);
    for (const auto& record : missing) QuestionUserAttributes::AddQuestionUserAttributes(*record);
    write.commit();
  }
  return tops;
}

}  // namespace

// The order of this list sets the order of the selected columns and of the bound parameters, and
// the statements below build on it. Fields missing here, such as the option, resource and
// sub-question lists, are not part of the row and have to be loaded separately.
const RecordTable<Question>& Question::columns() {
  static const RecordTable<Question> table("Question", {{"questionID", &Question::questionID},
                                                        {"answer", &Question::answer},
                                                        {"questionBody", &Question::questionBody},
                                                        {"parentTopic", &Question::parentTopic},
                                                        {"parentID", &Question::parentID},
                                                        {"questionType", &Question::questionType},
                                                        {"comment", &Question::comment},
                                                        {"templateID", &Question::templateID},
                                                        {"ding", &Question::ding},
                                                        {"cai", &Question::cai},
                                                        {"subjectID", &Question::subjectID},
                                                        {"outLineID", &Question::outLineID},
                                                        {"pointIDs", &Question::pointIDs},
                                                        {"resourcesIDs", &Question::resourcesIDs},
                                                        {"isDownLoad", &Question::isDownLoad},
                                                        {"fileCode", &Question::fileCode},
                                                        {"imageUrlList", &Question::imageUrlList},
                                                        {"version", &Question::version}});
  return table;
}

std::shared_ptr<Question> Question::initWithDictionary(const ordered_json& dictionary) {
  return mapQuestion(dictionary, true);
}

std::shared_ptr<Question> Question::initWithSmallQuestionDictionary(const ordered_json& dictionary) {
  return mapQuestion(dictionary, false);
}

bool Question::AddQuestionToSQLFormQuestion(const Question& question) {
  // The question and each of its parts are stored in separate transactions, the question first. A
  // part is tied to its parent only by the parentID from its own object; nothing here sets it.
  storeOne(question);
  for (const auto& part : question.smallQuestionArray) storeOne(*part);
  return true;
}

void Question::saveQuestion(const Question& question) {
  const auto& table = columns();
  {
    // The insert takes its values from a select with a condition, so an ID that already has a row
    // adds nothing. The 18 columns take parameters 1 to 18, and the index returned by the inner
    // bind, 19, goes to the questionID of the condition.
    SqlStatement statement(DataBase::openDB(),
                           "insert into Question (" + table.names() + ") select " + table.placeholders() +
                               " where not exists (select 1 from Question where questionID=?)");
    statement.bind(table.bind(statement, question), question.questionID).run();
  }
  addOptionsWhenMissing(question);
}

bool Question::UpdateQuestionToSQLFormQuestion(const Question& question) {
  const auto& table = columns();
  {
    SqlStatement statement(DataBase::openDB(), table.update() + " where questionID=?");
    // When the rewrite fails, the options are not touched and the caller gets false.
    if (!statement.bind(table.bind(statement, question), question.questionID).run()) return false;
  }
  addOptionsWhenMissing(question);
  return true;
}

void Question::AddQuestionIDToSQLFormQuestionID(const std::string& questionID) {
  SqlStatement statement(DataBase::openDB(),
                         "insert into Question (questionID, isDownLoad) select ?, '0' "
                         "where not exists (select 1 from Question where questionID=?)");
  // The ID is bound twice, once as the value to insert and once for the test that no row has it.
  // An existing row, downloaded or stub, stays as it is.
  statement.bindAll({questionID, questionID}).run();
}

std::string Question::IsQuestionAtSQLFormQuestionID(const std::string& questionID) {
  SqlStatement statement(DataBase::openDB(), "select isDownLoad from Question where questionID=? limit 1");
  return statement.bind(1, questionID).next() ? statement.text(0) : "-1";
}

Question::QuestionList Question::GetQuestionArrayFromSQLFromPaperID(const std::string& paperID,
                                                                    const std::string& questionIDs) {
  QuestionList list;
  if (questionIDs.empty()) return list;
  const auto ids = text::split(questionIDs, ",");
  auto loaded = loadPaperQuestions(paperID, currentUserID(), ids, false);
  // The query returns rows in its own order, so the questions are indexed by ID and then picked in
  // the order of the caller's list. An ID without a downloaded top-level row is skipped: "7,3,9"
  // with 9 still a stub gives 7 and 3. An ID listed twice yields the same object twice.
  std::unordered_map<std::string, std::shared_ptr<Question>> byID;
  for (auto& q : loaded) byID.emplace(q->questionID, std::move(q));
  for (const auto& id : ids) {
    if (auto found = byID.find(id); found != byID.end()) list.push_back(found->second);
  }
  return list;
}

std::shared_ptr<Question> Question::GetQuestionArrayFromSQLFromPaperIDQuestionID(
    const std::string& paperID, const std::string& questionID) {
  // Uses the same path as a whole paper, with a list of one ID. The ID of a sub-question gives
  // nullptr, because only rows with parentID '0' are loaded as top-level questions.
  auto loaded = loadPaperQuestions(paperID, currentUserID(), {questionID}, true);
  return loaded.empty() ? nullptr : loaded.front();
}

Question::QuestionList Question::GetSmallQuestionArrayFromSQLFromParentID(const std::string& parentID,
                                                                          const std::string& paperID) {
  QuestionList list;
  SqlStatement statement(DataBase::openDB(),
                         columns().select() + " where parentID=? and isDownLoad='1' order by rowid");
  if (!statement.ok()) {
    platform::log::info("count failed with result:{}", statement.prepareCode());
    return list;
  }
  statement.bind(1, parentID);
  const std::string userID = currentUserID();
  while (statement.next()) {
    auto q = std::make_shared<Question>();
    columns().read(statement, *q);
    list.push_back(std::move(q));
  }
  // All rows are read and the cursor is released before fill runs its own statements on the same
  // connection.
  statement.reset();
  for (auto& q : list) fill(*q, paperID, userID, false);
  return list;
}

Question::QuestionList Question::GetErrorQuestionFromUserID(const std::string& userID,
                                                            const std::string& outLineID,
                                                            const std::string& subjectID,
                                                            const std::string& parentID) {
  QuestionList list;
  // The answer record's columns come first, the question's after them.
  const auto answers = QuestionUserAttributes::columns().without({"parentID"});
  // Each wrong answer record makes its own entry, the newest first, so a question answered wrongly
  // in two papers appears twice, each time with the record of its paper. The rows are collected
  // before the further queries of the second loop start.
  std::vector<std::pair<std::shared_ptr<QuestionUserAttributes>, std::shared_ptr<Question>>> rows;
  {
    SqlStatement statement(
        DataBase::openDB(),
        "select " + answers.names("a") + ", " + columns().names("b") +
            " from QuestionUserAttributes a join Question b on a.questionID=b.questionID "
            "where a.isRight='0' and a.userID=? and b.subjectID=? and b.outLineID=? and b.parentID=? "
            "order by a._id desc");
    statement.bindAll({userID, subjectID, outLineID, parentID});
    while (statement.next()) {
      auto answer = std::make_shared<QuestionUserAttributes>();
      auto q = std::make_shared<Question>();
      // The inner read runs first, fills the answer record and returns the index of the next
      // column, which is where the question's columns begin. The two name lists in the select must
      // therefore keep this order.
      columns().read(statement, *q, answers.read(statement, *answer));
      rows.emplace_back(std::move(answer), std::move(q));
    }
  }
  for (auto& [answer, q] : rows) {
    q->questionID = answer->questionID;
    // The record's own parentID was left out of the select, so it is filled from the joined
    // question.
    answer->parentID = q->parentID;
    q->questionItemArray = QuestionItem::GetQuestionItemArrayToSQLFromQuestionToSQL(*q);
    q->questionResourcesArray =
        QuestionResources::GetQuestionResourcesFromSQLWithResourcesIDs(q->resourcesIDs);
    q->userAttributes = answer;
    // The parts are loaded for the paper of this answer record, so their records belong to the
    // same paper as the wrong answer.
    q->smallQuestionArray = GetSmallQuestionArrayFromSQLFromParentID(q->questionID, answer->paperID);
    list.push_back(std::move(q));
  }
  return list;
}

std::vector<std::map<std::string, std::string>> Question::GetBigErrorQuestionIDandPaperIDFromUserID(
    const std::string& userID, const std::string& subjectID) {
  std::vector<std::map<std::string, std::string>> pairs;
  // The distinct pairs fold several wrong parts of one compound question in one paper into a
  // single entry; the same question in two papers gives two. The IDs are stored as text, and the
  // casts sort them as numbers: 9 comes before 10, whereas as text "10" would come first.
  SqlStatement statement(
      DataBase::openDB(),
      "select distinct b.parentID, a.paperID from QuestionUserAttributes a join Question b "
      "on a.questionID=b.questionID where a.isRight='0' and a.userID=? and b.subjectID=? and b.parentID!='0' "
      "order by cast(b.parentID as integer), cast(a.paperID as integer)");
  statement.bindAll({userID, subjectID});
  while (statement.next()) {
    pairs.push_back({{"paperIDKey", statement.text(1)}, {"parentIDKey", statement.text(0)}});
  }
  return pairs;
}

std::vector<std::string> Question::pictureAddresses() const {
  std::vector<std::string> addresses;
  auto collect = [&](const Question& q) {
    // Parsing runs with exceptions turned off, so an empty or broken text gives a discarded value,
    // fails the array test and adds nothing. Addresses are not made unique: a compound question's
    // own list already covers its parts, so theirs can come up again when the parts are collected.
    auto list = ordered_json::parse(q.imageUrlList, nullptr, false);
    if (!list.is_array()) return;
    for (const auto& address : list) {
      if (address.is_string()) addresses.push_back(address.get<std::string>());
    }
  };
  collect(*this);
  for (const auto& part : smallQuestionArray) collect(*part);
  return addresses;
}

bool Question::isWrittenKind() const {
  // Compares the template as a number, while applyOptionRule tests it as the exact text "3".
  const int kind = platform::text::intValue(templateID);
  return kind == 4 || kind == 5;
}

}  // namespace zorbe
