/*
 * Stores question objects as JSON text, with the columns needed to find them pulled out beside it.
 * add, loadBank and addGenerated all pass through storeQuestion, which writes the question, its
 * knowledge points and its sub-questions, and leaves the transaction to its caller. Reading goes
 * the other way: ofSubject finds ids, and objects turns ids back into parsed JSON. A parent_id of
 * 0 marks a top-level question throughout. idsOf stands apart from the store and turns request
 * values into id lists.
 */
#include "standin/StandinQuestions.h"

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"
#include "platform/text/BoundedJson.h"
#include "platform/text/Text.h"

namespace zorbe::standin {

using nlohmann::ordered_json;

namespace {

// generated steps through this list by index, so changing the order or length changes which
// pictures a generated question shows.
constexpr const char* kPictureFiles[] = {"number-line.png", "triangle.png", "balance.png", "clock.png",
                                         "map-route.png"};

// A whole number of a question object, given as a number or as decimal text.
std::optional<long long> idOf(const ordered_json& value) {
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    // Text must consist of digits alone: "12" gives 12, while "-12", "1.5", " 12" and the empty
    // string give nothing.
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos)
      return platform::text::integerValue(text);
  }
  return std::nullopt;
}

// Gives null for a missing key or a value that is not an object, so lookups can be chained without
// checks. The const operator[] of nlohmann::json must not be used on an absent key, hence the
// contains test before it.
ordered_json member(const ordered_json& object, const char* key) {
  return object.is_object() && object.contains(key) ? object[key] : ordered_json();
}

// The kind code of a question: a sub-question of a mixed kind carries its own, the others their
// type's child code; a top-level question its type's code.
std::string templateOf(const ordered_json& question, bool sub) {
  const ordered_json type = member(question, "QuestionType");
  if (!sub) return platform::text::valueText(member(type, "TemplateID"));
  // For a sub-question with IsMix 1 the code is read from the question itself; with another value,
  // or none, it comes from ChildTemplateID of its type.
  if (platform::text::integerValue(platform::text::valueText(member(type, "IsMix"))) == 1)
    return platform::text::valueText(member(question, "TemplateID"));
  return platform::text::valueText(member(type, "ChildTemplateID"));
}

// Must run inside a transaction of the caller, because it writes several rows and reports a
// failure only at the end. Once ok is false the && chain skips the remaining writes.
bool storeQuestion(StandinStore& store, const ordered_json& question, long long parentID) {
  const auto id = idOf(member(question, "QuestionID"));
  if (!id) return false;
  const std::string questionID = std::to_string(*id);
  bool ok = store.execute(
      "INSERT OR REPLACE INTO questions (question_id, parent_id, subject_id, template_id, object)"
      " VALUES (?, ?, ?, ?, ?)",
      {questionID, std::to_string(parentID), platform::text::valueText(member(question, "SubjectID")),
       templateOf(question, parentID != 0), question.dump()});
  // INSERT OR REPLACE renews the questions row alone, so the points of an earlier object with this
  // id have to be removed here.
  ok = ok && store.execute("DELETE FROM question_points WHERE question_id = ?", {questionID});
  const ordered_json materials = member(question, "Materials");
  if (materials.is_array()) {
    for (const auto& entry : materials) {
      const auto point = idOf(member(member(entry, "Point"), "id"));
      if (!point) continue;
      // A point listed twice in Materials is kept once through OR IGNORE. The integer division
      // cuts the last digit to get the outline.
      ok = ok &&
           store.execute(
               "INSERT OR IGNORE INTO question_points (question_id, point_id, outline_id) VALUES (?, ?, ?)",
               {questionID, std::to_string(*point), std::to_string(*point / 10)});
    }
  }
  const ordered_json parts = member(question, "LstQuestion");
  // Sub-questions are followed one level deep: a part is stored with its parent's id, which is not
  // 0, so its own LstQuestion is not entered. A part without a usable id makes the whole question
  // fail.
  if (parentID == 0 && parts.is_array()) {
    for (const auto& part : parts) ok = ok && storeQuestion(store, part, *id);
  }
  return ok;
}

}  // namespace

// Sub-questions share the table and the id space with top-level ones, so a part with the id of
// another question would replace it. The index on subject and parent serves the search in
// ofSubject.
const char* StandinQuestions::schema() {
  return "CREATE TABLE IF NOT EXISTS questions ("
         " question_id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL DEFAULT 0, subject_id INTEGER,"
         " template_id INTEGER, object TEXT NOT NULL);"
         "CREATE INDEX IF NOT EXISTS questions_subject ON questions(subject_id, parent_id);"
         "CREATE TABLE IF NOT EXISTS question_points ("
         " question_id INTEGER NOT NULL, point_id INTEGER NOT NULL, outline_id INTEGER NOT NULL,"
         " PRIMARY KEY (question_id, point_id));";
}

bool StandinQuestions::add(StandinStore& store, const ordered_json& question) {
  if (!question.is_object()) return false;
  return store.transaction([&] { return storeQuestion(store, question, 0); });
}

// An empty path falls back to the source directory compiled in through ZORBE_SOURCE_DIR.
// StandinPupils::loadBank uses the same rule, so both lists come from one folder.
std::filesystem::path StandinQuestions::bankFolder(const std::filesystem::path& bank) {
  if (!bank.empty()) return bank;
  return std::filesystem::path(ZORBE_SOURCE_DIR) / "standin" / "bank";
}

std::size_t StandinQuestions::loadBank(StandinStore& store, const std::filesystem::path& bank) {
  const auto file = bankFolder(bank) / "questions.json";
  const auto text = platform::readFile(file);
  const ordered_json list = text ? platform::BoundedJson::parse(*text).value : ordered_json();
  if (!list.is_array()) {
    platform::log::error("stand-in bank: no question list in {}", file.string());
    return 0;
  }
  std::size_t stored = 0;
  // Returns true whatever happens to single questions, so one bad entry doesn't undo the others.
  // The result counts top-level questions, not their parts.
  store.transaction([&] {
    for (const auto& question : list) stored += storeQuestion(store, question, 0) ? 1 : 0;
    return true;
  });
  return stored;
}

// The object depends on the rule and index alone, so the same input gives the same question again
// and storing it twice replaces it.
ordered_json StandinQuestions::generated(const Generated& rule, std::size_t index) {
  const long long id = rule.firstID + static_cast<long long>(index);
  const std::string idText = std::to_string(id);
  std::string body = "<p>第 " + std::to_string(index + 1) + " 题：请根据图示选择正确的答案。</p>";
  ordered_json pictureList = ordered_json::array();
  for (std::size_t i = 0; i < rule.pictures; ++i) {
    // The start moves on by one with each question and wraps round: index 3 with three pictures
    // takes clock.png, map-route.png and number-line.png.
    std::string file = kPictureFiles[(index + i) % std::size(kPictureFiles)];
    // The question id and picture number make the name distinct; the first picture of question
    // 1000001 becomes "g1000001-0-number-line.png".
    if (rule.distinctPictures) file = "g" + idText + "-" + std::to_string(i) + "-" + file;
    body += "<img src=\"" + std::string(kPictureBase) + file + "\" WIDTH=\"320\" HEIGHT=\"80\"/>";
  }
  ordered_json items = ordered_json::array();
  if (rule.templateID != 3) {
    // The third option of question 1000001 is "C" with id 10000012. Item ids stay apart from the
    // next question's for up to ten options, and letters start again at "A" after 26.
    for (std::size_t i = 0; i < rule.options; ++i) {
      const std::string letter(1, static_cast<char>('A' + i % 26));
      items.push_back({{"id", id * 10 + static_cast<long long>(i)},
                       {"questionID", id},
                       {"itemValue", letter},
                       {"itemContent", "<p>选项 " + letter + "</p>"}});
    }
  }
  static const char* kNames[] = {"", "单选题", "多选题", "判断题", "填空题", "解答题", "材料题"};
  // The range test guards the array access. Entry 0 is a filler that lets the code serve directly
  // as the index.
  const char* name = rule.templateID >= 1 && rule.templateID <= 6 ? kNames[rule.templateID] : "其他";
  // The nesting under Materials must match what storeQuestion reads, Point and then id, or the
  // question would be stored without its knowledge point. The explicit array calls keep the
  // library from reading a braced list as an object.
  return {{"QuestionID", id},
          {"Answer", rule.templateID == 3 ? "Y" : "A"},
          {"QuestionBody", body},
          {"Comment", "<p>第 " + std::to_string(index + 1) + " 题的解析。</p>"},
          {"ParentID", 0},
          {"QuestionType", {{"name", name}, {"TemplateID", rule.templateID}}},
          {"LstQuestion", nullptr},
          {"QuestionItem", items.empty() ? ordered_json() : items},
          {"Materials",
           ordered_json::array({{{"Point", {{"id", rule.pointID}}}, {"Materials", ordered_json::array()}}})},
          {"FileCode", "G" + idText},
          {"GoodCount", 0},
          {"BadCount", 0},
          {"SubjectID", rule.subjectID}};
}

std::vector<long long> StandinQuestions::addGenerated(StandinStore& store, const Generated& rule) {
  std::vector<long long> ids;
  const bool stored = store.transaction([&] {
    for (std::size_t i = 0; i < rule.count; ++i) {
      if (!storeQuestion(store, generated(rule, i), 0)) return false;
      ids.push_back(rule.firstID + static_cast<long long>(i));
    }
    return true;
  });
  // Ids are collected while the transaction runs, so those gathered before a failure must be
  // dropped. A count of 0 gives an empty list too.
  if (!stored) ids.clear();
  return ids;
}

std::vector<ordered_json> StandinQuestions::objects(StandinStore& store, const std::vector<long long>& ids) {
  // The key json_each reports for an array is the position, which restores the order asked. An id
  // asked twice comes back twice: 7, 3, 7 gives three objects if both are stored.
  ordered_json list = ordered_json::array();
  for (long long id : ids) list.push_back(id);
  // One statement for the whole list, in the order asked.
  auto rows = store.query(
      "SELECT q.object FROM json_each(?) AS wanted JOIN questions q ON q.question_id = wanted.value"
      " ORDER BY wanted.key",
      {list.dump()});
  std::vector<ordered_json> objects;
  objects.reserve(rows.size());
  for (const auto& row : rows) {
    const auto& text = row.at("object");
    if (text) objects.push_back(platform::BoundedJson::parse(*text).value);
  }
  return objects;
}

// Order and duplicates are kept. Array elements may be comma lists themselves, so ["1,2", 3] gives
// 1, 2, 3.
std::vector<long long> StandinQuestions::idsOf(const ordered_json& value) {
  std::vector<long long> ids;
  auto take = [&](const ordered_json& item) {
    if (item.is_string()) {
      for (const auto& part : platform::text::split(item.get<std::string>(), ",")) {
        // The trimmed part is wrapped as a JSON string so that idOf applies its digit test; "1,
        // x,3" gives 1 and 3.
        if (auto id = idOf(ordered_json(platform::text::trim(part)))) ids.push_back(*id);
      }
    } else if (auto id = idOf(item)) {
      ids.push_back(*id);
    }
  };
  if (value.is_array()) {
    for (const auto& item : value) take(item);
  } else {
    take(value);
  }
  return ids;
}

std::vector<long long> StandinQuestions::ofSubject(StandinStore& store, const std::string& subjectID,
                                                   std::size_t limit) {
  // subject_id is an INTEGER column, so the text "202" is compared as the number 202. The
  // parent_id test keeps sub-questions out of papers.
  auto rows = store.query(
      "SELECT question_id FROM questions WHERE subject_id = ? AND parent_id = 0 ORDER BY question_id LIMIT ?",
      {subjectID, std::to_string(limit)});
  std::vector<long long> ids;
  for (const auto& row : rows)
    ids.push_back(platform::text::integerValue(row.at("question_id").value_or("")));
  return ids;
}

}  // namespace zorbe::standin
