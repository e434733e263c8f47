/*
 * Reads ranking texts into rows and decides which replies are fit to keep. Reading is lenient and
 * checking is strict: rowsOf passes over items that are not objects, whereas isListOfRows refuses
 * the whole list because of one. The friends' versions do the same work on the array under
 * "DataList".
 */
#include "reports/Rank.h"

#include <algorithm>

#include "app/ServiceRequest.h"
#include "platform/text/Text.h"

namespace zorbe {

namespace {

std::string textOf(const nlohmann::ordered_json& item, const char* key) {
  const auto found = item.find(key);
  if (found == item.end() || found->is_null()) return {};
  return platform::text::valueText(*found);
}

// A list of one object and the number 5 gives one row here, yet isListOfRows turns it down.
std::vector<Rank> rowsOf(const nlohmann::ordered_json& list) {
  std::vector<Rank> rows;
  if (!list.is_array()) return rows;
  for (const auto& item : list) {
    if (item.is_object()) rows.push_back(Rank::rankWithDict(item));
  }
  return rows;
}

// A list the rows come from: an array of objects only (a list holding anything else is no list).
bool isListOfRows(const nlohmann::ordered_json& list) {
  if (!list.is_array()) return false;
  // An empty list passes, so a ranking without rows is still a valid reply.
  return std::all_of(list.begin(), list.end(), [](const auto& item) { return item.is_object(); });
}

}  // namespace

// The rank stays 0 here, as the position is not part of the item.
Rank Rank::rankWithDict(const nlohmann::ordered_json& item) {
  Rank row;
  if (!item.is_object()) return row;
  row.userName = textOf(item, "RealName");
  row.area = textOf(item, "LocationName");
  row.totalCount = textOf(item, "QuestionCount");
  row.UserID = textOf(item, "UserID");
  return row;
}

std::vector<Rank> Rank::listOf(const std::optional<std::string>& text) {
  if (!text) return {};
  return rowsOf(ServiceRequest::parseReply(*text));
}

std::vector<Rank> Rank::friendListOf(const std::optional<std::string>& text) {
  if (!text) return {};
  const auto json = ServiceRequest::parseReply(*text);
  // The key has to be checked first, because reading a missing key of a const JSON object with []
  // is undefined.
  if (!json.is_object() || !json.contains("DataList")) return {};
  return rowsOf(json["DataList"]);
}

bool Rank::isRankingReply(const std::string& reply) {
  return !ServiceRequest::replyContainsError(reply) && isListOfRows(ServiceRequest::parseReply(reply));
}

bool Rank::isFriendReply(const std::string& reply) {
  if (ServiceRequest::replyContainsError(reply)) return false;
  const auto json = ServiceRequest::parseReply(reply);
  return json.is_object() && json.contains("DataList") && isListOfRows(json["DataList"]);
}

}  // namespace zorbe
