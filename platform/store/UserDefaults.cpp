/*
 * Keeps a domain's values as one JSON object in memory and stores it on disk as a whole. Getters
 * copy a value out under the lock and convert the copy; setters change the object and then call
 * changed(), which marks it dirty and posts at most one pending write to the main run loop. The
 * posted write only watches the state, so it does nothing once the store is gone. Where both locks
 * are needed, writing is taken before mutex.
 */
#include "platform/store/UserDefaults.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/foundation/RunLoop.h"
#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"

namespace zorbe::platform {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Truncates toward zero and saturates: 3.9 gives 3, 1e19 gives the largest long long. The range
// tests must precede the cast, which is undefined for a double out of range.
long long toInteger(double value) {
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (std::isnan(value)) return 0;
  if (value >= kLimit) return std::numeric_limits<long long>::max();
  if (value <= -kLimit) return std::numeric_limits<long long>::min();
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
  // A parse failure gives a discarded value instead of an exception, so broken text and valid JSON
  // of another kind, such as [1], both fail the object test and are set aside.
  Json domain = Json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
  if (domain.is_object()) {
    // Drops top-level nulls, so that a loaded domain obeys the same no-null rule as setObject().
    // erase() returns the next element, hence no step after it.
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

// At a normal exit the destruction of this static runs the store's destructor, which writes
// pending changes.
std::unique_ptr<UserDefaults>& standardSlot() {
  static std::unique_ptr<UserDefaults> slot;
  return slot;
}

}  // namespace

struct UserDefaults::State {
  fs::path file;
  mutable std::mutex mutex;  // guards values and dirty
  std::mutex writing;        // orders whole writes of the file
  Json values;
  bool dirty = false;                    // changed since the last write began
  std::atomic<bool> writeQueued{false};  // a write is posted to the main run loop

  // Writes the values; with onlyChanges, only when something changed since the last write.
  bool write(bool onlyChanges) {
    // Held from the copy to the end of the file write, so an older copy can never land on top of a
    // newer one.
    std::lock_guard writeLock(writing);
    std::string bytes;
    {
      // Held only while the text is made: getters and setters do not wait for the disk.
      std::lock_guard lock(mutex);
      if (onlyChanges && !dirty) return true;
      bytes = values.dump(2, ' ', false, Json::error_handler_t::replace);
      // Cleared together with the copy, before the disk write, so a change made during that write
      // marks the store dirty again.
      dirty = false;
    }
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (writeFileAtomically(file, bytes)) return true;
    std::lock_guard lock(mutex);
    // Nothing is posted here: the retry waits for the next change, synchronize() or the
    // destructor.
    dirty = true;  // written again by the next write
    return false;
  }

  // The posted write. If the run loop drops it unrun (a test's reset), the next change posts again.
  struct QueuedWrite {
    std::weak_ptr<State> state;
    bool ran = false;
    // Runs when the last copy of the posted closure goes. Without it a dropped write would leave
    // writeQueued true, and changed() would never post again.
    ~QueuedWrite() {
      if (auto s = state.lock(); s && !ran) s->writeQueued = false;
    }
  };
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
  // The old store writes its changes while the lock is held, so the next standard() loads the file
  // after that write.
  standardSlot().reset();
}

UserDefaults::UserDefaults(fs::path file) : state_(std::make_shared<State>()) {
  state_->values = loadDomain(file);
  state_->file = std::move(file);
}

UserDefaults::~UserDefaults() { state_->write(/*onlyChanges=*/true); }

// Call it without holding mutex, which it locks itself.
void UserDefaults::changed() {
  {
    std::lock_guard lock(state_->mutex);
    state_->dirty = true;
  }
  // Only the change that turns the flag from false to true posts; ten setters in a row give one
  // posted write.
  if (state_->writeQueued.exchange(true)) return;
  auto queued = std::make_shared<State::QueuedWrite>();
  queued->state = state_;
  RunLoop::main().post([queued] {
    queued->ran = true;
    auto state = queued->state.lock();
    if (!state) return;
    // Cleared before writing: a change that comes after the copy was taken can then post a write
    // of its own.
    state->writeQueued = false;
    state->write(/*onlyChanges=*/true);
  });
}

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
  if (value.is_boolean() || value.is_number()) return text::valueText(value);
  return std::nullopt;
}

// Numbers saturate instead of wrapping: a stored 2^63 reads as 2^63 - 1. The JSON library also
// calls unsigned values integers, so the first test has to exclude them.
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
  if (value.is_string()) return text::integerValue(value.get_ref<const std::string&>());
  return 0;
}

double UserDefaults::floatForKey(const std::string& key) const {
  const Json value = objectForKey(key);
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_string()) return text::doubleValue(value.get_ref<const std::string&>());
  return 0.0;
}

bool UserDefaults::boolForKey(const std::string& key) const {
  const Json value = objectForKey(key);
  if (value.is_boolean()) return value.get<bool>();
  // Compared as a double, so 0.5 is true here although integerForKey() reads it as 0.
  if (value.is_number()) return value.get<double>() != 0.0;
  if (value.is_string()) return text::boolValue(value.get_ref<const std::string&>());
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
  {
    std::lock_guard lock(state_->mutex);
    state_->values[key] = value;
  }
  changed();
}

void UserDefaults::setString(const std::string& key, const std::string& value) { setObject(key, value); }
void UserDefaults::setInteger(const std::string& key, long long value) { setObject(key, value); }
void UserDefaults::setFloat(const std::string& key, double value) { setObject(key, value); }
void UserDefaults::setBool(const std::string& key, bool value) { setObject(key, value); }

void UserDefaults::removeObjectForKey(const std::string& key) {
  {
    std::lock_guard lock(state_->mutex);
    // Removing an absent key changes nothing and so causes no write.
    if (state_->values.erase(key) == 0) return;
  }
  changed();
}

// Writes even when nothing changed. A write still queued then finds the store no longer dirty and
// skips the disk.
bool UserDefaults::synchronize() { return state_->write(/*onlyChanges=*/false); }

void UserDefaults::removePersistentDomain() {
  // Waits for a running write and holds off later ones, so none can bring the file back between
  // the clearing and the removal.
  std::lock_guard writing(state_->writing);
  {
    std::lock_guard lock(state_->mutex);
    state_->values = Json::object();
    state_->dirty = false;  // the file goes: nothing is left to write
  }
  std::error_code error;
  fs::remove(state_->file, error);
  if (error) log::error("User defaults: cannot remove {}: {}", state_->file.string(), error.message());
}

}  // namespace zorbe::platform
