/*
 * Reads the boundary out of a content type, splits a form body at it and looks up parts by name. A
 * caller passes the result of boundaryOf to parse and the parts to find. The parts own copies of
 * their bytes, so they outlive the body.
 */
#include "standin/Multipart.h"

#include <strings.h>

namespace zorbe::standin {

namespace {

// The value of `key="..."` (or key=value) in a header's parameters.
std::string parameter(std::string_view header, std::string_view key) {
  std::string needle = std::string(key) + "=";
  std::size_t at = 0;
  while ((at = header.find(needle, at)) != std::string_view::npos) {
    // The key must begin a parameter. In `filename="a.jpg"; name="photo"` the first "name="
    // follows an "e" and is passed over, so the key "name" gives "photo".
    bool starts = at == 0 || header[at - 1] == ' ' || header[at - 1] == ';';
    at += needle.size();
    if (!starts) continue;
    if (at < header.size() && header[at] == '"') {
      auto close = header.find('"', at + 1);
      return std::string(
          header.substr(at + 1, close == std::string_view::npos ? std::string_view::npos : close - at - 1));
    }
    auto end = header.find(';', at);
    return std::string(header.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
  }
  return {};
}

}  // namespace

std::optional<std::string> Multipart::boundaryOf(std::string_view contentType) {
  // The length test comes first because a string_view need not end in a null, and strncasecmp
  // could otherwise read past it.
  if (contentType.size() < 19 || strncasecmp(contentType.data(), "multipart/form-data", 19) != 0)
    return std::nullopt;
  std::string boundary = parameter(contentType, "boundary");
  if (boundary.empty()) return std::nullopt;
  return boundary;
}

std::optional<std::vector<MultipartPart>> Multipart::parse(std::string_view body, std::string_view boundary) {
  const std::string delimiter = "--" + std::string(boundary);
  std::vector<MultipartPart> parts;
  auto at = body.find(delimiter);
  if (at == std::string_view::npos) return std::nullopt;
  while (true) {
    at += delimiter.size();
    if (body.substr(at, 2) == "--") break;  // the closing delimiter
    if (body.substr(at, 2) == "\r\n") at += 2;
    if (at >= body.size()) break;  // a plain delimiter line at the end
    // Checked only once another part is due, so 64 parts followed by a closing delimiter still
    // pass and a 65th refuses the whole body.
    if (parts.size() == kMaxParts) return std::nullopt;
    auto headersEnd = body.find("\r\n\r\n", at);
    if (headersEnd == std::string_view::npos) return std::nullopt;
    MultipartPart part;
    std::string_view headers = body.substr(at, headersEnd - at);
    std::size_t lineStart = 0;
    while (lineStart <= headers.size()) {
      auto lineEnd = headers.find("\r\n", lineStart);
      std::string_view line = headers.substr(
          lineStart, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - lineStart);
      auto colon = line.find(':');
      if (colon != std::string_view::npos) {
        std::string_view name = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        // strncasecmp covers only the length of the name found, so a shorter "Content" would match
        // too; the size test rules that out.
        if (strncasecmp(name.data(), "Content-Disposition", name.size()) == 0 && name.size() == 19) {
          part.name = parameter(value, "name");
          part.fileName = parameter(value, "filename");
        } else if (strncasecmp(name.data(), "Content-Type", name.size()) == 0 && name.size() == 12) {
          part.contentType = std::string(value);
        }
      }
      if (lineEnd == std::string_view::npos) break;
      lineStart = lineEnd + 2;
    }
    auto dataStart = headersEnd + 4;
    // The line break before a delimiter belongs to the delimiter, so "hi\r\n--B" gives the data
    // "hi". Data with no delimiter after it refuses the body.
    auto next = body.find("\r\n" + delimiter, dataStart);
    if (next == std::string_view::npos) return std::nullopt;
    part.data = std::string(body.substr(dataStart, next - dataStart));
    parts.push_back(std::move(part));
    // Steps over the line break only, as the loop's head expects to stand on the delimiter.
    at = next + 2;
  }
  return parts;
}

// The first of several parts with the same name wins. The pointer refers into the caller's vector
// and is valid only as long as that stays unchanged.
const MultipartPart* Multipart::find(const std::vector<MultipartPart>& parts, std::string_view name) {
  for (const auto& part : parts) {
    if (part.name == name) return &part;
  }
  return nullptr;
}

}  // namespace zorbe::standin
