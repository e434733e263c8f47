#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorbe::platform {

class HttpRequest;

// Receives the outcome of an asynchronous request on the main run loop. The request holds its
// delegate weakly: a delegate that is gone is never called.
class HttpRequestDelegate {
 public:
  virtual ~HttpRequestDelegate() = default;
  virtual void requestFinished(const std::shared_ptr<HttpRequest>& request) = 0;
  virtual void requestFailed(const std::shared_ptr<HttpRequest>& request) = 0;
  // Each chunk of the reply body as it arrives (already appended to responseData()).
  virtual void requestDidReceiveData(const std::shared_ptr<HttpRequest>& request, std::string_view chunk) {
    (void)request;
    (void)chunk;
  }
};

// Header names compare without regard to case.
struct HeaderNameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using HttpHeaders = std::map<std::string, std::string, HeaderNameLess>;

// One HTTP request over libcurl. Build it, then run it once, either blocking the calling thread
// (startSynchronous) or on the default-priority global queue with the outcome delivered to the
// delegate on the main run loop (startAsynchronous). cancel() may be called from any thread.
//
// Redirects are followed only for requests without a body, and only to the same scheme, host and
// port (at most five); any other redirect ends the request with the redirect reply itself, so a
// body or a credential never reaches another host.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
 public:
  // Transport error codes.
  enum ErrorType {
    ConnectionFailureErrorType = 1,
    RequestTimedOutErrorType = 2,
    AuthenticationErrorType = 3,
    RequestCancelledErrorType = 4,
    UnableToCreateRequestErrorType = 5,
    InternalErrorWhileBuildingRequestType = 6,
    TooMuchRedirectionErrorType = 9,
  };
  struct Error {
    int code = 0;
    std::string message;
  };

  static std::shared_ptr<HttpRequest> requestWithURL(std::string url);
  explicit HttpRequest(std::string url);
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // --- building (before the request starts) ---
  const std::string& url() const { return url_; }
  // "GET" unless set; a request with a body and the method "GET" is sent as "POST".
  void setRequestMethod(std::string method) { method_ = std::move(method); }
  const std::string& requestMethod() const { return method_; }
  void addRequestHeader(const std::string& name, const std::string& value) { requestHeaders_[name] = value; }
  const HttpHeaders& requestHeaders() const { return requestHeaders_; }
  void appendPostData(std::string_view bytes) { postBody_.append(bytes); }
  void setPostBody(std::string bytes) { postBody_ = std::move(bytes); }
  const std::string& postBody() const { return postBody_; }
  // Seconds without any progress after which the request fails with code 2 (default 10). The
  // process-wide time-out scale multiplies it.
  void setTimeOutSeconds(double seconds) { timeOutSeconds_ = seconds; }
  double timeOutSeconds() const { return timeOutSeconds_; }
  void setTag(int tag) { tag_ = tag; }
  int tag() const { return tag_; }
  // Whether the connection may be kept and reused by later requests (default yes).
  void setShouldAttemptPersistentConnection(bool value) { persistent_ = value; }
  bool shouldAttemptPersistentConnection() const { return persistent_; }

  void setDelegate(std::weak_ptr<HttpRequestDelegate> delegate);
  std::weak_ptr<HttpRequestDelegate> delegate() const;
  // Detaches the delegate (no callback will reach it) and cancels the request.
  void clearDelegatesAndCancel();

  // --- running ---
  void startSynchronous();
  void startAsynchronous();
  void cancel();
  bool isCancelled() const { return cancelled_.load(); }
  // A blocking request has finished when startSynchronous returns; an asynchronous one when its
  // outcome is delivered on the main run loop (whether or not a delegate is still there).
  bool isFinished() const { return finished_.load(); }

  // --- outcome (thread-safe; complete once the request has ended) ---
  std::optional<Error> error() const;
  int responseStatusCode() const { return statusCode_.load(); }
  HttpHeaders responseHeaders() const;
  std::string responseHeader(const std::string& name) const;
  std::string responseData() const;
  std::string responseString() const { return responseData(); }

  // --- process-wide settings ---
  // Multiplies every time-out (tests set a small scale so that 10 s take milliseconds).
  static void setTimeOutScale(double scale);
  static double timeOutScale();
  // Sends connections for a host name to another "host:port" (the stand-in service on loopback).
  static void mapHost(const std::string& host, const std::string& target);
  static void clearHostMap();
  static std::map<std::string, std::string> hostMap();
  // Closes the kept connections once no running request uses them (tests, before a server stops).
  static void closeIdleConnections();
  // Cancels every request started and not yet ended, without waiting for them: each ends soon with
  // RequestCancelledErrorType (the shell calls it when it quits). Returns how many it cancelled.
  static std::size_t cancelAllInFlight();

 private:
  void perform();
  void performGuarded();  // perform() while counted among the requests in flight
  void fail(int code, std::string message);
  void deliver();

  std::string url_;
  std::string method_ = "GET";
  HttpHeaders requestHeaders_;
  std::string postBody_;
  double timeOutSeconds_ = 10;
  int tag_ = 0;
  bool persistent_ = true;

  mutable std::mutex mutex_;  // delegate, the running transfer's wake-up
  std::weak_ptr<HttpRequestDelegate> delegate_;
  void* multi_ = nullptr;  // the running transfer's multi handle, woken by cancel()

  std::atomic<bool> started_{false}, cancelled_{false}, finished_{false};
  std::atomic<int> statusCode_{0};
  mutable std::mutex responseMutex_;  // the outcome below, written by the transfer
  std::optional<Error> error_;
  HttpHeaders responseHeaders_;
  std::string responseData_;

  friend struct HttpTransfer;
};

}  // namespace zorbe::platform
