// The stand-in's request reading: the target's query, the headers, the JSON body and its token.
#include <nlohmann/json.hpp>

#include "fuzz/FuzzSupport.h"
#include "standin/StandinRequest.h"

using namespace zorbe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Line 1: the target; then header lines "Name: value" up to an empty line; the rest is the body.
  const std::string text(fuzz::textOf(data, size));
  standin::StandinRequest request;
  request.method = "POST";
  std::size_t at = 0;
  auto nextLine = [&](std::string& line) {
    if (at >= text.size()) return false;
    auto end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    line = text.substr(at, end - at);
    at = end + 1;
    return true;
  };
  std::string line;
  if (nextLine(line)) {
    request.target = line;
    request.path = line.substr(0, line.find('?'));
  }
  while (nextLine(line) && !line.empty()) {
    const auto colon = line.find(':');
    request.headers.emplace_back(line.substr(0, colon),
                                 colon == std::string::npos ? "" : line.substr(colon + 1));
  }
  if (at < text.size()) request.body = text.substr(at);
  request.query = standin::StandinRequest::queryOf(request.target);
  request.param("accessToken");
  request.header("content-type");
  request.json();
  request.accessToken();
  request.toJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return 0;
}
