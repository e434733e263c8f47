#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zorbe::platform {

// The social sharing kit. There is no messaging platform here: the kit records its registration
// and the platforms it was connected to, in order, and answers the open-URL hand-over for the
// addresses that belong to a connected platform (their callback schemes).
class ShareKit {
 public:
  static ShareKit& shared();

  struct Connection {
    std::string platform;  // "SinaWeibo", "WeChat", "QZone", "QQ"
    nlohmann::ordered_json parameters;
  };

  void registerApp(const std::string& appKey);
  void connectSinaWeibo(const std::string& appKey, const std::string& appSecret,
                        const std::string& redirectUri);
  void connectWeChat(const std::string& appId);
  void connectQZone(const std::string& appKey, const std::string& appSecret);
  void connectQQ(const std::string& appId);

  // True when the address's scheme is the callback scheme of a connected platform ("wb" + the
  // microblog key, the WeChat id, "tencent" + the QQ id). Every hand-over is recorded.
  bool handleOpenURL(const std::string& url, const std::string& sourceApplication = {});

  // What a screen published to a platform (no messaging platform is reached: it is recorded).
  struct Publication {
    std::string title;
    std::string content;
    std::string iconName;
    std::string url;
    int type = 0;                // the platform type the person chose
    std::string defaultContent;  // the text the kit shows when the content is empty
    std::string description;
    int mediaType = 0;         // 2: news (a web page with title, description and thumbnail)
    std::string optionsTitle;  // the title of the kit's share view
  };
  void publish(Publication publication);
  std::vector<Publication> published() const;

  // The states a share reports to its handler: begun when the kit's share view opens, then one of
  // success, failure or cancelled when the person leaves it.
  enum class ShareState { Begin, Success, Fail, Cancel };
  struct ShareResponse {
    ShareState state;
    int code = 0;
    std::string description;
  };
  using ShareResultHandler = std::function<void(const ShareResponse&)>;
  // The kit's share view for a platform: the publication is recorded, the handler hears Begin at
  // once, and the view (an action sheet "分享到…" on the main thread) offers the outcomes a person
  // plays: "发送" (success), "发送失败" (failure) and "取消" (cancelled). Only one share is open at
  // a time; a new one cancels the one before.
  void showShareView(Publication publication, ShareResultHandler handler);
  // Whether a share view is open, and its end as a test plays it (the same as the sheet's buttons).
  bool isSharing() const;
  void finishShare(ShareState state);

  // --- what was asked, for tests ---
  std::string registeredAppKey() const;
  std::vector<Connection> connections() const;
  std::vector<std::string> openedURLs() const;
  void resetForTesting();

 private:
  mutable std::mutex mutex_;
  std::string appKey_;
  std::vector<Connection> connections_;
  std::vector<std::string> callbackSchemes_;
  std::vector<std::string> openedURLs_;
  std::vector<Publication> published_;
  ShareResultHandler pending_;
  std::shared_ptr<void> sheet_;
};

}  // namespace zorbe::platform
