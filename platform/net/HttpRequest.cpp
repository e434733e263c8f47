#include "platform/net/HttpRequest.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "platform/foundation/DispatchQueue.h"
#include "platform/net/Reachability.h"

namespace zorbe::platform {

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

namespace {

struct Settings {
  std::mutex mutex;
  double timeOutScale = 1.0;
  std::map<std::string, std::string> hosts;
};

Settings& settings() {
  static auto* instance = new Settings;
  return *instance;
}

// One connection cache for every transfer of the process, so that connections are reused.
class SharedConnections {
 public:
  SharedConnections() {
    share_ = curl_share_init();
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &SharedConnections::lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &SharedConnections::unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }
  ~SharedConnections() { curl_share_cleanup(share_); }  // closes the connections it kept
  CURLSH* handle() const { return share_; }

 private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<SharedConnections*>(self)->mutexes_[index(data)].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<SharedConnections*>(self)->mutexes_[index(data)].unlock();
  }
  static std::size_t index(curl_lock_data data) {
    return std::min<std::size_t>(static_cast<std::size_t>(data), kLocks - 1);
  }
  static constexpr std::size_t kLocks = CURL_LOCK_DATA_LAST + 1;
  CURLSH* share_ = nullptr;
  std::array<std::mutex, kLocks> mutexes_;
};

struct ConnectionCache {
  ConnectionCache() {
    curl_global_init(CURL_GLOBAL_ALL);
    current = std::make_shared<SharedConnections>();
  }
  std::mutex mutex;
  std::shared_ptr<SharedConnections> current;
};

ConnectionCache& connectionCache() {
  static auto* instance = new ConnectionCache;  // kept for the life of the process
  return *instance;
}

// The cache a new transfer joins; a transfer keeps it alive until its handles are gone.
std::shared_ptr<SharedConnections> sharedConnections() {
  auto& cache = connectionCache();
  std::lock_guard lock(cache.mutex);
  return cache.current;
}

int errorCodeFor(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpRequest::RequestTimedOutErrorType;
    case CURLE_ABORTED_BY_CALLBACK:
      return HttpRequest::RequestCancelledErrorType;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpRequest::UnableToCreateRequestErrorType;
    case CURLE_TOO_MANY_REDIRECTS:
      return HttpRequest::TooMuchRedirectionErrorType;
    case CURLE_LOGIN_DENIED:
      return HttpRequest::AuthenticationErrorType;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return HttpRequest::ConnectionFailureErrorType;
    default:
      return HttpRequest::InternalErrorWhileBuildingRequestType;
  }
}

std::string trimmed(std::string_view s) {
  auto begin = s.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  auto end = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(begin, end - begin + 1));
}

}  // namespace

// The state of one running transfer, reached from libcurl's callbacks.
struct HttpTransfer {
  HttpRequest& request;
  std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
  curl_off_t lastDown = 0, lastUp = 0;
  bool deliverChunks = false;

  static size_t onData(char* data, size_t size, size_t count, void* self) {
    auto& transfer = *static_cast<HttpTransfer*>(self);
    std::string_view chunk(data, size * count);
    {
      std::lock_guard lock(transfer.request.responseMutex_);
      transfer.request.responseData_.append(chunk);
    }
    transfer.lastActivity = std::chrono::steady_clock::now();
    if (transfer.deliverChunks) {
      auto request = transfer.request.shared_from_this();
      dispatchMain([request, copy = std::string(chunk)] {
        if (auto delegate = request->delegate().lock()) delegate->requestDidReceiveData(request, copy);
      });
    }
    return chunk.size();
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* self) {
    auto& transfer = *static_cast<HttpTransfer*>(self);
    std::string_view line(data, size * count);
    transfer.lastActivity = std::chrono::steady_clock::now();
    auto& request = transfer.request;
    std::lock_guard lock(request.responseMutex_);
    if (line.rfind("HTTP/", 0) == 0) {
      // A new response (after a redirect or an interim reply): start its headers afresh.
      request.responseHeaders_.clear();
      auto space = line.find(' ');
      request.statusCode_ =
          space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1)).c_str());
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      request.responseHeaders_[trimmed(line.substr(0, colon))] = trimmed(line.substr(colon + 1));
    }
    return line.size();
  }

  static int onProgress(void* self, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto& transfer = *static_cast<HttpTransfer*>(self);
    if (down != transfer.lastDown || up != transfer.lastUp) {
      transfer.lastDown = down;
      transfer.lastUp = up;
      transfer.lastActivity = std::chrono::steady_clock::now();
    }
    return transfer.request.isCancelled() ? 1 : 0;
  }
};

std::shared_ptr<HttpRequest> HttpRequest::requestWithURL(std::string url) {
  return std::make_shared<HttpRequest>(std::move(url));
}

HttpRequest::HttpRequest(std::string url) : url_(std::move(url)) {}
HttpRequest::~HttpRequest() = default;

void HttpRequest::setDelegate(std::weak_ptr<HttpRequestDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

std::weak_ptr<HttpRequestDelegate> HttpRequest::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_;
}

void HttpRequest::clearDelegatesAndCancel() {
  setDelegate({});
  cancel();
}

std::any HttpRequest::argObj() const {
  std::lock_guard lock(mutex_);
  return argObj_;
}
void HttpRequest::setArgObj(std::any value) {
  std::lock_guard lock(mutex_);
  argObj_ = std::move(value);
}
std::any HttpRequest::requestPaper() const {
  std::lock_guard lock(mutex_);
  return requestPaper_;
}
void HttpRequest::setRequestPaper(std::any value) {
  std::lock_guard lock(mutex_);
  requestPaper_ = std::move(value);
}
std::any HttpRequest::msg() const {
  std::lock_guard lock(mutex_);
  return msg_;
}
void HttpRequest::setMsg(std::any value) {
  std::lock_guard lock(mutex_);
  msg_ = std::move(value);
}
std::string HttpRequest::fileCode() const {
  std::lock_guard lock(mutex_);
  return fileCode_;
}
void HttpRequest::setFileCode(std::string value) {
  std::lock_guard lock(mutex_);
  fileCode_ = std::move(value);
}

std::optional<HttpRequest::Error> HttpRequest::error() const {
  std::lock_guard lock(responseMutex_);
  return error_;
}

HttpHeaders HttpRequest::responseHeaders() const {
  std::lock_guard lock(responseMutex_);
  return responseHeaders_;
}

std::string HttpRequest::responseData() const {
  std::lock_guard lock(responseMutex_);
  return responseData_;
}

std::string HttpRequest::responseHeader(const std::string& name) const {
  std::lock_guard lock(responseMutex_);
  auto it = responseHeaders_.find(name);
  return it == responseHeaders_.end() ? std::string() : it->second;
}

void HttpRequest::setTimeOutScale(double scale) {
  std::lock_guard lock(settings().mutex);
  settings().timeOutScale = scale;
}

double HttpRequest::timeOutScale() {
  std::lock_guard lock(settings().mutex);
  return settings().timeOutScale;
}

void HttpRequest::mapHost(const std::string& host, const std::string& target) {
  std::lock_guard lock(settings().mutex);
  settings().hosts[host] = target;
}

void HttpRequest::clearHostMap() {
  std::lock_guard lock(settings().mutex);
  settings().hosts.clear();
}

void HttpRequest::closeIdleConnections() {
  auto& cache = connectionCache();
  std::lock_guard lock(cache.mutex);
  cache.current = std::make_shared<SharedConnections>();
}

std::map<std::string, std::string> HttpRequest::hostMap() {
  std::lock_guard lock(settings().mutex);
  return settings().hosts;
}

void HttpRequest::cancel() {
  cancelled_.store(true);
  std::lock_guard lock(mutex_);
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpRequest::fail(int code, std::string message) {
  std::lock_guard lock(responseMutex_);
  error_ = Error{code, std::move(message)};
}

void HttpRequest::startSynchronous() {
  if (started_.exchange(true)) return;
  perform();
  finished_.store(true);
}

void HttpRequest::startAsynchronous() {
  if (started_.exchange(true)) return;
  std::thread([self = shared_from_this()] {
    self->perform();
    self->deliver();
  }).detach();
}

void HttpRequest::deliver() {
  dispatchMain([self = shared_from_this()] {
    self->finished_.store(true);
    auto delegate = self->delegate().lock();
    if (!delegate) return;
    if (self->error()) {
      delegate->requestFailed(self);
    } else {
      delegate->requestFinished(self);
    }
  });
}

void HttpRequest::perform() {
  if (cancelled_.load()) return fail(RequestCancelledErrorType, "The request was cancelled");
  if (Reachability::forcedOff()) return fail(ConnectionFailureErrorType, "The network is switched off");

  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (!easy || !multi) {
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    return fail(InternalErrorWhileBuildingRequestType, "Unable to create the transfer");
  }

  HttpTransfer transfer{*this};
  transfer.deliverChunks = !delegate().expired();
  auto timeOut = std::chrono::duration<double>(timeOutSeconds_ * timeOutScale());
  long timeOutMs = std::max(1L, static_cast<long>(timeOut.count() * 1000));

  std::string method = method_;
  if (!postBody_.empty() && method == "GET") method = "POST";

  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  std::shared_ptr<SharedConnections> connections = sharedConnections();
  curl_easy_setopt(easy, CURLOPT_SHARE, connections->handle());
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeOutMs);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "zorbe/1.0");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::onData);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::onProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
  if (!persistent_) {
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  }
  if (method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, postBody_.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody_.size()));
  }

  curl_slist* headers = nullptr;
  for (const auto& [name, value] : requestHeaders_) {
    headers = curl_slist_append(headers, (name + ": " + value).c_str());
  }
  // Only the headers the caller set: no form content type of curl's own, no "Expect".
  if (!requestHeaders_.contains("Content-Type")) headers = curl_slist_append(headers, "Content-Type:");
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

  curl_slist* connectTo = nullptr;
  for (const auto& [host, target] : hostMap()) {
    connectTo = curl_slist_append(connectTo, (host + "::" + target).c_str());
  }
  if (connectTo) curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connectTo);

  curl_multi_add_handle(multi, easy);
  {
    std::lock_guard lock(mutex_);
    multi_ = multi;
  }

  CURLcode result = CURLE_OK;
  bool done = false;
  while (!done) {
    int running = 0;
    curl_multi_perform(multi, &running);
    if (running == 0) {
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
      }
      done = true;
    }
    if (done) break;
    if (cancelled_.load()) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    auto idle = std::chrono::steady_clock::now() - transfer.lastActivity;
    if (idle >= timeOut) {
      result = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    auto left = std::chrono::ceil<std::chrono::milliseconds>(timeOut - idle).count();
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min<long long>(left, 1000)), nullptr);
  }

  {
    std::lock_guard lock(mutex_);
    multi_ = nullptr;
  }
  curl_multi_remove_handle(multi, easy);
  curl_easy_cleanup(easy);
  curl_multi_cleanup(multi);
  curl_slist_free_all(headers);
  curl_slist_free_all(connectTo);

  if (result != CURLE_OK) {
    int code = errorCodeFor(result);
    fail(code, code == RequestCancelledErrorType ? "The request was cancelled" : curl_easy_strerror(result));
  }
}

}  // namespace zorbe::platform
