#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/text/BoundedJson.h"

namespace zorbe::standin::test {

// One plain request to the stand-in (through the fixture's host map) and what came back.
struct Call {
  int status = 0;
  std::string body;
  // Set when the request itself failed, in which case status and body say nothing reliable; check
  // it first.
  std::optional<platform::HttpRequest::Error> error;
  nlohmann::ordered_json json() const { return platform::BoundedJson::parse(body).value; }
};

inline Call call(const std::string& method, const std::string& target, const std::string& body = {}) {
  auto request = platform::HttpRequest::requestWithURL("http://api.zorbe.test" + target);
  request->setRequestMethod(method);
  // Without a body neither the content type nor any post data is set.
  if (!body.empty()) {
    request->addRequestHeader("Content-type", "application/json");
    request->appendPostData(body);
  }
  request->startSynchronous();
  return {request->responseStatusCode(), request->responseString(), request->error()};
}

// Drops status and error, so use call() where those matter.
inline nlohmann::ordered_json post(const std::string& path, const nlohmann::ordered_json& body) {
  return call("POST", path, body.dump()).json();
}

inline nlohmann::ordered_json get(const std::string& target) { return call("GET", target).json(); }

}  // namespace zorbe::standin::test
