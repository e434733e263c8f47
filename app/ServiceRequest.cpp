/*
 * Turns an endpoint description plus the caller's ids, query members and fields into an HTTP
 * request, and judges the reply. The chained setters collect values; build() then takes the
 * address from url() and the JSON from body(), so the stored token, the client keys and the base
 * address are read when the request is built, not when the setters run. runSynchronous() goes
 * straight on to outcomeOf(), while a caller of startAsynchronous() hands the ended request there.
 * outcomeOf() looks at the transport error first, then parses the reply once, then applies the
 * endpoint's test.
 */
#include "app/ServiceRequest.h"

#include "app/AppSettings.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/net/Url.h"
#include "platform/text/BoundedJson.h"
#include "platform/text/Text.h"

namespace zorbe {

using nlohmann::ordered_json;
using platform::HttpRequest;
using platform::Url;

namespace {

// The depth limit is applied here for outcomeOf(), parseReply() and replyContainsError() alike, so
// they agree on which replies are too deep.
platform::BoundedJson::Result parseBounded(std::string_view reply) {
  return platform::BoundedJson::parse(reply, ServiceRequest::kMaxReplyDepth);
}

// The standing rule, on a reply already read: a reply nested too deep is no reply; JSON fails only
// with a top-level "error" member; a text that is no JSON fails when it holds "error".
bool containsError(std::string_view reply, const platform::BoundedJson::Result& parsed) {
  using Outcome = platform::BoundedJson::Outcome;
  if (parsed.outcome == Outcome::tooDeep) return true;
  if (parsed.outcome == Outcome::notJson) return reply.find("error") != std::string_view::npos;
  // Presence is enough, whatever the value: {"error":null} counts as an error, while [{"error":1}]
  // does not, because the top level is an array.
  return parsed.value.is_object() && parsed.value.contains("error");
}

}  // namespace

ServiceRequest::ServiceRequest(ServiceEndpoint endpoint) : endpoint_(std::move(endpoint)) {}

ServiceRequest& ServiceRequest::pathId(const std::string& id) {
  ids_.push_back(id);
  return *this;
}

ServiceRequest& ServiceRequest::query(const std::string& name, const std::string& value) {
  query_.emplace_back(name, value);
  return *this;
}

// Setting a name again replaces the value but keeps the field's first position. Removing it with
// null and adding it later moves it to the end.
ServiceRequest& ServiceRequest::field(const std::string& name, ordered_json value) {
  if (value.is_null()) {
    fields_.erase(name);
  } else {
    fields_[name] = std::move(value);
  }
  return *this;
}

ServiceRequest& ServiceRequest::optionalField(const std::string& name,
                                              const std::optional<std::string>& value) {
  return field(name, value ? ordered_json(*value) : ordered_json());
}

// Anything but an object adds nothing. The members go through field(), so a null member also
// removes a field of that name set earlier.
ServiceRequest& ServiceRequest::fields(const ordered_json& object) {
  if (object.is_object()) {
    for (const auto& [name, value] : object.items()) field(name, value);
  }
  return *this;
}

// Stores a position as a count: called after two fields it holds 2, and the keys go between the
// second and the third. The form decides whether query members or body fields are counted.
ServiceRequest& ServiceRequest::clientKeys() {
  clientKeysAt_ = endpoint_.form == RequestForm::GetClientInQuery ? query_.size() : fields_.size();
  return *this;
}

ServiceRequest& ServiceRequest::accessToken(std::string token) {
  accessToken_ = std::move(token);
  return *this;
}

ServiceRequest& ServiceRequest::timeOut(double seconds) {
  endpoint_.timeOutSeconds = seconds;
  return *this;
}

std::string ServiceRequest::currentAccessToken() {
  auto config = Single::sharedSingle().systemConfig();
  return config ? config->accessToken() : std::string();
}

// build() relies on this for the POST method as well as for the body, so a new form with a body
// has to be listed here.
bool ServiceRequest::hasJsonBody() const {
  switch (endpoint_.form) {
    case RequestForm::PostTokenInBody:
    case RequestForm::PostBody:
    case RequestForm::PostTokenInQuery:
    case RequestForm::PostClientInBody:
      return true;
    default:
      return false;
  }
}

// Fields go out in the order they were added. With fields a and b, then clientKeys(), then field
// c, clientAt is 2 and the result is a, b, client_id, client_secret, c.
ordered_json ServiceRequest::body() const {
  ordered_json body = ordered_json::object();
  const bool withClient = endpoint_.form == RequestForm::PostClientInBody;
  const std::size_t clientAt = clientKeysAt_.value_or(0);
  auto addClient = [&] {
    body["client_id"] = AppSettings::shared().clientId();
    body["client_secret"] = AppSettings::shared().clientSecret();
  };
  std::size_t placed = 0;
  for (const auto& [name, value] : fields_.items()) {
    if (withClient && placed++ == clientAt) addClient();
    body[name] = value;
  }
  // The loop places the keys in front of a field, so a position at the very end, or an empty field
  // list, is handled here: with two fields and clientAt 2, placed ends at 2 and the keys follow.
  if (withClient && placed <= clientAt) addClient();
  // A token given through accessToken() wins even when it is empty; it then keeps the stored one
  // from being sent.
  if (endpoint_.form == RequestForm::PostTokenInBody) {
    // A token that is not stored is a missing field, and a missing field is left out.
    if (auto token = accessToken_.value_or(currentAccessToken()); !token.empty()) body["accessToken"] = token;
  }
  return body;
}

std::string ServiceRequest::url() const {
  Url::Query query;
  switch (endpoint_.form) {
    case RequestForm::PostTokenInQuery:
    case RequestForm::GetTokenInQuery:
    case RequestForm::GetTokenInQueryWithHeaders:
      query = query_;
      // Unlike in the body, an empty token still goes out here, as a parameter with no value.
      query.emplace(tokenLast_ ? query.end() : query.begin(), endpoint_.tokenParameter,
                    accessToken_.value_or(currentAccessToken()));
      break;
    case RequestForm::GetClientInQuery: {
      query = query_;
      // Without clientKeys() the position is 0, so the client keys lead the query; a position
      // taken after one member puts them second and third.
      auto at =
          query.begin() + static_cast<std::ptrdiff_t>(std::min(clientKeysAt_.value_or(0), query.size()));
      query.insert(at, {{"client_id", AppSettings::shared().clientId()},
                        {"client_secret", AppSettings::shared().clientSecret()}});
      break;
    }
    default:
      query = query_;
      break;
  }
  auto address = Url::appendingPathSegments(AppSettings::shared().apiBaseAddress() + endpoint_.path, ids_);
  if (!address) return {};
  return Url::appendingQuery(std::move(*address), query);
}

std::shared_ptr<HttpRequest> ServiceRequest::build() const {
  auto request = HttpRequest::requestWithURL(url());
  request->setTimeOutSeconds(endpoint_.timeOutSeconds);
  request->setShouldAttemptPersistentConnection(persistent_);
  if (hasJsonBody() || endpoint_.form == RequestForm::GetTokenInQueryWithHeaders) {
    request->addRequestHeader("Content-type", "application/json");
    request->addRequestHeader("USER_AGENT", "User-Agent");
  }
  if (hasJsonBody()) {
    request->setRequestMethod("POST");
    // Invalid UTF-8 in a field (a text cut inside a character) goes out as U+FFFD.
    request->appendPostData(body().dump(-1, ' ', false, ordered_json::error_handler_t::replace));
  }
  return request;
}

ServiceOutcome ServiceRequest::runSynchronous() const {
  auto request = build();
  request->startSynchronous();
  return outcomeOf(endpoint_, std::move(request));
}

// Tag and delegate are set before the start, so that they are in place for any callback. The
// delegate is held weakly: the request does not keep its screen alive.
std::shared_ptr<HttpRequest> ServiceRequest::startAsynchronous(
    int tag, std::weak_ptr<platform::HttpRequestDelegate> delegate) const {
  auto request = build();
  request->setTag(tag);
  request->setDelegate(std::move(delegate));
  request->startAsynchronous();
  return request;
}

ServiceOutcome ServiceRequest::outcomeOf(const ServiceEndpoint& endpoint,
                                         std::shared_ptr<HttpRequest> request) {
  ServiceOutcome outcome;
  outcome.request = std::move(request);
  // After a transport error the outcome keeps its defaults: empty reply, null json, succeeded
  // false.
  if (auto error = outcome.request->error()) {
    outcome.transportError = error->code;
    return outcome;
  }
  outcome.reply = outcome.request->responseString();
  auto parsed = parseBounded(outcome.reply);
  const bool tooDeep = parsed.outcome == platform::BoundedJson::Outcome::tooDeep;
  // Has to come before the move below, since containsError() still looks into parsed.value.
  const bool containsErrorText = containsError(outcome.reply, parsed);
  outcome.json = std::move(parsed.value);
  // A reply nested too deep fails even for SuccessTest::None, which passes() alone would let
  // through.
  outcome.succeeded = !tooDeep && passes(endpoint, outcome.json, containsErrorText);
  return outcome;
}

ordered_json ServiceRequest::parseReply(std::string_view reply) { return parseBounded(reply).value; }

int ServiceRequest::resultValue(const ordered_json& reply) {
  // A reply that is no object, or whose "result" is absent, null, an array or an object, reads as
  // 0 and so fails ResultIsOne.
  if (!reply.is_object()) return 0;
  auto result = reply.find("result");
  if (result == reply.end() || !(result->is_string() || result->is_number() || result->is_boolean()))
    return 0;
  // The value text is how the platform shows a number or a boolean ("1", "1.5"); intValue then reads
  // it as it reads any text.
  return platform::text::intValue(platform::text::valueText(*result));
}

bool ServiceRequest::passes(const ServiceEndpoint& endpoint, const std::string& reply,
                            const ordered_json& json) {
  // The text is parsed again just for the one test that needs it; the && skips that work for the
  // others.
  return passes(endpoint, json, endpoint.test == SuccessTest::ContainsError && replyContainsError(reply));
}

bool ServiceRequest::passes(const ServiceEndpoint& endpoint, const ordered_json& json, bool containsError) {
  // Gives null for an absent key. The contains() check is needed because operator[] on a const
  // object must not be asked for a missing key.
  auto member = [&](const char* key) -> ordered_json {
    return json.is_object() && json.contains(key) ? json[key] : ordered_json();
  };
  switch (endpoint.test) {
    case SuccessTest::None:
      return true;
    case SuccessTest::ContainsError:
      return !containsError;
    case SuccessTest::ResultIsOne:
      return resultValue(json) == 1;
    case SuccessTest::MsgIs: {
      auto msg = member("msg");
      return msg.is_string() && msg.get<std::string>() == endpoint.expectedMsg;
    }
    case SuccessTest::ErrorIsEmpty: {
      auto error = member("error");
      // {"error":""} and {"error":null} pass, and so does an object without the member;
      // {"error":0} fails, being neither null nor text.
      return error.is_null() || (error.is_string() && error.get<std::string>().empty());
    }
    case SuccessTest::IsArray:
      return json.is_array();
    case SuccessTest::IsObject:
      return json.is_object();
  }
  return false;
}

bool ServiceRequest::replyContainsError(std::string_view reply) {
  return containsError(reply, parseBounded(reply));
}

std::string ServiceRequest::loginFailureText(int transportCode) {
  switch (transportCode) {
    case HttpRequest::ConnectionFailureErrorType:
      return "无网络连接";
    case HttpRequest::RequestTimedOutErrorType:
      return "网络链接超时";
    default:
      return {};
  }
}

}  // namespace zorbe
