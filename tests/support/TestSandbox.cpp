/*
 * Drops the shared stores before the root changes and again before its folder is deleted, so none
 * carries over between roots.
 */
#include "tests/support/TestSandbox.h"

#include <system_error>

#include "platform/store/Sandbox.h"
#include "platform/store/SecureStore.h"
#include "platform/store/UserDefaults.h"

namespace zorbe {

namespace {
void dropStores() {
  platform::UserDefaults::resetStandard();
  platform::SecureStore::resetShared();
}
}  // namespace

TestSandbox::TestSandbox() : root_(platform::Sandbox::makeTemporaryRoot()) {
  dropStores();
  platform::Sandbox::setRoot(root_, ZORBE_DEFAULT_BUNDLE_DIR);
}

TestSandbox::~TestSandbox() {
  dropStores();
  // With an error code, a failed removal does not throw from the destructor.
  std::error_code error;
  std::filesystem::remove_all(root_, error);
}

}  // namespace zorbe
