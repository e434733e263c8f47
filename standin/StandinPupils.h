#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "standin/StandinStore.h"

namespace zorbe::standin {

// The pupils of the question-count rankings: the bank's demo pupils (pupils.json: names, regions
// and the questions they did on each of the last six months' days, counted back from the service's
// today) and the answers the service receives, each dated on its day. Days are Asia/Shanghai's.
class StandinPupils {
 public:
  static const char* schema();

  struct Pupil {
    std::string userID;
    std::string name;
    std::string province, city;
    std::vector<long long> daily;  // questions done 1, 2, 3 ... days before today
  };
  // Adds (or replaces) a pupil of the population.
  static bool add(StandinStore& store, const Pupil& pupil);
  // The bank's pupils (pupils.json); how many were stored.
  static std::size_t loadBank(StandinStore& store, const std::filesystem::path& bank);
  // One answer received from `userID` at `now`.
  static bool countAnswer(StandinStore& store, const std::string& userID, platform::TimePoint now);
  // The same, with the question and whether it was right (the percentile ranks read them).
  static bool countAnswer(StandinStore& store, const std::string& userID, platform::TimePoint now,
                          const std::string& questionID, bool right);

  // The question counts of one pupil on the day of `now`.
  struct Counts {
    long long beforeToday = 0;
    long long today = 0;
    long long total() const { return beforeToday + today; }
  };
  static Counts countsOf(StandinStore& store, const std::string& userID, platform::TimePoint now);
  // Every pupil with a count, and the counts.
  static std::vector<std::pair<std::string, Counts>> everyone(StandinStore& store, platform::TimePoint now);
  // The service's day of a moment, "yyyy-MM-dd" in Asia/Shanghai.
  static std::string dayOf(platform::TimePoint time);
};

}  // namespace zorbe::standin
