/*
 * Keeps two short sign-in texts as files in the sandbox's library folder and makes random device
 * codes. Reads and writes take their path from the same helper, which first creates the folder, so
 * neither needs an earlier call. A new code is only returned; storing it is a separate write.
 */
#include "accounts/AccountFiles.h"

#include <sodium.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"

namespace zorbe {

namespace {

std::filesystem::path libraryFile(const char* name) {
  std::error_code error;
  // The error_code form reports failure without throwing; a folder that already exists is no
  // error.
  std::filesystem::create_directories(platform::Sandbox::library(), error);
  return platform::Sandbox::library() / name;
}

bool write(const char* name, const std::string& content) {
  bool ok = platform::writeFileAtomically(libraryFile(name), content);
  if (!ok) {
    platform::log::warn("写入{}失败", name);
  }
  return ok;
}

}  // namespace

std::optional<std::string> AccountFiles::readLastUserID() {
  return platform::readFile(libraryFile("lastuserid.txt"));
}

bool AccountFiles::writeLastUserID(const std::string& userID) { return write("lastuserid.txt", userID); }

std::optional<std::string> AccountFiles::readDeviceCode() {
  return platform::readFile(libraryFile("userguid.txt"));
}

bool AccountFiles::writeDeviceCode(const std::string& code) { return write("userguid.txt", code); }

std::string AccountFiles::newDeviceCode() {
  if (sodium_init() < 0) {
    platform::log::error("随机数初始化失败");
  }
  std::array<unsigned char, 16> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  // Version bits: 0xAB becomes 0x0B, then 0x4B.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  // Variant bits: 0xFF becomes 0x3F, then 0xBF.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  std::string code;
  // Two hex digits and the terminating null.
  char digits[3];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      code += '-';
    }
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    code += digits;
  }
  return code;
}

}  // namespace zorbe
