#include "platform/store/UserDefaults.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <system_error>

#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"

namespace zorbe::platform {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Text-to-number readings of the phone platform: leading white space, optional sign, digits.
std::string_view skipSpace(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r'))) s.remove_prefix(1);
  return s;
}

long long leadingInteger(std::string_view s) {
  s = skipSpace(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  unsigned long long value = 0;
  const unsigned long long limit =
      negative ? static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1
               : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  for (char c : s) {
    if (c < '0' || c > '9') break;
    value = value > (limit - static_cast<unsigned>(c - '0')) / 10 ? limit : value * 10 + (c - '0');
  }
  if (negative)
    return value == limit ? std::numeric_limits<long long>::min() : -static_cast<long long>(value);
  return static_cast<long long>(value);
}

double leadingDouble(std::string_view s) {
  s = skipSpace(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  auto result = std::from_chars(s.data(), s.data() + s.size(), value);
  return result.ec == std::errc() || result.ec == std::errc::result_out_of_range ? value : 0.0;
}

bool leadingBool(std::string_view s) {
  s = skipSpace(s);
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  while (!s.empty() && s.front() == '0') s.remove_prefix(1);
  if (s.empty()) return false;
  const char c = s.front();
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string numberText(const Json& value) {
  if (value.is_number_float()) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
    return std::string(buffer, result.ptr);
  }
  return value.dump();
}

long long toInteger(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2233720368547758e18) return std::numeric_limits<long long>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<long long>::min();
  return static_cast<long long>(value);
}

Json loadDomain(const fs::path& file) {
  std::error_code error;
  if (!fs::exists(file, error)) return Json::object();
  auto bytes = readFile(file);
  if (!bytes) {
    log::error("User defaults: cannot read {}; starting empty", file.string());
    return Json::object();
  }
  Json domain = Json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
  if (domain.is_object()) {
    for (auto it = domain.begin(); it != domain.end();) it = it->is_null() ? domain.erase(it) : std::next(it);
    return domain;
  }
  // Kept aside, so that the next synchronize does not overwrite what may still be recovered.
  fs::path aside = file;
  aside += ".corrupt";
  fs::rename(file, aside, error);
  log::error("User defaults: {} is not a valid domain file; starting empty (kept as {})", file.string(),
             aside.string());
  return Json::object();
}

std::mutex& standardMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unique_ptr<UserDefaults>& standardSlot() {
  static std::unique_ptr<UserDefaults> slot;
  return slot;
}

}  // namespace

struct UserDefaults::State {
  fs::path file;
  mutable std::mutex mutex;  // guards values
  std::mutex writing;        // orders whole writes of the file
  Json values;
};

UserDefaults& UserDefaults::standard() {
  auto& slot = standardSlot();
  std::lock_guard lock(standardMutex());
  if (!slot)
    slot = std::make_unique<UserDefaults>(Sandbox::preferences() /
                                          (std::string(Sandbox::kBundleIdentifier) + ".json"));
  return *slot;
}

void UserDefaults::resetStandard() {
  std::lock_guard lock(standardMutex());
  standardSlot().reset();
}

UserDefaults::UserDefaults(fs::path file) : state_(std::make_unique<State>()) {
  state_->values = loadDomain(file);
  state_->file = std::move(file);
}

UserDefaults::~UserDefaults() = default;

bool UserDefaults::hasKey(const std::string& key) const {
  std::lock_guard lock(state_->mutex);
  return state_->values.contains(key);
}

Json UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->values.find(key);
  return it == state_->values.end() ? Json() : *it;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  const Json value = objectForKey(key);
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  if (value.is_number()) return numberText(value);
  return std::nullopt;
}

long long UserDefaults::integerForKey(const std::string& key) const {
  const Json value = objectForKey(key);
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<long long>();
  if (value.is_number_unsigned()) {
    const auto n = value.get<unsigned long long>();
    return n > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
               ? std::numeric_limits<long long>::max()
               : static_cast<long long>(n);
  }
  if (value.is_number_float()) return toInteger(value.get<double>());
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) return leadingInteger(value.get_ref<const std::string&>());
  return 0;
}

double UserDefaults::floatForKey(const std::string& key) const {
  const Json value = objectForKey(key);
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_string()) return leadingDouble(value.get_ref<const std::string&>());
  return 0.0;
}

bool UserDefaults::boolForKey(const std::string& key) const {
  const Json value = objectForKey(key);
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0.0;
  if (value.is_string()) return leadingBool(value.get_ref<const std::string&>());
  return false;
}

std::optional<Json> UserDefaults::dictionaryForKey(const std::string& key) const {
  Json value = objectForKey(key);
  if (!value.is_object()) return std::nullopt;
  return value;
}

std::optional<Json> UserDefaults::arrayForKey(const std::string& key) const {
  Json value = objectForKey(key);
  if (!value.is_array()) return std::nullopt;
  return value;
}

void UserDefaults::setObject(const std::string& key, const Json& value) {
  if (value.is_null() || value.is_discarded()) {
    removeObjectForKey(key);  // the platform stores no null: setting nothing removes the key
    return;
  }
  std::lock_guard lock(state_->mutex);
  state_->values[key] = value;
}

void UserDefaults::setString(const std::string& key, const std::string& value) { setObject(key, value); }
void UserDefaults::setInteger(const std::string& key, long long value) { setObject(key, value); }
void UserDefaults::setFloat(const std::string& key, double value) { setObject(key, value); }
void UserDefaults::setBool(const std::string& key, bool value) { setObject(key, value); }

void UserDefaults::removeObjectForKey(const std::string& key) {
  std::lock_guard lock(state_->mutex);
  state_->values.erase(key);
}

bool UserDefaults::synchronize() {
  std::lock_guard writing(state_->writing);
  std::string bytes;
  {
    std::lock_guard lock(state_->mutex);
    bytes = state_->values.dump(2, ' ', false, Json::error_handler_t::replace);
  }
  std::error_code error;
  fs::create_directories(state_->file.parent_path(), error);
  return writeFileAtomically(state_->file, bytes);
}

void UserDefaults::removePersistentDomain() {
  std::lock_guard writing(state_->writing);
  {
    std::lock_guard lock(state_->mutex);
    state_->values = Json::object();
  }
  std::error_code error;
  fs::remove(state_->file, error);
  if (error) log::error("User defaults: cannot remove {}: {}", state_->file.string(), error.message());
}

}  // namespace zorbe::platform
