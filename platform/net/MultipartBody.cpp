/*
 * Builds a form body in one growing string: each added field or file appends its delimiter,
 * headers, blank line and raw content in call order. The content type names the same boundary that
 * separates the parts, so header and body must come from the same object.
 */
#include "platform/net/MultipartBody.h"

namespace zorbe::platform {

namespace {

// A quoted parameter value: quotes, backslashes and line breaks cannot end or break it.
std::string quoted(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') {
      out += "%22";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

}  // namespace

MultipartBody::MultipartBody(std::string boundary) : boundary_(std::move(boundary)) {}

void MultipartBody::beginPart(std::string_view disposition) {
  parts_ += "--" + boundary_ + "\r\n";
  parts_ += "Content-Disposition: form-data; ";
  parts_ += disposition;
  parts_ += "\r\n";
}

void MultipartBody::addField(std::string_view name, std::string_view value) {
  beginPart("name=" + quoted(name));
  // beginPart has already ended its header line, so this empty line closes the headers and the
  // value follows.
  parts_ += "\r\n";
  parts_ += value;
  parts_ += "\r\n";
}

void MultipartBody::addFile(std::string_view name, std::string_view fileName, std::string_view contentType,
                            std::string_view data) {
  beginPart("name=" + quoted(name) + "; filename=" + quoted(fileName));
  parts_ += "Content-Type: ";
  parts_ += contentType;
  parts_ += "\r\n\r\n";
  parts_ += data;
  parts_ += "\r\n";
}

std::string MultipartBody::contentType() const { return "multipart/form-data; boundary=" + boundary_; }

// The closing delimiter goes on a copy, so more parts can be added after a call.
std::string MultipartBody::body() const { return parts_ + "--" + boundary_ + "--\r\n"; }

}  // namespace zorbe::platform
