#pragma once

#include <cstddef>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/HttpRequest.h"
#include "platform/net/URLCache.h"

namespace zorbe {

using platform::CachedURLResponse;
using platform::URLRequest;

// The process-wide URL cache of the web views. The first level keeps responses in memory (up to
// its memory capacity); the second serves pictures, scripts and style sheets from the folders
// "<documents>/cache/K(url)" ("data", "mime", "encoding"), so that question pages show their
// pictures offline. Pages of the product's own web hosts are fetched again in the background each
// time they are asked for. Only replies with a 2xx status are ever stored.
class CustomURLCache : public platform::URLCache,
                       public platform::HttpRequestDelegate,
                       public std::enable_shared_from_this<CustomURLCache> {
 public:
  static constexpr std::size_t kMemoryCapacity = 5 * 1024 * 1024;

  CustomURLCache(std::size_t memoryCapacity, std::size_t diskCapacity, std::filesystem::path diskPath);

  // Start-up: creates "<documents>/cache", creates the cache, keeps it in Single and installs it
  // as the process's shared cache (the platform's URL cache, which every web view asks).
  static std::shared_ptr<CustomURLCache> install();
  // The process's shared cache when it is one of these.
  static std::shared_ptr<CustomURLCache> sharedURLCache();
  static void setSharedURLCache(std::shared_ptr<CustomURLCache> cache);

  // Asked before every load of every web view (on the web views' background threads).
  std::optional<CachedURLResponse> cachedResponseForRequest(const URLRequest& request) override;
  // True when the request must not be served from files.
  static bool shouldBlockFileCache(const URLRequest& request);
  static std::filesystem::path cacheFilePath(const URLRequest& request);
  std::optional<CachedURLResponse> loadCacheFromFile(const URLRequest& request);

  // The memory level.
  void storeCachedResponse(const CachedURLResponse& response);
  std::optional<CachedURLResponse> memoryCachedResponse(const std::string& url) const;

  // The background fetches' callbacks (main run loop).
  void requestFinished(const std::shared_ptr<platform::HttpRequest>& request) override;
  void requestFailed(const std::shared_ptr<platform::HttpRequest>& request) override;

  // --- the file layout, shared by every writer and reader ---
  // K: the application's fixed string hash of the URL's decoded path, in lower-case hex, at
  // least 8 digits.
  static std::string key(std::string_view url);
  static std::filesystem::path folderFor(std::string_view url);
  // Whether "<folder>/data" exists.
  static bool isCached(std::string_view url);
  // Writes "data", then (only when that worked) "mime" and "encoding" from the Content-Type.
  static bool storeReply(std::string_view url, const std::string& body, const std::string& contentType);
  // Fetches the URL with a plain blocking GET and stores a 2xx reply; false when nothing was stored.
  static bool fetchIntoCache(const std::string& url);
  static std::filesystem::path documentsFolder();

 private:
  void startBackgroundFetch(const std::string& url);
  static bool isProductHost(const std::string& host);

  std::size_t memoryCapacity_;
  std::size_t diskCapacity_;
  std::filesystem::path diskPath_;
  mutable std::mutex mutex_;
  std::list<CachedURLResponse> memory_;  // newest first
  std::size_t memoryBytes_ = 0;
};

}  // namespace zorbe
