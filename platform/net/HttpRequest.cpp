/*
 * Runs HTTP requests over libcurl, blocking the thread that performs them. Both start calls lead
 * to perform(), which prepares headers and time-outs and calls HttpTransfer::runOnce for the first
 * exchange and again for each redirect it follows. libcurl's callbacks fill the response fields
 * under responseMutex_, and an asynchronous request then reports its outcome through deliver() on
 * the main queue. The settings, the connection cache and the set of requests in flight are
 * process-wide, each behind its own mutex. The building setters take no such lock, so a request
 * must be fully built before it is started.
 */
#include "platform/net/HttpRequest.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <set>

#include "platform/foundation/DispatchQueue.h"
#include "platform/net/Reachability.h"
#include "platform/net/Url.h"

namespace zorbe::platform {

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
  // Names that differ only in case are one map key: setting "content-type" after "Content-Type"
  // replaces the value and keeps the first spelling.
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
    // Transfers on several threads use the share at once, so libcurl needs these callbacks to lock
    // it. They receive `this`, so the object must stay at one address; it is only handed around by
    // shared_ptr.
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
    // Each kind of shared data has its own mutex, so that work on one kind does not block another.
    // The clamp keeps an index beyond the array on the last mutex.
    return std::min<std::size_t>(static_cast<std::size_t>(data), kLocks - 1);
  }
  static constexpr std::size_t kLocks = CURL_LOCK_DATA_LAST + 1;
  CURLSH* share_ = nullptr;
  std::array<std::mutex, kLocks> mutexes_;
};

struct ConnectionCache {
  ConnectionCache() {
    // libcurl's global set-up has to come before its other calls. Here it runs once, inside the
    // static's initialization, ahead of the first share handle.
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

// Two codes have more than one source: a time-out comes from libcurl's connect limit or from the
// idle check in runOnce, and an abort from onProgress or from the cancel check there. A failed
// handle allocation falls to the default case.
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

// Owners of libcurl's handles and lists.
struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using MultiHandle = std::unique_ptr<CURLM, MultiCleanup>;

// A curl_slist that frees itself.
class CurlList {
 public:
  void append(const std::string& line) {
    curl_slist* grown = curl_slist_append(list_.get(), line.c_str());
    // libcurl returns null when it cannot allocate, and the list built so far stays owned here.
    if (!grown) return;
    (void)list_.release();  // the grown list begins with the same node, or is the first one
    list_.reset(grown);
  }
  curl_slist* get() const { return list_.get(); }

 private:
  std::unique_ptr<curl_slist, ListCleanup> list_;
};

// An easy handle added to a multi handle for the span of a scope.
class AddedTransfer {
 public:
  AddedTransfer(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) { curl_multi_add_handle(multi, easy); }
  ~AddedTransfer() { curl_multi_remove_handle(multi_, easy_); }
  AddedTransfer(const AddedTransfer&) = delete;
  AddedTransfer& operator=(const AddedTransfer&) = delete;

 private:
  CURLM* multi_;
  CURL* easy_;
};

// The requests started and not yet ended, for cancelAllInFlight. A request is in the set only while
// its start call or its queued block holds it alive.
struct InFlight {
  std::mutex mutex;
  std::set<HttpRequest*> requests;
};

InFlight& inFlight() {
  static auto* instance = new InFlight;
  return *instance;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes above 127 can be in a plain char.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Whether a redirect from `from` to `to` stays with the same scheme, host and port.
bool sameOrigin(std::string_view from, std::string_view to) {
  auto scheme = [](std::string_view url) {
    auto end = url.find("://");
    return end == std::string_view::npos ? std::string() : lowered(url.substr(0, end));
  };
  const std::string fromScheme = scheme(from);
  // An address without "://" yields an empty scheme and is never the same origin. Going from https
  // to http on the same host also fails, at the scheme comparison.
  return !fromScheme.empty() && fromScheme == scheme(to) &&
         lowered(Url::hostAndPort(from)) == lowered(Url::hostAndPort(to));
}

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

constexpr int kMaxRedirects = 5;

template <class F>
struct ScopeExit {
  F atExit;
  ~ScopeExit() { atExit(); }
};
template <class F>
ScopeExit(F) -> ScopeExit<F>;

// Header lines arrive with their line ending, so " text/html\r\n" becomes "text/html"; a value of
// blanks alone becomes empty.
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
  // The callbacks and the loop in runOnce run on the same thread, so this needs no lock. One
  // HttpTransfer serves all exchanges of a request, and the idle clock carries on across
  // redirects.
  std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
  curl_off_t lastDown = 0, lastUp = 0;
  bool deliverChunks = false;

  static size_t onData(char* data, size_t size, size_t count, void* self) {
    auto& transfer = *static_cast<HttpTransfer*>(self);
    std::string_view chunk(data, size * count);
    {
      std::lock_guard lock(transfer.request.responseMutex_);
      // Appending before the dispatch lets the delegate find the chunk in responseData() when it
      // is called.
      transfer.request.responseData_.append(chunk);
    }
    transfer.lastActivity = std::chrono::steady_clock::now();
    if (transfer.deliverChunks) {
      auto request = transfer.request.shared_from_this();
      // libcurl's buffer is valid only during this callback, hence the copy. The delegate is
      // looked up when the block runs, so one detached in the meantime gets nothing.
      dispatchMain([request, copy = std::string(chunk)] {
        if (auto delegate = request->delegate().lock()) delegate->requestDidReceiveData(request, copy);
      });
    }
    // Any other count than the one received makes libcurl abort the transfer.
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
      // In "HTTP/1.1 404 Not Found" the first space is at 8 and atoi reads 404 from the rest,
      // stopping at the next space. A status line without a space gives 0.
      auto space = line.find(' ');
      request.statusCode_ =
          space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1)).c_str());
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      // Only the first colon splits, so "X-Time: 10:20" keeps "10:20". A repeated header name
      // overwrites the earlier value.
      request.responseHeaders_[trimmed(line.substr(0, colon))] = trimmed(line.substr(colon + 1));
    }
    return line.size();
  }

  // One exchange with `address`; `location` receives the address a redirect reply names.
  CURLcode runOnce(const std::string& address, const std::string& method, bool hasBody, curl_slist* headers,
                   curl_slist* connectTo, long timeOutMs, std::chrono::duration<double> timeOut,
                   std::string& location);

  static int onProgress(void* self, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto& transfer = *static_cast<HttpTransfer*>(self);
    // libcurl also calls this when nothing has moved, so only a changed byte count restarts the
    // idle clock.
    if (down != transfer.lastDown || up != transfer.lastUp) {
      transfer.lastDown = down;
      transfer.lastUp = up;
      transfer.lastActivity = std::chrono::steady_clock::now();
    }
    // A nonzero result makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    return transfer.request.isCancelled() ? 1 : 0;
  }
};

// Asynchronous runs and chunk delivery use shared_from_this(), which throws unless a shared_ptr
// owns the request.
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
  // Detaching comes first, so that the failure caused by the cancel finds no delegate.
  setDelegate({});
  cancel();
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
  // A missing header and one with an empty value look the same to the caller.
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

std::size_t HttpRequest::cancelAllInFlight() {
  auto& registry = inFlight();
  // The set holds raw pointers. Requests leave it under this same mutex before they are released,
  // so holding it keeps them alive here. cancel() takes the request's mutex_ inside it, so code
  // holding mutex_ must not take this lock.
  std::lock_guard lock(registry.mutex);
  for (HttpRequest* request : registry.requests) request->cancel();
  return registry.requests.size();
}

void HttpRequest::closeIdleConnections() {
  auto& cache = connectionCache();
  std::lock_guard lock(cache.mutex);
  // Running transfers hold the old cache and close its connections when the last of them ends;
  // with none running, it is closed right here.
  cache.current = std::make_shared<SharedConnections>();
}

std::map<std::string, std::string> HttpRequest::hostMap() {
  std::lock_guard lock(settings().mutex);
  return settings().hosts;
}

void HttpRequest::cancel() {
  // The flag is set before the wake-up so that the woken loop sees it. The lock keeps the multi
  // handle from being cleaned up during the call, since runOnce clears multi_ under it first. With
  // no transfer running, the flag alone stops the request at its next check.
  cancelled_.store(true);
  std::lock_guard lock(mutex_);
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpRequest::fail(int code, std::string message) {
  std::lock_guard lock(responseMutex_);
  // Only the error is set; a status, headers or body already received stay readable.
  error_ = Error{code, std::move(message)};
}

void HttpRequest::performGuarded() {
  {
    std::lock_guard lock(inFlight().mutex);
    inFlight().requests.insert(this);
  }
  perform();
  std::lock_guard lock(inFlight().mutex);
  inFlight().requests.erase(this);
}

void HttpRequest::startSynchronous() {
  // A request runs once: a second start of either kind returns at once, without waiting for the
  // first to end.
  if (started_.exchange(true)) return;
  performGuarded();
  finished_.store(true);
}

void HttpRequest::startAsynchronous() {
  if (started_.exchange(true)) return;
  // Counted in flight from here, so that a request still waiting for a thread is cancelled too.
  {
    std::lock_guard lock(inFlight().mutex);
    inFlight().requests.insert(this);
  }
  // The captured pointer keeps the request alive while its raw pointer is in the set. It is taken
  // out before deliver(), so a delegate never hears the outcome of a request still counted in
  // flight.
  dispatchGlobal(QueuePriority::Default, [self = shared_from_this()] {
    self->perform();
    {
      std::lock_guard lock(inFlight().mutex);
      inFlight().requests.erase(self.get());
    }
    self->deliver();
  });
}

void HttpRequest::deliver() {
  dispatchMain([self = shared_from_this()] {
    // Set before the delegate is called, so that isFinished() is already true inside its callback.
    self->finished_.store(true);
    auto delegate = self->delegate().lock();
    if (!delegate) return;
    // Only transport errors count as failure; a reply with status 404 or 500 reaches
    // requestFinished.
    if (self->error()) {
      delegate->requestFailed(self);
    } else {
      delegate->requestFinished(self);
    }
  });
}

void HttpRequest::perform() {
  // Catches a request cancelled before its start or while it waited for a thread.
  if (cancelled_.load()) return fail(RequestCancelledErrorType, "The request was cancelled");
  if (Reachability::forcedOff()) return fail(ConnectionFailureErrorType, "The network is switched off");

  HttpTransfer transfer{*this};
  // Decided once at the start: a delegate set later still gets the outcome, but no chunks.
  transfer.deliverChunks = !delegate().expired();
  const auto timeOut = std::chrono::duration<double>(timeOutSeconds_ * timeOutScale());
  // libcurl reads a connect time-out of 0 as its long default, so a tiny scale must not round down
  // to it. 10 s at scale 0.01 gives 100 ms; at 0.00001 it would truncate to 0 and becomes 1 ms.
  const long timeOutMs = std::max(1L, static_cast<long>(timeOut.count() * 1000));

  std::string method = method_;
  if (!postBody_.empty() && method == "GET") method = "POST";
  // Decided by the method, not by the data: a DELETE without data still goes out with an empty
  // body and follows no redirect, while data set on a HEAD is not sent.
  const bool hasBody = method != "GET" && method != "HEAD";

  CurlList headers;
  for (const auto& [name, value] : requestHeaders_) headers.append(name + ": " + value);
  // Only the headers the caller set: no form content type of curl's own, no "Expect".
  if (!requestHeaders_.contains("Content-Type")) headers.append("Content-Type:");
  headers.append("Expect:");
  CurlList connectTo;
  // The entry has the form host:port:target, and the empty port matches any port, as in
  // "example::localhost:8080". Only the connection goes elsewhere; the URL and the Host header
  // keep the original name.
  for (const auto& [host, target] : hostMap()) connectTo.append(host + "::" + target);

  std::string address = url_;
  for (int redirects = 0;; ++redirects) {
    std::string location;
    CURLcode result = transfer.runOnce(address, method, hasBody, headers.get(), connectTo.get(), timeOutMs,
                                       timeOut, location);
    if (result != CURLE_OK) {
      int code = errorCodeFor(result);
      return fail(
          code, code == RequestCancelledErrorType ? "The request was cancelled" : curl_easy_strerror(result));
    }
    // A redirect is followed only without a body and within the same origin; otherwise its reply is
    // the outcome.
    if (location.empty() || !isRedirect(statusCode_.load()) || hasBody || !sameOrigin(address, location))
      return;
    // The counter is 0 at the first reply, so five redirects are followed and a sixth one fails.
    if (redirects == kMaxRedirects) return fail(TooMuchRedirectionErrorType, "Too many redirects");
    address = std::move(location);
    // Drops the redirect's own body so that the next reply starts empty. The lock ends with this
    // pass of the loop, before runOnce, whose callbacks take it again.
    std::lock_guard lock(responseMutex_);
    responseData_.clear();
    responseHeaders_.clear();
  }
}

CURLcode HttpTransfer::runOnce(const std::string& address, const std::string& method, bool hasBody,
                               curl_slist* headers, curl_slist* connectTo, long timeOutMs,
                               std::chrono::duration<double> timeOut, std::string& location) {
  HttpTransfer& transfer = *this;
  // The connection cache outlives the handles that use it (declared first, released last).
  std::shared_ptr<SharedConnections> connections = sharedConnections();
  MultiHandle multi(curl_multi_init());
  EasyHandle easy(curl_easy_init());
  // Reported as code 6 through the default case of errorCodeFor.
  if (!easy || !multi) return CURLE_FAILED_INIT;
  CURL* e = easy.get();

  curl_easy_setopt(e, CURLOPT_URL, address.c_str());
  // Keeps libcurl from using signals for time-outs, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SHARE, connections->handle());
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are judged in perform()
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeOutMs);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "zorbe/1.0");
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpTransfer::onData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpTransfer::onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
  // Progress calls are off by default; without this onProgress would not run.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::onProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
  if (!request.persistent_) {
    // The first option refuses a cached connection for this request, the second closes its
    // connection afterwards instead of caching it.
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  }
  if (method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (hasBody) {
    // This changes only the method word; the POST set-up below is what sends the body, for a PUT
    // too.
    if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // libcurl keeps the pointer without copying, so postBody_ must not change until the transfer
    // ends. The explicit size lets the body contain zero bytes.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.postBody_.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.postBody_.size()));
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
  if (connectTo) curl_easy_setopt(e, CURLOPT_CONNECT_TO, connectTo);

  AddedTransfer added(multi.get(), e);
  // cancel() wakes the poll below while the transfer runs.
  {
    std::lock_guard lock(request.mutex_);
    request.multi_ = multi.get();
  }
  // Scope objects end in reverse order: first multi_ is cleared, then the easy handle leaves the
  // multi handle, then both are cleaned up, and last the cache is released. Moving a declaration
  // would break that order.
  ScopeExit forgetMulti{[this] {
    std::lock_guard lock(request.mutex_);
    request.multi_ = nullptr;
  }};

  CURLcode result = CURLE_OK;
  for (;;) {
    int running = 0;
    curl_multi_perform(multi.get(), &running);
    if (running == 0) {
      int left = 0;
      // The transfer's result arrives as a message, not from curl_multi_perform, so the queue is
      // read once nothing runs any more.
      while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
      }
      break;
    }
    // Checked after the step above, so a transfer that has just completed keeps its result despite
    // a late cancel.
    if (request.cancelled_.load()) return CURLE_ABORTED_BY_CALLBACK;
    auto idle = std::chrono::steady_clock::now() - transfer.lastActivity;
    if (idle >= timeOut) return CURLE_OPERATION_TIMEDOUT;
    // Rounding up avoids spinning: with 0.4 ms left it waits 1 ms, not 0. The cap rechecks at
    // least once a second, so 8 s left waits 1000 ms and 300 ms left waits 300.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(timeOut - idle).count();
    curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(std::min<long long>(wait, 1000)), nullptr);
  }
  if (result == CURLE_OK) {
    char* redirect = nullptr;
    // libcurl gives the target as an absolute address and owns the string, so it is copied before
    // the handle goes. Without a redirect `location` stays empty, which ends the loop in
    // perform().
    if (curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect) location = redirect;
  }
  return result;
}

}  // namespace zorbe::platform
