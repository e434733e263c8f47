#pragma once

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
  // The boundary of a "multipart/form-data; boundary=..." content type; nullopt for another type.
  static std::optional<std::string> boundaryOf(std::string_view contentType);
  // The parts; nullopt when the body has no delimiter or a part has no header end.
  static std::optional<std::vector<MultipartPart>> parse(std::string_view body, std::string_view boundary);
  static const MultipartPart* find(const std::vector<MultipartPart>& parts, std::string_view name);
};

}  // namespace zorbe::standin
