#pragma once

#include <spdlog/fmt/fmt.h>

#include <string>
#include <string_view>
#include <vector>

namespace zorbe::platform::log {

// Plain log lines through spdlog. Every line passes the redaction rule first: each text registered
// as a secret (tokens, passwords, device tokens) is replaced by "***" wherever it appears; lines
// written with spdlog directly pass it too. The program's lines go to standard error from the level
// named by the environment variable ZORBE_LOG_LEVEL (debug, info, warn, error or off; default info).
void write(int level, std::string_view line);  // level: 0 debug, 1 info, 2 warn, 3 error

template <typename... Args>
void info(fmt::format_string<Args...> format, Args&&... args) {
  write(1, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void warn(fmt::format_string<Args...> format, Args&&... args) {
  write(2, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void error(fmt::format_string<Args...> format, Args&&... args) {
  write(3, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void debug(fmt::format_string<Args...> format, Args&&... args) {
  write(0, fmt::format(format, std::forward<Args>(args)...));
}

// Registers a secret value (ignored when shorter than 4 bytes); thread-safe.
void registerSecret(const std::string& secret);
// A short, safe form of a secret for a log line: its first 4 characters and "…" ("***" if short).
std::string redacted(std::string_view secret);
// The line with every registered secret replaced.
std::string redact(std::string_view line);

// A sink that keeps the lines written while it is alive, at every level (tests). Several may be
// alive at once; each sees the lines written during its own lifetime.
class CapturedLines {
 public:
  CapturedLines();
  ~CapturedLines();
  std::vector<std::string> lines() const;
  bool contains(std::string_view text) const;

 private:
  int id_;
};

}  // namespace zorbe::platform::log
