#include "platform/kits/ShareKit.h"

#include <algorithm>

namespace zorbe::platform {

namespace {

std::string schemeOf(const std::string& url) {
  const auto colon = url.find(':');
  if (colon == std::string::npos) return {};
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

ShareKit& ShareKit::shared() {
  static ShareKit kit;
  return kit;
}

void ShareKit::registerApp(const std::string& appKey) {
  std::lock_guard lock(mutex_);
  appKey_ = appKey;
}

void ShareKit::connectSinaWeibo(const std::string& appKey, const std::string& appSecret,
                                const std::string& redirectUri) {
  std::lock_guard lock(mutex_);
  connections_.push_back(
      {"SinaWeibo", {{"appKey", appKey}, {"appSecret", appSecret}, {"redirectUri", redirectUri}}});
  if (!appKey.empty()) callbackSchemes_.push_back(lowered("wb" + appKey));
}

void ShareKit::connectWeChat(const std::string& appId) {
  std::lock_guard lock(mutex_);
  connections_.push_back({"WeChat", {{"appId", appId}}});
  if (!appId.empty()) callbackSchemes_.push_back(lowered(appId));
}

void ShareKit::connectQZone(const std::string& appKey, const std::string& appSecret) {
  std::lock_guard lock(mutex_);
  connections_.push_back({"QZone", {{"appKey", appKey}, {"appSecret", appSecret}}});
  if (!appKey.empty()) callbackSchemes_.push_back(lowered("tencent" + appKey));
}

void ShareKit::connectQQ(const std::string& appId) {
  std::lock_guard lock(mutex_);
  connections_.push_back({"QQ", {{"appId", appId}}});
  if (!appId.empty()) callbackSchemes_.push_back(lowered("tencent" + appId));
}

bool ShareKit::handleOpenURL(const std::string& url, const std::string&) {
  std::lock_guard lock(mutex_);
  openedURLs_.push_back(url);
  const std::string scheme = schemeOf(url);
  return !scheme.empty() &&
         std::find(callbackSchemes_.begin(), callbackSchemes_.end(), scheme) != callbackSchemes_.end();
}

std::string ShareKit::registeredAppKey() const {
  std::lock_guard lock(mutex_);
  return appKey_;
}

std::vector<ShareKit::Connection> ShareKit::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

std::vector<std::string> ShareKit::openedURLs() const {
  std::lock_guard lock(mutex_);
  return openedURLs_;
}

void ShareKit::resetForTesting() {
  std::lock_guard lock(mutex_);
  appKey_.clear();
  connections_.clear();
  callbackSchemes_.clear();
  openedURLs_.clear();
  published_.clear();
}

void ShareKit::publish(Publication publication) {
  std::lock_guard lock(mutex_);
  published_.push_back(std::move(publication));
}

std::vector<ShareKit::Publication> ShareKit::published() const {
  std::lock_guard lock(mutex_);
  return published_;
}

}  // namespace zorbe::platform
