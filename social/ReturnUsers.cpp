/*
 * Turns a user-list reply into typed records and back into JSON. ReturnUsers reads the page's
 * figures and hands each list entry to DataList; both read their keys through the small helpers
 * below, so a missing or null key becomes a default instead of an exception. Writing back uses the
 * same key names, in the order given here.
 */
#include "social/ReturnUsers.h"

#include <cmath>

#include "platform/text/Text.h"

namespace zorbe {

namespace {

using nlohmann::ordered_json;

// The returned pointer points into `object`, so it is valid only while that object lives
// unchanged. Null means absent or JSON null, which callers need not tell apart.
const ordered_json* member(const ordered_json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// The platform's number-from-value conversion: numbers as they are, texts by their leading number,
// booleans as 1 or 0, anything else 0.
double number(const ordered_json& object, const char* key) {
  const ordered_json* value = member(object, key);
  if (!value) return 0;
  if (value->is_number()) return value->get<double>();
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_string()) return platform::text::doubleValue(value->get<std::string>());
  return 0;
}

std::string textOf(const ordered_json& object, const char* key) {
  const ordered_json* value = member(object, key);
  if (!value) return {};
  if (value->is_string()) return value->get<std::string>();
  return platform::text::valueText(*value);
}

}  // namespace

DataList DataList::modelObjectWithDictionary(const ordered_json& dictionary) {
  DataList user;
  if (!dictionary.is_object()) return user;
  user.schoolID = number(dictionary, "SchoolID");
  user.gradeID = number(dictionary, "GradeID");
  user.gradeName = textOf(dictionary, "GradeName");
  user.schoolName = textOf(dictionary, "SchoolName");
  user.sex = textOf(dictionary, "Sex");
  user.realName = textOf(dictionary, "RealName");
  user.iDProperty = number(dictionary, "ID");
  user.picture = textOf(dictionary, "Picture");
  return user;
}

std::string DataList::idText() const {
  // Truncation goes toward zero: 1024.9 gives "1024" and -0.5 gives "0". The range test has to
  // come before the cast, because casting an out-of-range double is undefined. Its upper bound is
  // exclusive, as 2^63 is one more than the largest 64-bit value, while -2^63 still fits.
  const double whole = std::trunc(iDProperty);
  // A value no whole number of 64 bits can hold names no user.
  if (!std::isfinite(whole) || whole < -0x1p63 || whole >= 0x1p63) return "0";
  return std::to_string(static_cast<long long>(whole));
}

ordered_json DataList::dictionaryRepresentation() const {
  return {{"SchoolID", schoolID},     {"GradeID", gradeID}, {"GradeName", gradeName},
          {"SchoolName", schoolName}, {"Sex", sex},         {"RealName", realName},
          {"ID", iDProperty},         {"Picture", picture}};
}

ReturnUsers ReturnUsers::modelObjectWithDictionary(const ordered_json& dictionary) {
  ReturnUsers page;
  if (!dictionary.is_object()) return page;
  // The list is created before "DataList" is looked at, so an object without a usable list gives
  // an empty list, distinct from the absent list of input that is no object.
  page.dataList.emplace();
  if (const ordered_json* list = member(dictionary, "DataList")) {
    if (list->is_array()) {
      for (const auto& element : *list)
        if (element.is_object()) page.dataList->push_back(DataList::modelObjectWithDictionary(element));
    } else if (list->is_object()) {
      page.dataList->push_back(DataList::modelObjectWithDictionary(*list));
    }
  }
  page.pageSize = number(dictionary, "PageSize");
  // Copied with its JSON type unchanged; it stays null when the key is missing.
  if (const ordered_json* result = member(dictionary, "Result")) page.result = *result;
  page.count = number(dictionary, "Count");
  page.pageIndex = number(dictionary, "PageIndex");
  return page;
}

const std::vector<DataList>& ReturnUsers::users() const {
  // The static vector lets the method return a reference even when there is no list. Otherwise the
  // reference is into this page and ends with it.
  static const std::vector<DataList> none;
  return dataList ? *dataList : none;
}

// An absent list is written as an empty array, so reading the result back gives an empty list
// rather than none.
ordered_json ReturnUsers::dictionaryRepresentation() const {
  ordered_json list = ordered_json::array();
  for (const auto& user : users()) list.push_back(user.dictionaryRepresentation());
  return {{"DataList", list},
          {"PageSize", pageSize},
          {"Result", result},
          {"Count", count},
          {"PageIndex", pageIndex}};
}

}  // namespace zorbe
