#pragma once

#include <optional>
#include <string>
#include <utility>

namespace zorbe::platform {

// A load of a web view: the address asked for and the address of the document it belongs to (for
// a document itself, the same address).
struct URLRequest {
  URLRequest(std::string url = {}, std::string mainDocumentURL = {})
      : url(std::move(url)), mainDocumentURL(std::move(mainDocumentURL)) {}

  std::string url;
  std::string mainDocumentURL;
};

// A response served from a URL cache: the body with its media type and text encoding.
struct CachedURLResponse {
  std::string url;
  std::string MIMEType;
  long long expectedContentLength = 0;
  std::optional<std::string> textEncodingName;
  std::string data;
};

}  // namespace zorbe::platform
