#include "content/Question.h"

#include <unordered_map>

#include "app/Single.h"
#include "content/CurrentUser.h"
#include "content/PointModel.h"
#include "content/QuestionItem.h"
#include "content/QuestionResources.h"
#include "content/QuestionUserAttributes.h"
#include "content/SqlRows.h"
#include "platform/log/Log.h"
#include "platform/text/Regex.h"
#include "platform/text/Text.h"

namespace zorbe {

using nlohmann::ordered_json;
using platform::text::valueText;
namespace text = platform::text;

namespace {

// The columns of the table, in the order every statement names them.
constexpr const char* kColumns =
    "questionID, answer, questionBody, parentTopic, parentID, questionType, comment, templateID, ding, cai, "
    "subjectID, outLineID, pointIDs, resourcesIDs, isDownLoad, fileCode, imageUrlList, version";
constexpr std::size_t kColumnCount = 18;

std::vector<sql::Value> columnValues(const Question& q) {
  return {q.questionID, q.answer,       q.questionBody, q.parentTopic, q.parentID,     q.questionType,
          q.comment,    q.templateID,   q.ding,         q.cai,         q.subjectID,    q.outLineID,
          q.pointIDs,   q.resourcesIDs, q.isDownLoad,   q.fileCode,    q.imageUrlList, q.version};
}

std::shared_ptr<Question> questionFromRow(const sql::Row& row, std::size_t first = 0) {
  auto q = std::make_shared<Question>();
  std::string* fields[kColumnCount] = {
      &q->questionID, &q->answer,       &q->questionBody, &q->parentTopic, &q->parentID,     &q->questionType,
      &q->comment,    &q->templateID,   &q->ding,         &q->cai,         &q->subjectID,    &q->outLineID,
      &q->pointIDs,   &q->resourcesIDs, &q->isDownLoad,   &q->fileCode,    &q->imageUrlList, &q->version};
  for (std::size_t i = 0; i < kColumnCount; ++i) *fields[i] = row[first + i];
  return q;
}

// "no", "N..." become "N"; then "y..", "Y.." become "Y"; anything else stays.
std::string normalisedAnswer(std::string answer) {
  if (text::hasPrefix(answer, "n") || text::hasPrefix(answer, "N")) answer = "N";
  if (text::hasPrefix(answer, "y") || text::hasPrefix(answer, "Y")) answer = "Y";
  return answer;
}

bool isNonEmptyList(const ordered_json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_array() && !object[key].empty();
}

// Whether the walk may look inside the entry's member (null, missing and texts are passed over).
bool isWalkable(const ordered_json& object, const char* key) {
  if (!object.is_object() || !object.contains(key)) return false;
  const auto& value = object[key];
  return !value.is_null() && !value.is_string();
}

ordered_json questionTypeOf(const ordered_json& dictionary) {
  if (dictionary.is_object() && dictionary.contains("QuestionType") &&
      dictionary["QuestionType"].is_object()) {
    return dictionary["QuestionType"];
  }
  return ordered_json::object();
}

std::string pictureList(const ordered_json& dictionary) {
  static const platform::Regex picture("http:.{0,100}(gif|jpg|jpeg|bmp|png)");
  ordered_json list = ordered_json::array();
  for (const auto& match : picture.matches(dictionary.dump())) list.push_back(match.text());
  return list.dump();
}

void walkMaterials(Question& q, const ordered_json& dictionary) {
  if (!isWalkable(dictionary, "Materials") || !dictionary["Materials"].is_array()) return;
  const auto& materials = dictionary["Materials"];
  std::string points;
  bool first = true;
  for (const auto& entry : materials) {
    if (!isWalkable(entry, "Point")) continue;
    const std::string pointID = valueText(entry["Point"], "id");
    points += pointID + ",";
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
  const bool compound = topLevel && isNonEmptyList(dictionary, "LstQuestion");
  q->parentTopic = compound ? Question::kCompound : Question::kOrdinary;
  const ordered_json type = questionTypeOf(dictionary);
  q->questionType = valueText(type, "name");
  if (topLevel) {
    q->templateID = valueText(type, "TemplateID");
  } else {
    const bool isMix = text::intValue(valueText(type, "IsMix")) == 1;
    q->templateID = isMix ? valueText(dictionary, "TemplateID") : valueText(type, "ChildTemplateID");
  }
  q->comment = Single::ChangePictureSizeForm(valueText(dictionary, "Comment"));
  q->fileCode = valueText(dictionary, "FileCode");
  q->imageUrlList = pictureList(dictionary);
  q->ding = valueText(dictionary, "GoodCount");
  q->cai = valueText(dictionary, "BadCount");
  q->subjectID = valueText(dictionary, "SubjectID");
  q->isDownLoad = "1";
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
  sql::locked([&] {
    if (text::intValue(Question::IsQuestionAtSQLFormQuestionID(q.questionID)) == -1) {
      Question::saveQuestion(q);
    } else {
      Question::UpdateQuestionToSQLFormQuestion(q);
    }
  });
}

// Options, resources, the answer record for the paper, and (top level) the sub-questions.
void fill(Question& q, const std::string& paperID, const std::string& userID, bool topLevel) {
  q.questionItemArray = QuestionItem::GetQuestionItemArrayToSQLFromQuestionToSQL(q);
  q.questionResourcesArray = QuestionResources::GetQuestionResourcesFromSQLWithResourcesIDs(q.resourcesIDs);
  q.userAttributes = QuestionUserAttributes::GetQuestionUserAttributesFromSQLFromPaperID(
      paperID, q.questionID, userID, q.parentID);
  if (topLevel)
    q.smallQuestionArray = Question::GetSmallQuestionArrayFromSQLFromParentID(q.questionID, paperID);
}

}  // namespace

std::shared_ptr<Question> Question::initWithDictionary(const ordered_json& dictionary) {
  return mapQuestion(dictionary, true);
}

std::shared_ptr<Question> Question::initWithSmallQuestionDictionary(const ordered_json& dictionary) {
  return mapQuestion(dictionary, false);
}

bool Question::AddQuestionToSQLFormQuestion(const Question& question) {
  storeOne(question);
  for (const auto& part : question.smallQuestionArray) storeOne(*part);
  return true;
}

void Question::saveQuestion(const Question& question) {
  auto values = columnValues(question);
  values.emplace_back(question.questionID);
  sql::run(std::string("insert into Question (") + kColumns + ") select " + sql::placeholders(kColumnCount) +
               " where not exists (select 1 from Question where questionID=?)",
           values);
  addOptionsWhenMissing(question);
}

bool Question::UpdateQuestionToSQLFormQuestion(const Question& question) {
  auto values = columnValues(question);
  values.emplace_back(question.questionID);
  auto result = sql::run(
      "update Question set questionID=?, answer=?, questionBody=?, parentTopic=?, parentID=?, "
      "questionType=?, "
      "comment=?, templateID=?, ding=?, cai=?, subjectID=?, outLineID=?, pointIDs=?, resourcesIDs=?, "
      "isDownLoad=?, fileCode=?, imageUrlList=?, version=? where questionID=?",
      values);
  if (!result.ok) return false;
  addOptionsWhenMissing(question);
  return true;
}

void Question::AddQuestionIDToSQLFormQuestionID(const std::string& questionID) {
  sql::run(
      "insert into Question (questionID, isDownLoad) select ?, '0' "
      "where not exists (select 1 from Question where questionID=?)",
      {questionID, questionID});
}

std::string Question::IsQuestionAtSQLFormQuestionID(const std::string& questionID) {
  auto result = sql::run("select isDownLoad from Question where questionID=? limit 1", {questionID});
  if (!result.ok || result.rows.empty()) return "-1";
  return result.rows[0][0];
}

Question::QuestionList Question::GetQuestionArrayFromSQLFromPaperID(const std::string& paperID,
                                                                    const std::string& questionIDs) {
  QuestionList list;
  if (questionIDs.empty()) return list;
  const auto ids = text::split(questionIDs, ",");
  std::vector<sql::Value> values;
  sql::append(values, ids);
  auto result =
      sql::run(std::string("select ") + kColumns + " from Question where parentID='0' and isDownLoad='1'" +
                   " and questionID in (" + sql::placeholders(ids.size()) + ")",
               values);
  if (!result.ok) {
    platform::log::info("Question count failed with result:{}", result.code);
    return list;
  }
  const std::string userID = currentUserID();
  std::unordered_map<std::string, std::shared_ptr<Question>> byID;
  for (const auto& row : result.rows) {
    auto q = questionFromRow(row);
    fill(*q, paperID, userID, true);
    byID.emplace(q->questionID, std::move(q));
  }
  for (const auto& id : ids) {
    if (auto found = byID.find(id); found != byID.end()) list.push_back(found->second);
  }
  return list;
}

std::shared_ptr<Question> Question::GetQuestionArrayFromSQLFromPaperIDQuestionID(
    const std::string& paperID, const std::string& questionID) {
  auto result = sql::run(std::string("select ") + kColumns +
                             " from Question where parentID='0' and isDownLoad='1' and questionID=? limit 1",
                         {questionID});
  if (!result.ok) {
    platform::log::info("Question count failed with result:{}", result.code);
    return nullptr;
  }
  if (result.rows.empty()) return nullptr;
  auto q = questionFromRow(result.rows[0]);
  fill(*q, paperID, currentUserID(), true);
  return q;
}

Question::QuestionList Question::GetSmallQuestionArrayFromSQLFromParentID(const std::string& parentID,
                                                                          const std::string& paperID) {
  QuestionList list;
  auto result = sql::run(
      std::string("select ") + kColumns + " from Question where parentID=? and isDownLoad='1' order by rowid",
      {parentID});
  if (!result.ok) {
    platform::log::info("count failed with result:{}", result.code);
    return list;
  }
  const std::string userID = currentUserID();
  for (const auto& row : result.rows) {
    auto q = questionFromRow(row);
    fill(*q, paperID, userID, false);
    list.push_back(std::move(q));
  }
  return list;
}

Question::QuestionList Question::GetErrorQuestionFromUserID(const std::string& userID,
                                                            const std::string& outLineID,
                                                            const std::string& subjectID,
                                                            const std::string& parentID) {
  QuestionList list;
  // The answer record's columns come first (0..6), the question's after them.
  auto result = sql::run(
      std::string(
          "select a.paperID, a.userResult, a.isDingCai, a.isCommit, a.questionID, a.isRight, a.userID, ") +
          "b.questionID, b.answer, b.questionBody, b.parentTopic, b.parentID, b.questionType, b.comment, "
          "b.templateID, b.ding, b.cai, b.subjectID, b.outLineID, b.pointIDs, b.resourcesIDs, b.isDownLoad, "
          "b.fileCode, b.imageUrlList, b.version "
          "from QuestionUserAttributes a join Question b on a.questionID=b.questionID "
          "where a.isRight='0' and a.userID=? and b.subjectID=? and b.outLineID=? and b.parentID=? "
          "order by a._id desc",
      {userID, subjectID, outLineID, parentID});
  for (const auto& row : result.rows) {
    auto answer = std::make_shared<QuestionUserAttributes>();
    answer->paperID = row[0];
    answer->userResult = row[1];
    answer->isDingCai = row[2];
    answer->isCommit = row[3];
    answer->questionID = row[4];
    answer->isRight = row[5];
    answer->userID = row[6];
    auto q = questionFromRow(row, 7);
    q->questionID = answer->questionID;
    answer->parentID = q->parentID;
    q->questionItemArray = QuestionItem::GetQuestionItemArrayToSQLFromQuestionToSQL(*q);
    q->questionResourcesArray =
        QuestionResources::GetQuestionResourcesFromSQLWithResourcesIDs(q->resourcesIDs);
    q->userAttributes = answer;
    q->smallQuestionArray = GetSmallQuestionArrayFromSQLFromParentID(q->questionID, answer->paperID);
    list.push_back(std::move(q));
  }
  return list;
}

std::vector<std::map<std::string, std::string>> Question::GetBigErrorQuestionIDandPaperIDFromUserID(
    const std::string& userID, const std::string& subjectID) {
  std::vector<std::map<std::string, std::string>> pairs;
  auto result = sql::run(
      "select distinct b.parentID, a.paperID from QuestionUserAttributes a join Question b "
      "on a.questionID=b.questionID where a.isRight='0' and a.userID=? and b.subjectID=? and b.parentID!='0' "
      "order by cast(b.parentID as integer), cast(a.paperID as integer)",
      {userID, subjectID});
  for (const auto& row : result.rows) pairs.push_back({{"paperIDKey", row[1]}, {"parentIDKey", row[0]}});
  return pairs;
}

std::vector<std::string> Question::pictureAddresses() const {
  std::vector<std::string> addresses;
  auto collect = [&](const Question& q) {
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

}  // namespace zorbe
