#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zorbe::test {

// The ids (or any text field) of a list of records, in the list's order.
template <class Record>
std::vector<std::string> idsOf(const std::vector<std::shared_ptr<Record>>& records,
                               std::string Record::*field) {
  std::vector<std::string> ids;
  for (const auto& record : records) ids.push_back((*record).*field);
  return ids;
}

}  // namespace zorbe::test
