#pragma once

#include <string>
#include <string_view>

namespace zorbe::platform {

// A multipart/form-data body (RFC 7578) with text fields and files, closed by the final delimiter.
// The photo upload writes its own body byte for byte instead.
class MultipartBody {
 public:
  explicit MultipartBody(std::string boundary = "zorbe-form-boundary-7d4a6d158c9");

  void addField(std::string_view name, std::string_view value);
  void addFile(std::string_view name, std::string_view fileName, std::string_view contentType,
               std::string_view data);

  // "multipart/form-data; boundary=..."
  std::string contentType() const;
  // The parts and the closing delimiter.
  std::string body() const;

 private:
  void beginPart(std::string_view disposition);

  std::string boundary_;
  std::string parts_;
};

}  // namespace zorbe::platform
