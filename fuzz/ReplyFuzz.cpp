// Any reply text through the one parsing entry point and every success test of the endpoints.
#include "app/ServiceEndpoints.h"
#include "fuzz/FuzzSupport.h"
#include "reports/DoQuestionRank.h"

using namespace zorbe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = fuzz::textOf(data, size);
  const auto json = ServiceRequest::parseReply(text);
  const bool containsError = ServiceRequest::replyContainsError(text);
  for (const auto& [name, endpoint] : endpoints::all()) {
    ServiceRequest::passes(*endpoint, std::string(text), json);
    ServiceRequest::passes(*endpoint, json, containsError);
  }
  ServiceRequest::resultValue(json);
  DoQuestionRank::readReply(text);
  return 0;
}
