#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/ServiceRequest.h"
#include "platform/store/Sandbox.h"
#include "tests/support/DatabaseSandbox.h"

namespace zorbe::fuzz {

nlohmann::ordered_json replyOf(const std::uint8_t* data, std::size_t size) {
  return ServiceRequest::parseReply(textOf(data, size));
}

void prepareDatabase() {
  // Kept to the end of the process: the database's own statics go before a static sandbox would,
  // so only its folder is removed at exit.
  static DatabaseSandbox* const sandbox = [] {
    auto* made = new DatabaseSandbox;
    made->signInAs("1001", "7");
    static const std::filesystem::path root = platform::Sandbox::root();
    std::atexit([] {
      std::error_code error;
      std::filesystem::remove_all(root, error);
    });
    return made;
  }();
  (void)sandbox;
}

}  // namespace zorbe::fuzz
