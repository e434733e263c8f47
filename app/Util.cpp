/*
 * Implements stateless helpers for dates, reachability, picture overlays and subject colours. The
 * day helpers share one path: the text is checked and turned into noon of that day, moved by
 * calendar days, then written back as text with a midnight time. Text that is no valid day ends in
 * an empty result instead of an error.
 */
#include "app/Util.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/DateHelpers.h"
#include "platform/net/Reachability.h"
#include "platform/text/Text.h"

namespace zorbe {

namespace {

constexpr const char* kDayPattern = "yyyy-MM-dd";

// The day text at noon: a moment that exists on every day in every zone (midnight does not where a
// daylight-saving change happens at 00:00), so the calendar arithmetic below never meets a gap.
std::optional<platform::time::Date> middayOf(const std::string& day) {
  // Checked in UTC, where every day has its midnight.
  if (!platform::time::parse(day, kDayPattern, "UTC")) return std::nullopt;
  return platform::time::parse(day + " 12:00:00", "yyyy-MM-dd HH:mm:ss");
}

}  // namespace

platform::time::Date Util::ConvertServerTimeIntervalToNSDate(const std::string& text) {
  std::string rest = text;
  // "/Date(1400000000000+0800)/" is cut to "1400000000000", which gives 1400000000 seconds. The
  // offset is dropped, not added, because the count already runs from 1970 in UTC. Bare digits
  // pass both cuts unchanged.
  if (const auto open = rest.find('('); open != std::string::npos) rest.erase(0, open + 1);
  if (const auto plus = rest.find('+'); plus != std::string::npos) rest.erase(plus);
  const long long wholeSeconds = platform::text::integerValue(rest) / 1000;  // truncated toward zero

  // A number beyond the clock's range gives its last representable moment rather than overflowing.
  using std::chrono::seconds;
  constexpr long long kLimit =
      std::chrono::duration_cast<seconds>(platform::time::Date::duration::max()).count();
  return platform::time::Date{seconds(std::clamp(wholeSeconds, -kLimit, kLimit))};
}

std::string Util::GetBeforeOrLaterDateStringWithTimeString(const std::string& day, int days) {
  const auto midday = middayOf(day);
  if (!midday) return {};
  // The midnight part is joined on as text, so the noon used for counting never shows:
  // "2015-03-01" with -1 gives "2015-02-28 00:00:00".
  return platform::time::format(dateByAddingDays(*midday, days), kDayPattern) + " 00:00:00";
}

std::optional<Util::RecommendTimes> Util::GetRecommendBeginTimeAndEndTimeWithDate(const std::string& day) {
  const auto midday = middayOf(day);
  if (!midday) return std::nullopt;
  const int w = weekday(*midday);
  // Day 7 is Saturday, which opens its own window; the general rule below would give the week that
  // ends on it. For Wednesday 2015-03-04 the weekday is 4, so the window runs from 02-28 to 03-07.
  if (w == 7) return RecommendTimes{day + " 00:00:00", GetBeforeOrLaterDateStringWithTimeString(day, 7)};
  return RecommendTimes{GetBeforeOrLaterDateStringWithTimeString(day, -w),
                        GetBeforeOrLaterDateStringWithTimeString(day, 7 - w)};
}

bool Util::reachable() {
  using platform::Reachability;
  // Either route is enough, and the internet is asked about only when the local Wi-Fi is not
  // reachable.
  return Reachability::localWiFiStatus() != Reachability::Status::NotReachable ||
         Reachability::internetStatus() != Reachability::Status::NotReachable;
}

platform::Image Util::addImage(const platform::Image& base, const platform::Image& overlay) {
  const platform::Size size = base.size();
  // Sizes are rounded up so that a fractional base still fits on the canvas.
  platform::Image out(static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)), 1);
  out.draw(base, platform::Rect(0, 0, size.width, size.height));
  const platform::Size over = overlay.size();
  // The 30 % is taken from the overlay's own size, not the base's: a 100 by 100 overlay on a 200
  // by 100 base becomes 30 by 30 at (85, 35).
  const double w = 0.3 * over.width, h = 0.3 * over.height;
  out.draw(overlay, platform::Rect(size.width / 2 - w / 2, size.height / 2 - h / 2, w, h));
  return out;
}

platform::Color Util::GetSubjectColorWithSubjectID(const std::string& subjectID) {
  struct TileColour {
    std::vector<int> subjectIDs;
    double red, green, blue;
  };
  static const std::vector<TileColour> table = {
      {{101, 201, 301}, 204, 156, 122}, {{102, 105, 202, 302}, 122, 173, 204},
      {{103, 203, 303}, 147, 204, 122}, {{104, 210}, 87, 151, 230},
      {{204, 304}, 204, 197, 122},      {{205, 305}, 122, 204, 178},
      {{206, 306}, 204, 177, 122},      {{207, 307}, 122, 166, 204},
      {{208, 308}, 245, 147, 147},      {{209, 309}, 122, 204, 201},
      {{310}, 204, 122, 204},           {{311}, 122, 147, 204},
      {{401}, 126, 155, 154},           {{402}, 174, 163, 156},
  };
  const int id = platform::text::intValue(subjectID);
  // Each id stands in one row, so the row order does not matter; "203" finds the third row. An id
  // in no row gets the colour after the loop.
  for (const auto& tile : table) {
    if (std::find(tile.subjectIDs.begin(), tile.subjectIDs.end(), id) != tile.subjectIDs.end()) {
      return platform::Color::rgb255(tile.red, tile.green, tile.blue);
    }
  }
  return platform::Color::rgb255(155, 171, 144);
}

}  // namespace zorbe
