/*
 * Holds the settings in memory and moves them between that copy, the user defaults and the secure
 * store. Property accessors touch only the fields, under the object's mutex; the loads read the
 * store and fill fields, and the saves write a field, an argument or a fixed value. loadAtStartUp
 * publishes the object in Single, runs the loads and seeds what is missing. The password and the
 * token live in the secure store and are registered with the log as secrets when they are loaded
 * or set.
 */
#include "app/SystemConfig.h"

#include <utility>

#include "app/Single.h"
#include "platform/log/Log.h"
#include "platform/store/SecureStore.h"
#include "platform/store/UserDefaults.h"
#include "platform/text/Text.h"

namespace zorbe {

namespace {

using platform::SecureStore;
using platform::UserDefaults;
namespace log = platform::log;

// Each name serves both as the secure store's item and as the older plain key, which is how
// loadSecret finds a value to move.
constexpr const char* kPassword = "Password";
constexpr const char* kAccessToken = "AccessToken";

UserDefaults& store() { return UserDefaults::standard(); }

// A save sets the key; the store writes the saves of one run-loop turn together (and what is left
// when the process ends), so the saves of a start-up cost one write.
void saveString(const std::string& key, const std::string& value) { store().setString(key, value); }
void saveInteger(const std::string& key, long long value) { store().setInteger(key, value); }
void saveBool(const std::string& key, bool value) { store().setBool(key, value); }

// Read-modify-write of the stored counters in one step, whichever thread calls.
std::mutex& counterMutex() {
  static std::mutex mutex;
  return mutex;
}

// A secret item of the secure store. Earlier versions kept it as a plain setting: such a value moves
// into the secure store and the plain key goes. If the secure store cannot take it, the plain key
// stays for the next start rather than losing the value.
std::string loadSecret(const std::string& name) {
  auto& secure = SecureStore::shared();
  std::optional<std::string> value = secure.item(name);
  if (store().hasKey(name)) {
    // When both stores hold the name, the secure item wins and the plain value is dropped unread.
    if (!value) {
      const std::string plain = store().stringForKey(name).value_or("");
      if (!secure.setItem(name, plain)) {
        log::warn("the saved {} could not be moved into the secure store", name);
        log::registerSecret(plain);
        return plain;
      }
      value = plain;
    }
    // Reached only when the secure store holds the value, so removing the plain key loses nothing.
    store().removeObjectForKey(name);
    store().synchronize();
  }
  log::registerSecret(value.value_or(""));
  return value.value_or("");
}

// Property reads and writes under the object's mutex.
template <typename T>
T locked(std::mutex& mutex, const T& member) {
  // The copy is made while the lock is held, so the caller gets a value that no writer can change.
  // Two accessor calls in a row are two separate locks, not one snapshot.
  std::lock_guard lock(mutex);
  return member;
}
// The mutex is not recursive: code that already holds it must write the fields directly instead of
// calling a setter.
template <typename T>
void assign(std::mutex& mutex, T& member, const T& value) {
  std::lock_guard lock(mutex);
  member = value;
}

}  // namespace

// --- properties ---

std::string SystemConfig::userName() const { return locked(mutex_, userName_); }
void SystemConfig::setUserName(const std::string& v) { assign(mutex_, userName_, v); }
std::string SystemConfig::fristLogin() const { return locked(mutex_, fristLogin_); }
void SystemConfig::setFristLogin(const std::string& v) { assign(mutex_, fristLogin_, v); }
int SystemConfig::launchAppCount() const { return locked(mutex_, launchAppCount_); }
void SystemConfig::setLaunchAppCount(int v) { assign(mutex_, launchAppCount_, v); }
std::string SystemConfig::sqlVersions() const { return locked(mutex_, sqlVersions_); }
void SystemConfig::setSqlVersions(const std::string& v) { assign(mutex_, sqlVersions_, v); }
bool SystemConfig::isNight() const { return locked(mutex_, isNight_); }
void SystemConfig::setIsNight(bool v) { assign(mutex_, isNight_, v); }
long long SystemConfig::fontSize() const { return locked(mutex_, fontSize_); }
void SystemConfig::setFontSize(long long v) { assign(mutex_, fontSize_, v); }
std::string SystemConfig::fontChoose() const { return locked(mutex_, fontChoose_); }
void SystemConfig::setFontChoose(const std::string& v) { assign(mutex_, fontChoose_, v); }
std::string SystemConfig::voiceOrShake() const { return locked(mutex_, voiceOrShake_); }
void SystemConfig::setVoiceOrShake(const std::string& v) { assign(mutex_, voiceOrShake_, v); }
long long SystemConfig::loadDateTime() const { return locked(mutex_, loadDateTime_); }
void SystemConfig::setLoadDateTime(long long v) { assign(mutex_, loadDateTime_, v); }
std::string SystemConfig::chosenSubjects() const { return locked(mutex_, chosenSubjects_); }
void SystemConfig::setChosenSubjects(const std::string& v) { assign(mutex_, chosenSubjects_, v); }
float SystemConfig::FinishPaperCount() const { return locked(mutex_, finishPaperCount_); }
void SystemConfig::setFinishPaperCount(float v) { assign(mutex_, finishPaperCount_, v); }
std::string SystemConfig::rankStr() const { return locked(mutex_, rankStr_); }
void SystemConfig::setRankStr(const std::string& v) { assign(mutex_, rankStr_, v); }
nlohmann::ordered_json SystemConfig::examSeetingDict() const { return locked(mutex_, examSeetingDict_); }
void SystemConfig::setExamSeetingDict(const nlohmann::ordered_json& v) {
  assign(mutex_, examSeetingDict_, v);
}
// There is no setter; the flag changes only in getUserLoginInfo, so saveAutoLogin does not alter
// it until the next load.
bool SystemConfig::autoLogin() const { return locked(mutex_, autoLogin_); }
std::string SystemConfig::password() const { return locked(mutex_, password_); }
std::string SystemConfig::accessToken() const { return locked(mutex_, accessToken_); }

// The password and the token never reach the log in the clear.
void SystemConfig::setPassword(const std::string& v) {
  // Registered before the value is stored, so no reader can obtain it and log it before the log
  // knows it.
  log::registerSecret(v);
  assign(mutex_, password_, v);
}

void SystemConfig::setAccessToken(const std::string& v) {
  log::registerSecret(v);
  assign(mutex_, accessToken_, v);
}

// --- start-up ---

std::shared_ptr<SystemConfig> SystemConfig::loadAtStartUp(const SubjectNamesSource& subjectNames) {
  auto config = std::make_shared<SystemConfig>();
  // From here on other code can reach the object through Single; its fields keep their defaults
  // until the loads below have run.
  Single::sharedSingle().setSystemConfig(config);

  config->getFristLoginInfo();
  config->getUserLoginInfo();
  config->getIsNight();
  config->getLoadDateTime();
  config->getSQLVersions();
  config->getFontChoose();
  const std::optional<nlohmann::ordered_json> examSetting = config->getExamSetting();
  config->getChosenSubjects();

  Single::sharedSingle().setOverCount(0);
  // getLaunchAppCount only returns the stored number, so the property is set here.
  // saveLaunchAppCount later builds on this property.
  config->setLaunchAppCount(config->getLaunchAppCount());
  log::info("运行次数:{}", config->launchAppCount());

  config->setExamSeetingDict(examSetting.value_or(nlohmann::ordered_json::object()));
  if (!examSetting) config->saveExamSetting(defaultExamSetting());

  // Seed the subjects of the weekly practice unless a real choice is stored (a text of ten or more
  // characters; "{}" is not one).
  if (platform::text::length(config->chosenSubjects()) <= 9) {
    auto chosen = nlohmann::ordered_json::object();
    // Without a source the list is empty and the stored text becomes "{}", which is short enough
    // that the next start seeds again. A single entry such as {"语文":"1"} already has ten
    // characters and counts as a choice.
    for (const auto& name : subjectNames ? subjectNames() : std::vector<std::string>{}) {
      // The three named subjects start as chosen, the others as not chosen; the comparison needs
      // the exact name.
      chosen[name] = (name == "语文" || name == "数学" || name == "英语") ? "1" : "0";
    }
    config->setChosenSubjects(chosen.dump());
    config->saveChosenSubjects();
  }
  return config;
}

nlohmann::ordered_json SystemConfig::defaultExamSetting() {
  // The values are texts, not numbers, and the ordered JSON type keeps the keys in this order.
  return {{"tiliang", "10"}, {"fuxi", "0"}, {"danxuan", "1"}, {"duoxuan", "1"},
          {"panduan", "1"},  {"fuhe", "0"}, {"zhuguan", "0"}};
}

// --- loads ---

void SystemConfig::getFristLoginInfo() {
  // A missing key marks the first run: "YES" is stored as well as set, so later starts find the
  // key and take the stored value.
  if (!store().hasKey("fristLogin")) {
    saveString("fristLogin", "YES");
    setFristLogin("YES");
    return;
  }
  const std::string value = store().stringForKey("fristLogin").value_or("");
  // A stored value other than "YES" or "NO" is read as "NO"; the store itself is left as it is.
  setFristLogin(value == "YES" || value == "NO" ? value : "NO");
}

void SystemConfig::getUserLoginInfo() {
  // Only the key's presence counts here, not the value stored under it.
  const bool autoLogin = store().hasKey("AutoLogin");
  const std::string name = store().stringForKey("Username").value_or("");
  const std::string password = loadSecret(kPassword);
  const std::string token = loadSecret(kAccessToken);
  long long size = store().integerForKey("fontSize");
  {
    // The store reads are done before the lock is taken, and the four fields change together under
    // it. The block ends before setFontSize, which locks the same mutex again.
    std::lock_guard lock(mutex_);
    autoLogin_ = autoLogin;
    userName_ = name;
    password_ = password;
    accessToken_ = token;
  }
  // Limits the size to -1, 0 or 1: a stored 3 becomes 1 and a stored -4 becomes -1. The property
  // is set before the save because saveFontSize writes the property, so the corrected size
  // replaces the stored one.
  if (size > 1 || size < 0) {
    size = size > 1 ? 1 : -1;
    setFontSize(size);
    saveFontSize();
  } else {
    setFontSize(size);
  }
  log::info("fontSize:{}", size);
}

void SystemConfig::getIsNight() { setIsNight(store().boolForKey("isNight")); }

long long SystemConfig::getLoadDateTime() {
  long long days = store().integerForKey("loadDateTime");
  // A zero counts as not set and becomes 30 days; the default goes into the property and the
  // result, not into the store.
  if (days == 0) days = 30;
  setLoadDateTime(days);
  return days;
}

void SystemConfig::getSQLVersions() {
  const std::string version = store().stringForKey("SQLVersions").value_or("");
  // An empty version becomes "0" in the property only.
  setSqlVersions(version.empty() ? "0" : version);
}

void SystemConfig::getFontChoose() { setFontChoose(store().stringForKey("fontChoose").value_or("")); }

void SystemConfig::getChosenSubjects() {
  setChosenSubjects(store().stringForKey("chosenSubjects").value_or(""));
}

// loadAtStartUp does not call this or getRankStr, so both properties stay empty until their load
// or setter is called.
void SystemConfig::getVoiceOrShake() { setVoiceOrShake(store().stringForKey("voiceOrShake").value_or("")); }

std::string SystemConfig::getRankStr() {
  const std::string rank = store().stringForKey("rankStr").value_or("");
  setRankStr(rank);
  return rank;
}

// --- saves ---

void SystemConfig::saveSQLVersions(const std::string& version) { saveString("SQLVersions", version); }
// Writes the property as it stands, so a new value must be set first; the same holds for the font,
// voice and subject saves.
void SystemConfig::saveIsNight() { saveBool("isNight", isNight()); }
void SystemConfig::saveFontSize() { saveInteger("fontSize", fontSize()); }
void SystemConfig::saveFontChoose() { saveString("fontChoose", fontChoose()); }
void SystemConfig::saveVoiceOrShake() { saveString("voiceOrShake", voiceOrShake()); }
// Stores the argument and leaves the property alone, so loadDateTime() shows the new value only
// after the next load or an explicit set.
void SystemConfig::saveLoadDateTime(long long days) { saveInteger("loadDateTime", days); }
void SystemConfig::saveChosenSubjects() { saveString("chosenSubjects", chosenSubjects()); }

void SystemConfig::saveExamSetting(const nlohmann::ordered_json& setting) {
  // examSeetingDict is not updated here; a caller that wants both must also set the property.
  store().setObject("ExamSetting", setting);
}

void SystemConfig::saveRankStr(const std::string& rank) { saveString("rankStr", rank); }
void SystemConfig::saveOldselectedBtnTagWithSubject(long long tag) { saveInteger("OldselectedBtnTag", tag); }
void SystemConfig::saveFristLogin() { saveString("fristLogin", "NO"); }
// Writes "YES" instead of deleting the key. Like saveFristLogin it changes only the store, and the
// property follows at the next getFristLoginInfo.
void SystemConfig::removeFristLogin() { saveString("fristLogin", "YES"); }

void SystemConfig::saveAutoLogin() {
  // Copied first through the accessors, so the object's mutex is not held during the store calls.
  const std::string name = userName(), secret = password(), token = accessToken();
  store().setBool("AutoLogin", true);
  store().setString("Username", name);
  store().synchronize();
  auto& secure = SecureStore::shared();
  // The password goes first, and if it cannot be stored the token is not tried. Either failure is
  // only logged; the caller gets no result, and the user name and the flag stay saved.
  if (!secure.setItem(kPassword, secret) || !secure.setItem(kAccessToken, token)) {
    log::error("the login could not be saved in the secure store");
  }
}

// --- counters ---

int SystemConfig::getLaunchAppCount() { return static_cast<int>(store().integerForKey("luachAppCount")); }

void SystemConfig::saveLaunchAppCount() {
  // Adds one to the property, not to the stored number: with 4 loaded, the store gets 5 and the
  // property stays 4. A second call in the same run writes 5 again.
  saveInteger("luachAppCount", static_cast<long long>(launchAppCount()) + 1);
}

int SystemConfig::getTmpUserLaunchCount() {
  return static_cast<int>(store().integerForKey("tmpUserLaunchCount"));
}

void SystemConfig::saveTmpUserLaunchCount() {
  // Without the lock two threads could both read 4 and both store 5, losing one count.
  std::lock_guard lock(counterMutex());
  saveInteger("tmpUserLaunchCount", store().integerForKey("tmpUserLaunchCount") + 1);
}

void SystemConfig::reSetTmpUserLaunchCount() { saveInteger("tmpUserLaunchCount", 0); }

// Reading also counts: with 7 stored, the call returns 7 and leaves 8, so it should be called once
// for each event counted. The FinishPaperCount property is separate and is not touched.
int SystemConfig::getFinishPaperCount() {
  std::lock_guard lock(counterMutex());
  const long long count = store().integerForKey("FinishPaperCount");
  saveInteger("FinishPaperCount", count + 1);
  return static_cast<int>(count);
}

// --- other reads ---

std::optional<nlohmann::ordered_json> SystemConfig::getExamSetting() {
  // An empty optional means nothing is stored, which is what makes loadAtStartUp save the
  // defaults.
  return store().dictionaryForKey("ExamSetting");
}

long long SystemConfig::getOldselectedBtnTagWithSubject() {
  return store().integerForKey("OldselectedBtnTag");
}

}  // namespace zorbe
