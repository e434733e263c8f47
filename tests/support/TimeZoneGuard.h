#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/time/Time.h"

namespace zorbe::test {

// Puts the process in a time zone for its span and back into the system's zone when it goes, even
// when an assertion ends the test early.
class TimeZoneGuard {
 public:
  explicit TimeZoneGuard(const std::string& zone = "Asia/Shanghai") { use(zone); }
  ~TimeZoneGuard() { platform::time::setCurrentTimeZone(""); }
  TimeZoneGuard(const TimeZoneGuard&) = delete;
  TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

  void use(const std::string& zone) {
    platform::time::setCurrentTimeZone(zone);
    EXPECT_EQ(platform::time::currentTimeZone(), zone);
  }
};

}  // namespace zorbe::test
