/*
 * Builds, escapes and takes apart URLs as plain text, without a full parser and without throwing
 * on malformed input. Queries and path segments go through one percent-encoder before they are
 * joined, while a whole address gets a gentler escaping that leaves its delimiters alone. Host and
 * port lookups share one helper that cuts out the part between "://" and the path.
 */
#include "platform/net/Url.h"

#include <cctype>

namespace zorbe::platform {

namespace {

// Takes an unsigned char because std::isalnum is undefined for negative values, which a plain char
// may hold for bytes from 0x80 up.
bool isUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The authority of an absolute URL ("user@host:port"), or empty.
std::string_view authority(std::string_view url) {
  auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  auto rest = url.substr(scheme + 3);
  auto end = rest.find_first_of("/?#");
  auto result = rest.substr(0, end);
  if (auto at = result.rfind('@'); at != std::string_view::npos) result = result.substr(at + 1);
  return result;
}

}  // namespace

std::string Url::encode(std::string_view value) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    if (isUnreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // The high half of the byte comes first: a space, 0x20, becomes "%20".
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    }
  }
  return out;
}

std::string Url::decode(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Both digits must lie inside the text, so "%4" at the end is copied as it is, while "%41"
    // becomes "A" and the index skips its two digits.
    if (value[i] == '%' && i + 2 < value.size()) {
      int high = hexValue(value[i + 1]), low = hexValue(value[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(value[i]);
  }
  return out;
}

std::string Url::queryString(const Query& query) {
  std::string out;
  for (const auto& [name, value] : query) {
    if (!out.empty()) out.push_back('&');
    out += encode(name);
    out.push_back('=');
    out += encode(value);
  }
  return out;
}

std::optional<std::string> Url::appendingPathSegments(std::string base,
                                                      const std::vector<std::string>& segments) {
  for (const auto& segment : segments) {
    // Encoding could not neutralise the dot segments, since "." is unreserved and comes out
    // unchanged. A slash needs no check: "a/b" becomes the single segment "a%2Fb".
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    base.push_back('/');
    base += encode(segment);
  }
  return base;
}

std::string Url::appendingQuery(std::string url, const Query& query) {
  if (query.empty()) return url;
  url.push_back(url.find('?') == std::string::npos ? '?' : '&');
  return url + queryString(query);
}

bool Url::isWellFormedId(std::string_view value) {
  if (value.empty() || value.size() > 64) return false;
  for (unsigned char c : value) {
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

std::string Url::host(std::string_view url) {
  auto hostPort = authority(url);
  // An IPv6 host contains colons itself, so it is cut at its bracket, which stays in the result:
  // "[::1]:80" gives "[::1]".
  if (!hostPort.empty() && hostPort.front() == '[') {
    auto close = hostPort.find(']');
    return std::string(hostPort.substr(0, close == std::string_view::npos ? hostPort.size() : close + 1));
  }
  return std::string(hostPort.substr(0, hostPort.find(':')));
}

std::string Url::hostAndPort(std::string_view url) {
  auto hostPort = authority(url);
  if (hostPort.empty()) return {};
  auto closing = hostPort.rfind(']');
  auto colon = hostPort.rfind(':');
  if (colon != std::string_view::npos && (closing == std::string_view::npos || colon > closing)) {
    return std::string(hostPort);
  }
  bool https = url.substr(0, 6) == "https:";
  return std::string(hostPort) + (https ? ":443" : ":80");
}

std::string Url::escapedOnce(std::string_view address) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  std::string out;
  out.reserve(address.size());
  for (std::size_t i = 0; i < address.size(); ++i) {
    const auto byte = static_cast<unsigned char>(address[i]);
    // A "%" is escaped only when two hex digits do not follow: "50% a%20b" becomes
    // "50%25%20a%20b", and a second pass changes nothing.
    const bool escape =
        byte >= 0x80 || byte <= 0x20 || byte == 0x7F ||
        std::string_view("\"<>\\^`{|}").find(static_cast<char>(byte)) != std::string_view::npos ||
        (byte == '%' && !(i + 2 < address.size() && isHex(address[i + 1]) && isHex(address[i + 2])));
    if (escape) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

}  // namespace zorbe::platform
