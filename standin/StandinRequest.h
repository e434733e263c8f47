#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorbe::standin {

// One request as the stand-in service received it.
struct StandinRequest {
  std::string method;
  std::string host;                                          // the "Host" header
  std::string path;                                          // decoded
  std::string target;                                        // path and query as sent
  std::vector<std::pair<std::string, std::string>> query;    // decoded, in order
  std::vector<std::pair<std::string, std::string>> headers;  // by name
  std::string body;                                          // raw bytes
  int remotePort = 0;

  // The query of a request target in the order sent, decoded ("+" is a space, as in forms).
  static std::vector<std::pair<std::string, std::string>> queryOf(const std::string& target);
  // The first query parameter of that name; nullopt when absent.
  std::optional<std::string> param(const std::string& name) const;
  // The first header of that name, without regard to case; nullopt when absent.
  std::optional<std::string> header(const std::string& name) const;
  // The body as JSON; discarded when it is not JSON or nests deeper than platform::BoundedJson allows (the
  // server answers such a body with an error before any handler sees it).
  nlohmann::ordered_json json() const;
  // The access token from the query or the JSON body, in either spelling ("accessToken",
  // "accesstoken"); empty when there is none.
  std::string accessToken() const;
  // The record as JSON (what GET /_standin/requests lists).
  nlohmann::ordered_json toJson() const;
};

// A reply of a handler.
struct StandinReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;  // further headers of the reply

  static StandinReply json(const nlohmann::ordered_json& value, int status = 200);
  static StandinReply text(std::string value, int status = 200);
  // The stand-in's clear error reply: {"error": code, "msg": message}.
  static StandinReply error(const std::string& code, const std::string& message, int status = 400);
};

}  // namespace zorbe::standin
