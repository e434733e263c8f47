/*
 * Sends log lines through one process-wide spdlog logger, built on first use, whose single sink
 * replaces registered secrets before it hands the line on. Behind it sit a console sink on
 * standard error and a capture sink that copies lines into the buffers of live CapturedLines
 * objects. The secret set and the capture buffers have a mutex each and are never destroyed. A
 * secret is hidden only in lines logged after it was registered.
 */
#include "platform/log/Log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/text/Text.h"

namespace zorbe::platform::log {

namespace {

// Longer secrets first, so that a secret containing another one is replaced whole.
struct LongerFirst {
  // The content tie-break keeps different secrets of equal length apart in the set. With "abcd"
  // and "abcdef" registered, "abcdef" is tried first and becomes "***", not "***ef".
  bool operator()(const std::string& a, const std::string& b) const {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  }
};

struct Secrets {
  std::mutex mutex;
  std::set<std::string, LongerFirst> values;
};

Secrets& secrets() {
  static auto* instance = new Secrets;  // never destroyed: lines may still be logged at exit
  return *instance;
}

struct Captures {
  std::mutex mutex;
  int nextId = 1;
  std::map<int, std::vector<std::string>> lines;
};

Captures& captures() {
  static auto* instance = new Captures;
  return *instance;
}

// Hands each line to every live CapturedLines.
class CaptureSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // The base class has a null mutex, so this lock alone guards the buffers against readers on
    // other threads.
    auto& c = captures();
    std::lock_guard lock(c.mutex);
    for (auto& [id, lines] : c.lines) lines.emplace_back(msg.payload.data(), msg.payload.size());
  }
  void flush_() override {}
};

// Applies the redaction rule to every line before any sink sees it.
class RedactingSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit RedactingSink(std::vector<spdlog::sink_ptr> sinks) : sinks_(std::move(sinks)) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::string clean = redact(std::string_view(msg.payload.data(), msg.payload.size()));
    // The copy's payload is only a view of `clean`, which must therefore outlive the calls below.
    spdlog::details::log_msg copy(msg);
    copy.payload = clean;
    for (auto& sink : sinks_) {
      // The logger checks the level of the outer sink only, so the inner sinks' own levels have to
      // be applied here.
      if (sink->should_log(copy.level)) sink->log(copy);
    }
  }
  void flush_() override {
    for (auto& sink : sinks_) sink->flush();
  }

 private:
  std::vector<spdlog::sink_ptr> sinks_;
};

spdlog::level::level_enum levelFromEnvironment() {
  const char* value = std::getenv("ZORBE_LOG_LEVEL");
  if (!value || !*value) return spdlog::level::info;
  std::string name(value);
  if (name == "0") return spdlog::level::debug;
  if (name == "1") return spdlog::level::info;
  if (name == "2") return spdlog::level::warn;
  if (name == "3") return spdlog::level::err;
  if (name == "error") return spdlog::level::err;
  if (name == "warning") return spdlog::level::warn;
  auto level = spdlog::level::from_str(name);  // "debug", "info", "warn", "err", "off", ...
  // from_str answers `off` for a name it does not know, so "verbose" gives info while a literal
  // "off" still silences the console.
  return level == spdlog::level::off && name != "off" ? spdlog::level::info : level;
}

spdlog::logger& logger() {
  static auto* instance = [] {
    auto console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    console->set_level(levelFromEnvironment());
    console->set_pattern("[%H:%M:%S.%e] [%l] %v");
    auto capture = std::make_shared<CaptureSink>();
    capture->set_level(spdlog::level::trace);  // tests read every line whatever the console shows
    auto redacting = std::make_shared<RedactingSink>(std::vector<spdlog::sink_ptr>{console, capture});
    auto made = std::make_shared<spdlog::logger>("zorbe", redacting);
    // Nothing is filtered at the logger, or the capture sink would miss the lower levels.
    made->set_level(spdlog::level::trace);
    spdlog::set_default_logger(made);  // plain spdlog calls pass the redaction rule too
    return new std::shared_ptr<spdlog::logger>(made);
  }();
  return **instance;
}

spdlog::level::level_enum toSpdlog(int level) {
  switch (level) {
    case 0:
      return spdlog::level::debug;
    case 1:
      return spdlog::level::info;
    case 2:
      return spdlog::level::warn;
    default:
      return spdlog::level::err;
  }
}

}  // namespace

void write(int level, std::string_view line) {
  logger().log(toSpdlog(level), spdlog::string_view_t(line.data(), line.size()));
}

void registerSecret(const std::string& secret) {
  // This also keeps out the empty string, which redact() would match at every position and never
  // finish replacing.
  if (secret.size() < 4) return;
  auto& s = secrets();
  std::lock_guard lock(s.mutex);
  s.values.insert(secret);
}

std::string redacted(std::string_view secret) {
  // Shown only when the secret is long enough that four characters do not give most of it away.
  constexpr std::size_t kShown = 4;
  constexpr std::size_t kShortest = 8;
  const std::u16string units = text::toUtf16(secret);
  if (units.size() < kShortest) return "***";
  // If the fourth unit is the first half of a surrogate pair, only three units are kept, so that
  // no character is cut in two.
  const bool splitsPair = units[kShown - 1] >= 0xD800 && units[kShown - 1] <= 0xDBFF;
  return text::toUtf8(std::u16string_view(units).substr(0, splitsPair ? kShown - 1 : kShown)) + "…";
}

std::string redact(std::string_view line) {
  std::string result(line);
  auto& s = secrets();
  // Nothing under this lock may log: the redacting sink calls redact() again and the mutex is not
  // recursive.
  std::lock_guard lock(s.mutex);
  for (const auto& secret : s.values) {
    // The search resumes after the inserted "***": for "abcd" in "x=abcd;abcd" the first hit is at
    // 2, the next search starts at 5 and finds 6.
    for (auto at = result.find(secret); at != std::string::npos; at = result.find(secret, at + 3)) {
      result.replace(at, secret.size(), "***");
    }
  }
  return result;
}

CapturedLines::CapturedLines() {
  logger();  // the capture sink exists before the first line is expected
  auto& c = captures();
  std::lock_guard lock(c.mutex);
  id_ = c.nextId++;
  // The empty entry is what makes the capture sink start filling this id.
  c.lines[id_];
}

CapturedLines::~CapturedLines() {
  auto& c = captures();
  std::lock_guard lock(c.mutex);
  c.lines.erase(id_);
}

std::vector<std::string> CapturedLines::lines() const {
  auto& c = captures();
  std::lock_guard lock(c.mutex);
  return c.lines[id_];
}

bool CapturedLines::contains(std::string_view text) const {
  auto all = lines();
  return std::any_of(all.begin(), all.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace zorbe::platform::log
