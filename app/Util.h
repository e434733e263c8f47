#pragma once

#include <optional>
#include <string>

#include "platform/image/Image.h"
#include "platform/time/Time.h"
#include "platform/ui/Color.h"

namespace zorbe {

// Class operations that many screens share.
class Util {
 public:
  // --- dates ---

  // The service's date text "/Date(<milliseconds since 1970>+0800)/" (or the bare digits) as a date;
  // the milliseconds are dropped and a text without digits gives 1 January 1970.
  static platform::time::Date ConvertServerTimeIntervalToNSDate(const std::string& text);
  // The day text ("yyyy-MM-dd") moved by whole calendar days, as day-start text
  // ("yyyy-MM-dd 00:00:00"); empty when `day` is not a day text.
  static std::string GetBeforeOrLaterDateStringWithTimeString(const std::string& day, int days);

  // The week of the recommended practice, from Saturday to the next Saturday, as day-start texts.
  struct RecommendTimes {
    std::string BeginTime;
    std::string EndTime;
  };
  // The window that holds the day text `day`; nullopt when it is not a day text.
  static std::optional<RecommendTimes> GetRecommendBeginTimeAndEndTimeWithDate(const std::string& day);

  // --- network ---

  // Whether the local Wi-Fi or the internet is reachable at this moment.
  static bool reachable();

  // --- pictures and colours ---

  // A picture of the base's size with the overlay drawn over its centre at 30 % of its size.
  static platform::Image addImage(const platform::Image& base, const platform::Image& overlay);
  // The tile colour of a subject id.
  static platform::Color GetSubjectColorWithSubjectID(const std::string& subjectID);
};

}  // namespace zorbe
