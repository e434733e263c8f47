#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zorbe {

// The system's addresses, keys and secrets. Defaults come from the bundle's "config/settings.json"
// (placeholder values); a settings file named on the command line, or code (tests, "--service"),
// overrides them. Secrets are registered with the log so that they never appear in it. Thread-safe.
class AppSettings {
 public:
  static AppSettings& shared();

  std::string apiBaseAddress() const { return value("apiBaseAddress"); }  // no trailing "/"
  std::string testBaseAddress() const { return value("testBaseAddress"); }
  std::string resourceHost() const { return value("resourceHost"); }  // photo uploads
  std::string pictureHost() const { return value("pictureHost"); }    // uploaded pictures
  std::string webAppsHost() const { return value("webAppsHost"); }    // the product's web pages
  std::string webSiteHost() const { return value("webSiteHost"); }
  std::string downloadHost() const { return value("downloadHost"); }
  std::string clientId() const { return value("clientId"); }
  std::string clientSecret() const { return value("clientSecret"); }
  std::string pushApiKey() const { return value("pushApiKey"); }
  std::string pushAppNumber() const { return value("pushAppNumber"); }
  std::string testUploadToken() const { return value("testUploadToken"); }
  // The kits' keys: the two usage-statistics services and the sharing kit with its platforms.
  std::string statisticsAppKey() const { return value("statisticsAppKey"); }
  std::string statisticsAppKey2() const { return value("statisticsAppKey2"); }
  std::string shareAppKey() const { return value("shareAppKey"); }
  std::string weiboAppKey() const { return value("weiboAppKey"); }
  std::string weiboAppSecret() const { return value("weiboAppSecret"); }
  std::string wechatAppId() const { return value("wechatAppId"); }
  std::string qqAppId() const { return value("qqAppId"); }
  std::string qqAppKey() const { return value("qqAppKey"); }
  // The about screen: the service hotline as shown (digit groups joined by dashes) and as dialled
  // (digits only), the company that runs the service, and the bundle's version.
  std::string hotlineDisplay() const { return value("hotlineDisplay"); }
  std::string hotlineDigits() const { return value("hotlineDigits"); }
  std::string companyName() const { return value("companyName"); }
  std::string bundleVersion() const { return value("bundleVersion"); }

  // Every key, in file order; the host keys are those whose values are addresses.
  static const std::vector<std::string>& keys();
  static const std::vector<std::string>& hostKeys();

  std::string value(const std::string& key) const;
  // False (and nothing changes) for a key that is not a setting.
  bool setValue(const std::string& key, std::string value);
  // Reads a JSON object of texts over the current values. On failure nothing changes and the
  // error text is returned.
  std::optional<std::string> loadFile(const std::filesystem::path& file);
  // Puts the defaults back and reads the bundle's settings file over them.
  void loadBundle();
  // Sends the connections of every host setting to the service at `serviceUrl` (for instance
  // "http://127.0.0.1:8080") through the HTTP client's host map; the addresses themselves stay.
  void useService(const std::string& serviceUrl);

 private:
  AppSettings();
  void loadDefaults();

  mutable std::mutex mutex_;
  std::map<std::string, std::string> values_;
};

}  // namespace zorbe
