/*
 * Answers web requests from a memory list or from files under the documents folder, and fills
 * those files from the network. A lookup tries memory first, then, for static resources only, the
 * folder named by key(); loadCacheFromFile may also start a background fetch. Its reply arrives in
 * requestFinished, which passes acceptable ones to storeReply for later lookups. The mutex guards
 * the memory list and its byte count, not the files.
 */
#include "app/CustomURLCache.h"

#include <curl/curl.h>

#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "app/AppSettings.h"
#include "app/Single.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/store/Sandbox.h"
#include "platform/text/StringHash.h"
#include "platform/text/Text.h"

namespace zorbe {

namespace {

// Applies to background fetches; fetchIntoCache does not set it.
constexpr double kFetchTimeOutSeconds = 10;

// The parts of a URL the cache looks at, as the URL parser gives them.
struct UrlParts {
  bool valid = false;
  std::string host;
  std::string path;  // percent-escapes decoded
  bool hasUser = false;
  bool hasPassword = false;
};

// An absent part gives nullopt rather than an empty text, which is how parse() tells whether a
// user or password is present. The text curl allocates is copied and then freed here.
std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(handle, which, &value, flags) != CURLUE_OK || !value) return std::nullopt;
  std::string text(value);
  curl_free(value);
  return text;
}

UrlParts parse(std::string_view url) {
  UrlParts parts;
  CURLU* handle = curl_url();
  if (!handle) return parts;
  const std::string text(url);
  // The flags let curl accept schemes it cannot transfer and addresses with spaces; anything it
  // still refuses leaves valid false.
  if (curl_url_set(handle, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE) ==
      CURLUE_OK) {
    parts.valid = true;
    parts.host = part(handle, CURLUPART_HOST).value_or("");
    parts.path = part(handle, CURLUPART_PATH, CURLU_URLDECODE).value_or("");
    parts.hasUser = part(handle, CURLUPART_USER).has_value();
    parts.hasPassword = part(handle, CURLUPART_PASSWORD).has_value();
  }
  curl_url_cleanup(handle);
  return parts;
}

// The host of a setting that may be a whole address.
std::string hostOfSetting(const std::string& value) {
  // A value without "://" is taken to be a bare host already.
  return platform::text::contains(value, "://") ? platform::Url::host(value) : value;
}

}  // namespace

CustomURLCache::CustomURLCache(std::size_t memoryCapacity, std::size_t diskCapacity,
                               std::filesystem::path diskPath)
    : memoryCapacity_(memoryCapacity), diskCapacity_(diskCapacity), diskPath_(std::move(diskPath)) {}

std::shared_ptr<CustomURLCache> CustomURLCache::install() {
  std::error_code error;
  // The error is ignored because storeReply creates the folders it needs anyway.
  std::filesystem::create_directories(documentsFolder() / "cache", error);
  // The cache must be owned by a shared_ptr, since startBackgroundFetch passes weak_from_this() as
  // the delegate.
  auto cache = std::make_shared<CustomURLCache>(kMemoryCapacity, 0, documentsFolder());
  Single::sharedSingle().webviewCache = cache;
  setSharedURLCache(cache);
  return cache;
}

std::shared_ptr<CustomURLCache> CustomURLCache::sharedURLCache() {
  // The result is null when the installed cache is of another type, as well as when there is none.
  return std::dynamic_pointer_cast<CustomURLCache>(platform::URLCache::sharedURLCache());
}

void CustomURLCache::setSharedURLCache(std::shared_ptr<CustomURLCache> cache) {
  platform::URLCache::setSharedURLCache(std::move(cache));
}

// The folder is looked up on every use, so the cache moves along when Single's documentsDirectory
// changes.
std::filesystem::path CustomURLCache::documentsFolder() {
  const std::string documents = Single::sharedSingle().documentsDirectory();
  return documents.empty() ? platform::Sandbox::documents() : std::filesystem::path(documents);
}

std::string CustomURLCache::key(std::string_view url) {
  char digits[24];
  // A text that is no URL at all keys on itself rather than sharing the folder of the empty path.
  const auto parts = parse(url);
  // Only the decoded path is hashed, so addresses that differ just in host or query share one
  // folder. A hash of 0x1a2b becomes "00001a2b"; the longest has 16 digits and fits the buffer.
  std::snprintf(digits, sizeof digits, "%08" PRIx64,
                platform::text::stringHash(parts.valid ? parts.path : url));
  return digits;
}

std::filesystem::path CustomURLCache::folderFor(std::string_view url) {
  return documentsFolder() / "cache" / key(url);
}

bool CustomURLCache::isCached(std::string_view url) {
  std::error_code error;
  // The "data" file alone decides; "mime" and "encoding" may be missing from a complete entry.
  return std::filesystem::exists(folderFor(url) / "data", error);
}

bool CustomURLCache::storeReply(std::string_view url, const std::string& body,
                                const std::string& contentType) {
  const auto folder = folderFor(url);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The body is written first, and only its failure makes the call return false; the two
  // description files do not affect the result.
  if (error || !platform::writeFileAtomically(folder / "data", body)) return false;
  std::string mime = contentType;
  std::optional<std::string> encoding;
  // "text/html; charset=utf-8" is split into the type "text/html" and the encoding
  // "charset=utf-8", with the word "charset=" kept. Without "; " the whole text is the type.
  if (auto cut = contentType.find("; "); cut != std::string::npos) {
    mime = contentType.substr(0, cut);
    encoding = contentType.substr(cut + 2);
  }
  // A reply without a Content-Type leaves no "mime"; an older one must not describe the new body.
  std::filesystem::remove(folder / "mime", error);
  std::filesystem::remove(folder / "encoding", error);
  if (!contentType.empty()) platform::writeFileAtomically(folder / "mime", mime);
  if (encoding) platform::writeFileAtomically(folder / "encoding", *encoding);
  return true;
}

bool CustomURLCache::fetchIntoCache(const std::string& url) {
  auto request = platform::HttpRequest::requestWithURL(url);
  // This blocks the calling thread until the reply is in, unlike startBackgroundFetch.
  request->startSynchronous();
  const int status = request->responseStatusCode();
  if (request->error() || status < 200 || status > 299) return false;
  return storeReply(url, request->responseData(), request->responseHeader("Content-Type"));
}

// True means the disk is not used. Addresses without a host or with login data are blocked, and so
// is any path without one of the listed endings.
bool CustomURLCache::shouldBlockFileCache(const URLRequest& request) {
  const auto parts = parse(request.url);
  if (!parts.valid || parts.host.empty()) return true;
  if (parts.hasUser || parts.hasPassword) return true;
  for (const char* extension : {".png", ".jp", ".gif", ".tif", ".js", ".css", ".cgz", ".jgz"}) {
    // The text may stand anywhere in the path and its case counts: ".jp" covers both ".jpg" and
    // ".jpeg", and ".js" also lets ".json" through.
    if (parts.path.find(extension) != std::string::npos) return false;
  }
  return true;
}

std::filesystem::path CustomURLCache::cacheFilePath(const URLRequest& request) {
  return folderFor(request.url);
}

std::optional<CachedURLResponse> CustomURLCache::cachedResponseForRequest(const URLRequest& request) {
  if (auto cached = memoryCachedResponse(request.url)) return cached;
  if (shouldBlockFileCache(request)) return std::nullopt;
  return loadCacheFromFile(request);
}

bool CustomURLCache::isProductHost(const std::string& host) {
  const auto& settings = AppSettings::shared();
  // The empty test keeps a request without a host from matching a setting that is empty.
  return !host.empty() &&
         (host == hostOfSetting(settings.webAppsHost()) || host == hostOfSetting(settings.webSiteHost()));
}

std::optional<CachedURLResponse> CustomURLCache::loadCacheFromFile(const URLRequest& request) {
  platform::log::debug("{}", request.url);
  const auto folder = cacheFilePath(request);
  const bool refreshing = isProductHost(parse(request.url).host);
  // Product pages are fetched on every lookup: the stored copy answers now and the new reply
  // serves later requests. Other hosts are fetched only on a miss, so a lookup starts at most one
  // fetch.
  if (refreshing) startBackgroundFetch(request.url);
  if (auto data = platform::readFile(folder / "data")) {
    CachedURLResponse response;
    response.url = request.url;
    response.MIMEType = platform::readFile(folder / "mime").value_or("");
    response.textEncodingName = platform::readFile(folder / "encoding");
    // The size has to be taken before the next step moves the data away.
    response.expectedContentLength = static_cast<long long>(data->size());
    response.data = std::move(*data);
    return response;
  }
  if (!refreshing) startBackgroundFetch(request.url);
  return std::nullopt;
}

void CustomURLCache::startBackgroundFetch(const std::string& url) {
  auto fetch = platform::HttpRequest::requestWithURL(url);
  fetch->setTimeOutSeconds(kFetchTimeOutSeconds);
  // The delegate is a weak pointer, so a running fetch does not keep a replaced cache alive.
  fetch->setDelegate(weak_from_this());
  fetch->startAsynchronous();
}

void CustomURLCache::requestFinished(const std::shared_ptr<platform::HttpRequest>& request) {
  const int status = request->responseStatusCode();
  // An error page must never stand in for the resource: the stored copy stays.
  if (status < 200 || status > 299) return;
  // A page its site marks "no-store" (the pupil's own, changing pages) is never kept.
  std::string cacheControl = request->responseHeader("Cache-Control");
  // The header is lowered first so that "No-Store" is recognised too.
  for (auto& c : cacheControl) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (platform::text::contains(cacheControl, "no-store")) return;
  // The reply is stored under the address the fetch was made for (a redirect does not change it).
  storeReply(request->url(), request->responseData(), request->responseHeader("Content-Type"));
}

void CustomURLCache::requestFailed(const std::shared_ptr<platform::HttpRequest>& request) {
  // Nothing is written or removed, so an earlier stored copy remains usable.
  request->cancel();
}

void CustomURLCache::storeCachedResponse(const CachedURLResponse& response) {
  const std::size_t size = response.data.size();
  // A body larger than the whole memory could never fit, and trying would push out every other
  // entry.
  if (size > memoryCapacity_) return;
  std::lock_guard lock(mutex_);
  // The old entry for this address goes first, with its bytes, so that nothing is counted twice.
  memory_.remove_if([&](const CachedURLResponse& entry) {
    if (entry.url != response.url) return false;
    memoryBytes_ -= entry.data.size();
    return true;
  });
  memory_.push_front(response);
  memoryBytes_ += size;
  // The oldest entries leave from the back. With room for 100 and entries of 60 (older) and 30,
  // adding 40 makes 130; dropping the 60 leaves 70. The new entry always survives, as it fits
  // alone.
  while (memoryBytes_ > memoryCapacity_) {
    memoryBytes_ -= memory_.back().data.size();
    memory_.pop_back();
  }
}

std::optional<CachedURLResponse> CustomURLCache::memoryCachedResponse(const std::string& url) const {
  std::lock_guard lock(mutex_);
  for (const auto& entry : memory_) {
    // The caller gets a copy, which stays valid if the entry is dropped later. A hit does not move
    // the entry, so eviction goes by time of storing, not of use.
    if (entry.url == url) return entry;
  }
  return std::nullopt;
}

}  // namespace zorbe
