#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/time/Time.h"

namespace zorbe {

// The data of the percentile half of the report screens: the six-month subject ranks and the outline
// ranks, fetched from the service and cached per user ("report/subjectPr/<userID>.txt",
// "report/pointsPr/<userID>.txt"), and the outline ranks of one month, not cached. Every operation
// blocks: callers run them in background work.
class ReportRequestData {
 public:
  // The six-month window of a moment in the device's calendar: the month five months before and the
  // month after, as "yyyyMM".
  struct Window {
    std::string begin, end;
  };
  static Window windowAt(platform::time::Date now);

  // The cached fetches: the reply text of any reply that arrives (none after a transport failure),
  // stored as the user's cache file only when it is a JSON array; none also when that write fails.
  static std::optional<std::string> getReportSubjectPrFromServer();
  static std::optional<std::string> getPointsPrFromServer();
  // The cache files' text; none when missing.
  static std::optional<std::string> getReportSubjectPrFromLocalPath();
  static std::optional<std::string> getPointsPrFromLocal();
  // One month's outline ranks of a subject; none after a transport failure.
  static std::optional<std::string> getPointsPrFromServerWithBeginTime(const std::string& begin,
                                                                       const std::string& end,
                                                                       const std::string& subjectID);

  // --- the report tab's ranking and trend files ---
  // The file of the signed-in user in `folder` ("rankList", ...), "Line" before the id for the
  // trend; empty when no user with a usable id is signed in. The folder is created.
  static std::filesystem::path reportFile(const std::string& folder, const std::string& prefix = {});
  // The signed-in user's id, or empty.
  static std::string currentUserID();
  // Whether a text is a non-empty JSON array without "error" (a usable subject-rank text).
  static bool isUsableRanks(const std::optional<std::string>& text);
};

}  // namespace zorbe
