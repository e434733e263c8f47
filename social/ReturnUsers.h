#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zorbe {

// One user of a user list from the service (friends, search results).
class DataList {
 public:
  double schoolID = 0;
  double gradeID = 0;
  std::string gradeName, schoolName, sex, realName;
  double iDProperty = 0;
  std::string picture;

  // A reply object's user: absent and null keys read as absent (0 or empty); numbers sent as text
  // read as numbers; anything but an object gives an empty record.
  static DataList modelObjectWithDictionary(const nlohmann::ordered_json& dictionary);
  // The id as it is sent or handed on: its integer part in decimal ("1024" for 1024.0); "0" for a
  // value no 64-bit whole number holds.
  std::string idText() const;
  nlohmann::ordered_json dictionaryRepresentation() const;
};

// One page of a user list as the service sends it.
class ReturnUsers {
 public:
  std::optional<std::vector<DataList>> dataList;  // absent when the input was no object
  double pageSize = 0;
  nlohmann::ordered_json result;  // as sent; nobody reads it
  double count = 0;
  double pageIndex = 0;

  // "DataList" an array: one user per object element (others skipped); a single object: that one
  // user; anything else: an empty list. Input that is no object: every field empty, no list.
  static ReturnUsers modelObjectWithDictionary(const nlohmann::ordered_json& dictionary);
  // The users, empty when there is no list.
  const std::vector<DataList>& users() const;
  nlohmann::ordered_json dictionaryRepresentation() const;
};

}  // namespace zorbe
