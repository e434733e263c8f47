/*
 * Holds the named settings as texts in one map guarded by a mutex. The list in keys() is the gate:
 * setValue and loadFile refuse a name that is not in it. Values arrive in layers, first the
 * built-in defaults, then the bundle's file, then whatever later calls to loadFile or setValue put
 * over them. Secret values are registered with the log on their way in.
 */
#include "app/AppSettings.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Url.h"
#include "platform/store/Sandbox.h"

namespace zorbe {

namespace {

// A new setting that must stay out of the log has to be named here as well as in keys().
bool isSecret(const std::string& key) {
  return key == "clientSecret" || key == "pushApiKey" || key == "testUploadToken" ||
         key == "weiboAppSecret" || key == "qqAppKey";
}

}  // namespace

AppSettings& AppSettings::shared() {
  // The instance is never deleted, so code that runs during program exit can still read settings.
  static auto* instance = new AppSettings;
  return *instance;
}

// This runs while shared() is still initialising its static, so nothing called from here may call
// shared() again.
AppSettings::AppSettings() { loadBundle(); }

const std::vector<std::string>& AppSettings::keys() {
  static const std::vector<std::string> names = {
      "apiBaseAddress", "testBaseAddress", "resourceHost",     "pictureHost",       "webAppsHost",
      "webSiteHost",    "downloadHost",    "clientId",         "clientSecret",      "pushApiKey",
      "pushAppNumber",  "testUploadToken", "statisticsAppKey", "statisticsAppKey2", "shareAppKey",
      "weiboAppKey",    "weiboAppSecret",  "wechatAppId",      "qqAppId",           "qqAppKey",
      "hotlineDisplay", "hotlineDigits",   "companyName",      "bundleVersion"};
  return names;
}

// Being in this list has two effects: setValue trims the value's trailing slashes, and useService
// redirects its host.
const std::vector<std::string>& AppSettings::hostKeys() {
  static const std::vector<std::string> names = {"apiBaseAddress", "testBaseAddress", "resourceHost",
                                                 "pictureHost",    "webAppsHost",     "webSiteHost",
                                                 "downloadHost"};
  return names;
}

void AppSettings::loadDefaults() {
  std::lock_guard lock(mutex_);
  // The assignment replaces the whole map, so earlier overrides are lost too.
  values_ = {{"apiBaseAddress", "http://api.zorbe.test"},
             {"testBaseAddress", "http://apitest.zorbe.test"},
             {"resourceHost", "http://res.zorbe.test"},
             {"pictureHost", "http://pic.zorbe.test"},
             {"webAppsHost", "http://apps.zorbe.test"},
             {"webSiteHost", "http://www.zorbe.test"},
             {"downloadHost", "http://download.zorbe.test"},
             {"clientId", "982985"},
             {"clientSecret", "00000000000000000000000000000000"},
             {"pushApiKey", "push-api-key-placeholder"},
             {"pushAppNumber", "0000000"},
             {"testUploadToken", "00000000000000000000000000000000"},
             {"statisticsAppKey", "0000000000"},
             {"statisticsAppKey2", "000000000000000000000000"},
             {"shareAppKey", "000000000000"},
             {"weiboAppKey", "0000000000"},
             {"weiboAppSecret", "00000000000000000000000000000000"},
             {"wechatAppId", "wx0000000000000000"},
             {"qqAppId", "0000000000"},
             {"qqAppKey", "0000000000000000"},
             {"hotlineDisplay", "400-000-0000"},
             {"hotlineDigits", "4000000000"},
             {"companyName", "卓禾教育服务有限公司"},
             {"bundleVersion", "1.0"}};
}

// An unknown key gives an empty text, the same as a setting that is empty. The result is a copy,
// so it stays valid after the lock is released.
std::string AppSettings::value(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  return it == values_.end() ? std::string() : it->second;
}

bool AppSettings::setValue(const std::string& key, std::string value) {
  if (std::find(keys().begin(), keys().end(), key) == keys().end()) return false;
  // The secret is registered before it is stored, so no other thread can read the new value and
  // log it unmasked.
  if (isSecret(key)) platform::log::registerSecret(value);
  // Addresses are kept without a trailing "/", so that a path can follow them.
  if (std::find(hostKeys().begin(), hostKeys().end(), key) != hostKeys().end()) {
    while (!value.empty() && value.back() == '/') value.pop_back();
  }
  // The lock is taken only now because the work above touches just the local value and the fixed
  // key lists.
  std::lock_guard lock(mutex_);
  values_[key] = std::move(value);
  return true;
}

std::optional<std::string> AppSettings::loadFile(const std::filesystem::path& file) {
  auto text = platform::readFile(file);
  if (!text) return "cannot read the settings file " + file.string();
  // With exceptions turned off, malformed text yields a discarded value, which is not an object,
  // so the test below covers both cases.
  auto json = nlohmann::ordered_json::parse(*text, nullptr, false);
  if (!json.is_object()) return "the settings file " + file.string() + " is not a JSON object";
  // The whole file is checked before anything is written: a bad tenth entry must not leave the
  // first nine applied. The messages name the key but not its value.
  for (const auto& [key, value] : json.items()) {
    if (std::find(keys().begin(), keys().end(), key) == keys().end()) {
      return "the settings file " + file.string() + " has an unknown key \"" + key + "\"";
    }
    if (!value.is_string()) return "the setting \"" + key + "\" is not a text";
  }
  for (const auto& [key, value] : json.items()) setValue(key, value.get<std::string>());
  return std::nullopt;
}

void AppSettings::loadBundle() {
  loadDefaults();
  for (const auto& key : keys()) {
    // loadDefaults fills the map directly, without setValue, so the default secrets have to be
    // registered separately.
    if (isSecret(key)) platform::log::registerSecret(value(key));
  }
  auto file = platform::Sandbox::pathForResource("config/settings", "json");
  // When the resource lookup finds nothing, the path falls back to a folder fixed at build time.
  if (file.empty()) file = std::filesystem::path(ZORBE_DEFAULT_BUNDLE_DIR) / "config" / "settings.json";
  if (auto error = loadFile(file))
    platform::log::warn("AppSettings: {}; using the built-in defaults", *error);
}

void AppSettings::useService(const std::string& serviceUrl) {
  const std::string target = platform::Url::hostAndPort(serviceUrl);
  for (const auto& key : hostKeys()) {
    // The mapping uses the hosts as they are at this moment; after a host setting changes, this
    // must be called again. A setting with no host, or a service address with none, maps nothing.
    const std::string host = platform::Url::host(value(key));
    if (!host.empty() && !target.empty()) platform::HttpRequest::mapHost(host, target);
  }
}

}  // namespace zorbe
