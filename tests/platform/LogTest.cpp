/*
 * Checks that registered secrets are masked in logged lines, that redacted shortens a secret for
 * display, and that CapturedLines collects just what is logged during its lifetime.
 */
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "platform/log/Log.h"

namespace zorbe::platform::log {
namespace {

TEST(LogTest, RegisteredSecretsNeverReachALine) {
  registerSecret("device-token-0042");
  // It contains the first secret, so masking the shorter one first would leave "***-long".
  registerSecret("device-token-0042-long");  // the longer one is replaced whole
  registerSecret("abc");                     // too short to register
  CapturedLines captured;
  info("bound {} and {}", "device-token-0042-long", "device-token-0042");
  warn("abc stays");
  // Bypasses the module's own functions, so the masking has to apply to plain spdlog calls too.
  spdlog::error("plain spdlog call with device-token-0042");
  const auto lines = captured.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "bound *** and ***");
  EXPECT_EQ(lines[1], "abc stays");
  EXPECT_EQ(lines[2], "plain spdlog call with ***");
  EXPECT_EQ(redact("x device-token-0042device-token-0042 y"), "x ****** y");
}

TEST(LogTest, RedactedShowsOnlyTheStartOfALongSecret) {
  // Lengths count UTF-16 units: eight Chinese characters show four. Each emoji takes two, so a
  // limit of four would cut the second in half, and the text stops after three.
  const std::vector<std::pair<std::string, std::string>> table = {
      {"abcdefghij", "abcd…"},           {"abcdefg", "***"}, {"", "***"},
      {"密码密码密码密码", "密码密码…"}, {"a😀😀😀😀", "a😀…"},  // a cut never splits a surrogate pair
  };
  for (const auto& [secret, expected] : table) EXPECT_EQ(redacted(secret), expected) << secret;
}

TEST(LogTest, CapturesSeeOnlyTheLinesOfTheirLifetime) {
  info("before any capture");
  CapturedLines outer;
  debug("debug line {}", 1);
  {
    CapturedLines inner;
    error("both see this");
    EXPECT_EQ(inner.lines(), std::vector<std::string>{"both see this"});
  }
  info("outer only");
  EXPECT_EQ(outer.lines(), (std::vector<std::string>{"debug line 1", "both see this", "outer only"}));
  EXPECT_TRUE(outer.contains("see th"));
  EXPECT_FALSE(outer.contains("before any capture"));
}

}  // namespace
}  // namespace zorbe::platform::log
