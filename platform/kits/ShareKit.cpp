/*
 * Records registrations, connections, opened addresses and publications in memory, and plays a
 * share through an action sheet. Connecting a platform with a non-empty id adds a callback scheme,
 * which handleOpenURL later matches. showShareView parks the handler in pending_ and the sheet in
 * sheet_; finishShare takes both out again and reports the outcome. mutex_ is not recursive, so it
 * is released before a handler is called or a sheet is shown or dismissed, as those can lead back
 * into the kit.
 */
#include "platform/kits/ShareKit.h"

#include <algorithm>

#include "platform/ui/ButtonPopup.h"

namespace zorbe::platform {

namespace {

std::string schemeOf(const std::string& url) {
  const auto colon = url.find(':');
  if (colon == std::string::npos) return {};
  std::string scheme = url.substr(0, colon);
  // The unsigned char parameter matters: tolower is undefined for negative char values, which
  // non-ASCII bytes can be.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

// Applied to schemes as they are registered, because schemeOf lowers the other side of the
// comparison: key "ABC" is kept as "wbabc".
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
  // An empty key would register the bare prefix "wb" as a scheme. The connection itself is
  // recorded either way.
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
  // QZone and QQ use the same prefix, so one id connected to both is listed twice; the lookup
  // needs just one match.
  if (!appKey.empty()) callbackSchemes_.push_back(lowered("tencent" + appKey));
}

void ShareKit::connectQQ(const std::string& appId) {
  std::lock_guard lock(mutex_);
  connections_.push_back({"QQ", {{"appId", appId}}});
  if (!appId.empty()) callbackSchemes_.push_back(lowered("tencent" + appId));
}

bool ShareKit::handleOpenURL(const std::string& url, const std::string&) {
  std::lock_guard lock(mutex_);
  // Recorded before the match, so refused addresses show up in openedURLs as well.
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
  // A pending handler is dropped here without hearing a closing state.
  pending_ = nullptr;
  sheet_.reset();
}

void ShareKit::publish(Publication publication) {
  std::lock_guard lock(mutex_);
  published_.push_back(std::move(publication));
}

namespace {

std::string platformName(int type) {
  switch (type) {
    case 22:
      return "微信好友";
    case 23:
      return "微信朋友圈";
    case 24:
      return "QQ好友";
    case 6:
      return "QQ空间";
    // A type without a name here still gets a readable title: 5 becomes "平台 5".
    default:
      return "平台 " + std::to_string(type);
  }
}

}  // namespace

void ShareKit::showShareView(Publication publication, ShareResultHandler handler) {
  // pending_ and sheet_ have room for one share, so the earlier handler hears Cancel before
  // anything of the new share is recorded.
  if (isSharing()) finishShare(ShareState::Cancel);
  // With type 23 and no options title this reads "分享到微信朋友圈".
  const std::string title =
      (publication.optionsTitle.empty() ? std::string("分享") : publication.optionsTitle) + "到" +
      platformName(publication.type);
  publish(publication);
  {
    std::lock_guard lock(mutex_);
    // Set before Begin is reported, so a handler that asks isSharing during that call is told
    // true.
    pending_ = handler;
  }
  if (handler) handler({ShareState::Begin, 0, {}});
  auto sheet = std::make_shared<ActionSheet>(title, std::weak_ptr<ActionSheetDelegate>{}, "取消",
                                             std::string(), std::vector<std::string>{"发送", "发送失败"});
  // sheet_ is emptied first so that finishShare finds no sheet and does not dismiss one already
  // closing. Cancel is tested before the other buttons; after that, index 0 means success and any
  // other index failure.
  sheet->onClick = [this](ActionSheet& shown, long index) {
    {
      // The sheet is closing by itself.
      std::lock_guard lock(mutex_);
      sheet_.reset();
    }
    if (index == shown.cancelButtonIndex)
      finishShare(ShareState::Cancel);
    else
      finishShare(index == 0 ? ShareState::Success : ShareState::Fail);
  };
  {
    std::lock_guard lock(mutex_);
    sheet_ = sheet;
  }
  sheet->show();
}

bool ShareKit::isSharing() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(pending_);
}

void ShareKit::finishShare(ShareState state) {
  ShareResultHandler handler;
  std::shared_ptr<void> sheet;
  {
    std::lock_guard lock(mutex_);
    handler = std::move(pending_);
    // A moved-from std::function has an unspecified value, so it is cleared explicitly; isSharing
    // relies on it being empty.
    pending_ = nullptr;
    sheet = std::move(sheet_);
  }
  // sheet_ is a shared_ptr<void>, so the header needs no ActionSheet. The cast back is valid
  // because showShareView stores nothing else in it. Both members are already empty here, so if
  // dismissing leads to a nested finishShare, that call finds no handler and returns.
  if (auto shown = std::static_pointer_cast<ActionSheet>(sheet); shown && shown->isVisible())
    shown->dismissWithClickedButtonIndex(shown->cancelButtonIndex, false);
  if (!handler) return;
  // Cancel keeps code 0 and an empty description; success and failure replace the whole response.
  ShareResponse response{state, 0, {}};
  if (state == ShareState::Success) response = {state, 200, "分享成功"};
  if (state == ShareState::Fail) response = {state, -22003, "发送失败"};
  handler(response);
}

std::vector<ShareKit::Publication> ShareKit::published() const {
  std::lock_guard lock(mutex_);
  return published_;
}

}  // namespace zorbe::platform
