#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/HttpRequest.h"

namespace zorbe {

// How an endpoint is called: method, body, where the token (or the client id and secret) goes.
enum class RequestForm {
  PostTokenInBody,             // POST, JSON body, "accessToken" added to the body
  PostBody,                    // POST, JSON body of the caller's fields only
  PostTokenInQuery,            // POST, JSON body, token as a query parameter
  PostClientInBody,            // POST, JSON body with "client_id" and "client_secret", no token
  GetTokenInQuery,             // GET, token as a query parameter, no headers of its own
  GetTokenInQueryWithHeaders,  // GET with the two JSON headers and no body, token in the query
  GetClientInQuery,            // GET, "client_id" and "client_secret" as query parameters
};

// How an endpoint's reply is judged (after a transport error it is never read).
enum class SuccessTest {
  None,           // no test: any reply counts
  ContainsError,  // failure when the reply "contains error" (replyContainsError)
  ResultIsOne,    // failure unless the reply's "result" reads as 1 (resultValue)
  MsgIs,          // failure unless the reply's "msg" is the endpoint's expectedMsg
  ErrorIsEmpty,   // failure when the reply's "error" is there and not empty
  IsArray,        // failure unless the reply is a JSON array
  IsObject,       // failure unless the reply is a JSON object
};

// One endpoint of the API service, as data: the requests are built from it by ServiceRequest.
struct ServiceEndpoint {
  ServiceEndpoint(std::string path, RequestForm form, double timeOutSeconds = 10,
                  SuccessTest test = SuccessTest::None, std::string expectedMsg = {},
                  std::string tokenParameter = "accessToken")
      : path(std::move(path)),
        form(form),
        timeOutSeconds(timeOutSeconds),
        test(test),
        expectedMsg(std::move(expectedMsg)),
        tokenParameter(std::move(tokenParameter)) {}

  std::string path;  // begins with "/"
  RequestForm form;
  double timeOutSeconds;
  SuccessTest test;
  std::string expectedMsg;     // for SuccessTest::MsgIs
  std::string tokenParameter;  // the query parameter's spelling ("accesstoken" for two screens)
};

// The outcome of one call.
struct ServiceOutcome {
  std::shared_ptr<platform::HttpRequest> request;
  std::optional<int> transportError;  // the HTTP client's code (1 no connection, 2 timed out, 4 cancelled)
  std::string reply;                  // the reply text; empty after a transport error
  nlohmann::ordered_json json;        // the parsed reply; discarded when it is not JSON or nests too deep
  bool succeeded = false;             // no transport error and the endpoint's test passed

  bool isTransportFailure() const { return transportError.has_value(); }
};

// The one request builder of every service call: address = API base address + path (+ "/" + id)
// + query, the endpoint's method, headers, JSON body, token placement and time-out. Query values
// and path ids are percent-encoded; body fields whose value is missing (null) are left out, and so is
// a body's token when none is stored. A path id "." or ".." is refused: the address is then empty
// and the request fails without being sent.
class ServiceRequest {
 public:
  explicit ServiceRequest(ServiceEndpoint endpoint);

  ServiceRequest& pathId(const std::string& id);
  ServiceRequest& query(const std::string& name, const std::string& value);
  // A body field; a null value (or an empty optional) leaves the field out.
  ServiceRequest& field(const std::string& name, nlohmann::ordered_json value);
  ServiceRequest& optionalField(const std::string& name, const std::optional<std::string>& value);
  ServiceRequest& fields(const nlohmann::ordered_json& object);
  // Where "client_id" and "client_secret" go among the query members or body fields added so far,
  // for the forms that send them; without it they come first.
  ServiceRequest& clientKeys();
  // Puts the token after the query members added (for the endpoints whose service reads it last).
  ServiceRequest& tokenLast() {
    tokenLast_ = true;
    return *this;
  }
  // The token to send instead of the settings object's (the logout's removal).
  ServiceRequest& accessToken(std::string token);
  // Another time-out than the endpoint's, for a caller that the endpoint's Part names.
  ServiceRequest& timeOut(double seconds);
  // A new connection for this request alone (none kept for reuse after it).
  ServiceRequest& withoutPersistentConnection() {
    persistent_ = false;
    return *this;
  }
  bool persistentConnection() const { return persistent_; }

  const ServiceEndpoint& endpoint() const { return endpoint_; }
  nlohmann::ordered_json body() const;
  std::string url() const;
  std::shared_ptr<platform::HttpRequest> build() const;

  // Runs the request on the calling thread (background work) and judges it.
  ServiceOutcome runSynchronous() const;
  // Starts the request; the delegate's callbacks arrive on the main run loop with this tag.
  std::shared_ptr<platform::HttpRequest> startAsynchronous(
      int tag, std::weak_ptr<platform::HttpRequestDelegate> delegate) const;

  // A reply text as JSON; discarded when it is not JSON or nests deeper than kMaxReplyDepth (such a
  // reply is a failed reply, whatever the endpoint's test).
  static constexpr int kMaxReplyDepth = 128;
  static nlohmann::ordered_json parseReply(std::string_view reply);
  // The reply's "result" read as the phone platform reads an integer value: true is 1, a text is
  // read by its leading digits ("01" is 1), a fraction is cut.
  static int resultValue(const nlohmann::ordered_json& reply);

  // Judges a request that has ended (the delegate's callbacks use it).
  static ServiceOutcome outcomeOf(const ServiceEndpoint& endpoint,
                                  std::shared_ptr<platform::HttpRequest> request);
  static bool passes(const ServiceEndpoint& endpoint, const std::string& reply,
                     const nlohmann::ordered_json& json);
  // The same on a reply already judged for "error" (the outcome reads each reply once).
  static bool passes(const ServiceEndpoint& endpoint, const nlohmann::ordered_json& json, bool containsError);
  // "The reply contains error": a JSON object with a top-level "error" member, or a text that is
  // not JSON and contains "error". A JSON array, or an object without "error", does not, whatever
  // its values say. A reply nested too deep counts as one that does.
  static bool replyContainsError(std::string_view reply);
  // The login road's text for a transport failure: "无网络连接" (1), "网络链接超时" (2), else empty.
  static std::string loginFailureText(int transportCode);
  // The settings object's access token (empty when there is no settings object).
  static std::string currentAccessToken();

 private:
  bool hasJsonBody() const;

  ServiceEndpoint endpoint_;
  std::vector<std::string> ids_;
  std::vector<std::pair<std::string, std::string>> query_;
  nlohmann::ordered_json fields_ = nlohmann::ordered_json::object();
  std::optional<std::string> accessToken_;
  std::optional<std::size_t> clientKeysAt_;
  bool tokenLast_ = false;  // the number of query members or fields before them
  bool persistent_ = true;
};

}  // namespace zorbe
