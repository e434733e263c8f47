#include "app/ServiceRequest.h"

#include "app/AppSettings.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/net/Url.h"

namespace zorbe {

using nlohmann::ordered_json;
using platform::HttpRequest;
using platform::Url;

ServiceRequest::ServiceRequest(ServiceEndpoint endpoint) : endpoint_(std::move(endpoint)) {}

ServiceRequest& ServiceRequest::pathId(const std::string& id) {
  ids_.push_back(id);
  return *this;
}

ServiceRequest& ServiceRequest::query(const std::string& name, const std::string& value) {
  query_.emplace_back(name, value);
  return *this;
}

ServiceRequest& ServiceRequest::field(const std::string& name, ordered_json value) {
  if (value.is_null()) {
    fields_.erase(name);
  } else {
    fields_[name] = std::move(value);
  }
  return *this;
}

ServiceRequest& ServiceRequest::optionalField(const std::string& name, const std::optional<std::string>& value) {
  return field(name, value ? ordered_json(*value) : ordered_json());
}

ServiceRequest& ServiceRequest::fields(const ordered_json& object) {
  if (object.is_object()) {
    for (const auto& [name, value] : object.items()) field(name, value);
  }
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

ordered_json ServiceRequest::body() const {
  ordered_json body = fields_;
  if (endpoint_.form == RequestForm::PostTokenInBody) {
    body["accessToken"] = accessToken_.value_or(currentAccessToken());
  } else if (endpoint_.form == RequestForm::PostClientInBody) {
    body["client_id"] = AppSettings::shared().clientId();
    body["client_secret"] = AppSettings::shared().clientSecret();
  }
  return body;
}

std::string ServiceRequest::url() const {
  Url::Query query;
  switch (endpoint_.form) {
    case RequestForm::PostTokenInQuery:
    case RequestForm::GetTokenInQuery:
    case RequestForm::GetTokenInQueryWithHeaders:
      query.emplace_back(endpoint_.tokenParameter, accessToken_.value_or(currentAccessToken()));
      break;
    case RequestForm::GetClientInQuery:
      query.emplace_back("client_id", AppSettings::shared().clientId());
      query.emplace_back("client_secret", AppSettings::shared().clientSecret());
      break;
    default:
      break;
  }
  query.insert(query.end(), query_.begin(), query_.end());
  std::string address =
      Url::appendingPathSegments(AppSettings::shared().apiBaseAddress() + endpoint_.path, ids_);
  return Url::appendingQuery(std::move(address), query);
}

std::shared_ptr<HttpRequest> ServiceRequest::build() const {
  auto request = HttpRequest::requestWithURL(url());
  request->setTimeOutSeconds(endpoint_.timeOutSeconds);
  if (hasJsonBody() || endpoint_.form == RequestForm::GetTokenInQueryWithHeaders) {
    request->addRequestHeader("Content-type", "application/json");
    request->addRequestHeader("USER_AGENT", "User-Agent");
  }
  if (hasJsonBody()) {
    request->setRequestMethod("POST");
    request->appendPostData(body().dump());
  }
  return request;
}

ServiceOutcome ServiceRequest::runSynchronous() const {
  auto request = build();
  request->startSynchronous();
  return outcomeOf(endpoint_, std::move(request));
}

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
  if (auto error = outcome.request->error()) {
    outcome.transportError = error->code;
    return outcome;
  }
  outcome.reply = outcome.request->responseString();
  outcome.json = ordered_json::parse(outcome.reply, nullptr, false);
  outcome.succeeded = passes(endpoint, outcome.reply, outcome.json);
  return outcome;
}

bool ServiceRequest::passes(const ServiceEndpoint& endpoint, const std::string& reply,
                            const ordered_json& json) {
  auto member = [&](const char* key) -> ordered_json {
    return json.is_object() && json.contains(key) ? json[key] : ordered_json();
  };
  switch (endpoint.test) {
    case SuccessTest::None:
      return true;
    case SuccessTest::ContainsError:
      return !replyContainsError(reply);
    case SuccessTest::ResultIsOne: {
      auto result = member("result");
      return (result.is_number() && result == 1) || (result.is_string() && result == "1");
    }
    case SuccessTest::MsgIs: {
      auto msg = member("msg");
      return msg.is_string() && msg.get<std::string>() == endpoint.expectedMsg;
    }
    case SuccessTest::ErrorIsEmpty: {
      auto error = member("error");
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
  auto json = ordered_json::parse(reply, nullptr, false);
  if (json.is_discarded()) return reply.find("error") != std::string_view::npos;
  return json.is_object() && json.contains("error");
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
