#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "content/Paper.h"
#include "social/MessageNotice.h"

namespace zorbe {

// One tile of the mission grids: a paper (a stored one, or a weekly placeholder without paper id)
// or a notice.
using MissionRecord = std::variant<std::shared_ptr<Paper>, MessageNotice>;
using MissionRecords = std::vector<MissionRecord>;

// The record's time as the grids sort it: a paper's createTime, a notice's CreateTime.
inline const std::string& missionRecordTime(const MissionRecord& record) {
  if (const auto* paper = std::get_if<std::shared_ptr<Paper>>(&record)) return (*paper)->createTime;
  return std::get<MessageNotice>(record).CreateTime;
}

}  // namespace zorbe
