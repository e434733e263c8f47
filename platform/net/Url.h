#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorbe::platform {

// Building URLs from parts. Every query value and path segment is percent-encoded, so a value never
// changes the shape of a URL; ids and tokens made of letters, digits, "-", "_", "." and "~" come out
// unchanged.
class Url {
 public:
  using Query = std::vector<std::pair<std::string, std::string>>;

  // Percent-encodes everything but the unreserved characters (RFC 3986).
  static std::string encode(std::string_view value);
  // Decodes %XX escapes ("+" stays "+"); a malformed escape is kept as it stands.
  static std::string decode(std::string_view value);
  // An address as a person or a notice wrote it, made fit to load: every byte that cannot stand in
  // an address (outside ASCII, controls, space, and " < > \ ^ ` { | }) and every "%" that does not
  // begin a "%XX" escape is percent-encoded as UTF-8; everything else, existing escapes included,
  // stays, so an address escaped already comes out unchanged.
  static std::string escapedOnce(std::string_view address);
  // "name=value&name=value" with both sides encoded.
  static std::string queryString(const Query& query);
  // base + "/" + encoded segment for each segment; nullopt when a segment is empty, "." or "..", which
  // would move the address to another path.
  static std::optional<std::string> appendingPathSegments(std::string base,
                                                          const std::vector<std::string>& segments);
  // url + "?" + query (or "&" when url already has a query); url unchanged for an empty query.
  static std::string appendingQuery(std::string url, const Query& query);
  // Whether a text from a reply may stand as an id in a path or a file name: 1 to 64 letters,
  // digits, "-" or "_".
  static bool isWellFormedId(std::string_view value);
  // The host of an absolute URL ("http://h:1/x" -> "h"); empty when there is none.
  static std::string host(std::string_view url);
  // "host:port" of an absolute URL, the port defaulting from the scheme.
  static std::string hostAndPort(std::string_view url);
};

}  // namespace zorbe::platform
