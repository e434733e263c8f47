// The stand-in's multipart reader: the content type's boundary, then the body's parts.
#include "fuzz/FuzzSupport.h"
#include "standin/Multipart.h"

using namespace zorbe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first line is the content type, the rest the body.
  const auto text = fuzz::textOf(data, size);
  const auto end = text.find('\n');
  const auto contentType = text.substr(0, end);
  const auto body = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  if (const auto boundary = standin::Multipart::boundaryOf(contentType)) {
    if (const auto parts = standin::Multipart::parse(body, *boundary))
      standin::Multipart::find(*parts, "file");
  }
  if (const auto parts = standin::Multipart::parse(body, "B")) standin::Multipart::find(*parts, "file");
  return 0;
}
