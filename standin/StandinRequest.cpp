/*
 * Gives handlers a plain view of a request and builds their replies. queryOf splits a target into
 * decoded pairs, which param then searches, while json parses the body anew at each call.
 * accessToken draws on both, the query before the body. On the way out, error goes through
 * StandinReply::json, and text sets its own content type.
 */
#include "standin/StandinRequest.h"

#include <strings.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/net/Url.h"
#include "platform/text/BoundedJson.h"
#include "platform/text/Text.h"

namespace zorbe::standin {

using nlohmann::ordered_json;

std::vector<std::pair<std::string, std::string>> StandinRequest::queryOf(const std::string& target) {
  std::vector<std::pair<std::string, std::string>> query;
  auto mark = target.find('?');
  if (mark == std::string::npos) return query;
  auto decode = [](std::string part) {
    // Plus signs must become spaces before percent decoding: "a+b%2Bc" gives "a b+c", whereas the
    // other order would lose the encoded plus.
    std::replace(part.begin(), part.end(), '+', ' ');
    return platform::Url::decode(part);
  };
  for (const auto& pair : platform::text::split(target.substr(mark + 1), "&")) {
    if (pair.empty()) continue;
    // Splitting comes before decoding, so an encoded "&" or "=" stays part of its value. The first
    // "=" divides the pair: "a=b=c" gives "a" and "b=c".
    auto equals = pair.find('=');
    if (equals == std::string::npos) {
      query.emplace_back(decode(pair), "");
    } else {
      query.emplace_back(decode(pair.substr(0, equals)), decode(pair.substr(equals + 1)));
    }
  }
  return query;
}

// Names are compared exactly, and the first of several equal names wins.
std::optional<std::string> StandinRequest::param(const std::string& name) const {
  for (const auto& [key, value] : query) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::optional<std::string> StandinRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    // HTTP header names ignore case, unlike the query names in param.
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return std::nullopt;
}

ordered_json StandinRequest::json() const { return platform::BoundedJson::parse(body).value; }

std::string StandinRequest::accessToken() const {
  for (const char* spelling : {"accessToken", "accesstoken"}) {
    // An empty token in the query is passed over, so the other spelling or the body can still
    // supply one.
    if (auto token = param(spelling); token && !token->empty()) return *token;
  }
  auto parsed = json();
  if (parsed.is_object()) {
    for (const char* spelling : {"accessToken", "accesstoken"}) {
      if (parsed.contains(spelling) && parsed[spelling].is_string())
        return parsed[spelling].get<std::string>();
    }
  }
  return {};
}

ordered_json StandinRequest::toJson() const {
  ordered_json queryJson = ordered_json::array();
  // Pairs become two-element arrays, not object members, so that repeated names and their order
  // survive.
  for (const auto& [key, value] : query) queryJson.push_back({key, value});
  ordered_json headersJson = ordered_json::array();
  for (const auto& [key, value] : headers) headersJson.push_back({key, value});
  return {{"method", method},   {"host", host},           {"path", path}, {"target", target},
          {"query", queryJson}, {"headers", headersJson}, {"body", body}};
}

StandinReply StandinReply::json(const ordered_json& value, int status) {
  StandinReply reply;
  reply.status = status;
  // With the replace handler, invalid UTF-8 in a string turns into the replacement character; the
  // default handler would throw.
  reply.body = value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  return reply;
}

StandinReply StandinReply::text(std::string value, int status) {
  StandinReply reply;
  reply.status = status;
  reply.body = std::move(value);
  reply.contentType = "text/plain; charset=utf-8";
  return reply;
}

StandinReply StandinReply::error(const std::string& code, const std::string& message, int status) {
  return json({{"error", code}, {"msg", message}}, status);
}

}  // namespace zorbe::standin
