#pragma once

#include <optional>
#include <string>

namespace zorbe {

// The two small files of the sign-in in the Library folder: "lastuserid.txt" (the id of the user
// whose information was fetched last) and "userguid.txt" (the temporary user's device code). Both
// hold UTF-8 text and nothing else, written atomically; the Library folder is created when missing.
class AccountFiles {
 public:
  static std::optional<std::string> readLastUserID();
  static bool writeLastUserID(const std::string& userID);
  static std::optional<std::string> readDeviceCode();
  static bool writeDeviceCode(const std::string& code);
  // A new random device code in the platform's UUID text form: 36 characters, upper-case
  // hexadecimal digits and hyphens (version 4).
  static std::string newDeviceCode();
};

}  // namespace zorbe
