#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorbe::standin {

// A multipart/form-data body. The parser accepts a body whose last delimiter is a closing one
// ("--B--") as well as one that ends with a plain delimiter line ("--B" CRLF), as the
// application's photo upload writes it.
struct MultipartPart {
  std::string name;
  std::string fileName;
  std::string contentType;
  std::string data;
};

class Multipart {
 public:
  // More parts than any form of the application has; a body of more is refused rather than turned
  // into a record per part (an empty part takes a dozen bytes of body and ten times that as a record).
  static constexpr std::size_t kMaxParts = 64;

  // The boundary of a "multipart/form-data; boundary=..." content type; nullopt for another type.
  static std::optional<std::string> boundaryOf(std::string_view contentType);
  // The parts; nullopt when the body has no delimiter, a part has no header end or there are more
  // than kMaxParts parts.
  static std::optional<std::vector<MultipartPart>> parse(std::string_view body, std::string_view boundary);
  static const MultipartPart* find(const std::vector<MultipartPart>& parts, std::string_view name);
};

}  // namespace zorbe::standin
