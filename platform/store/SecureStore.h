#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zorbe::platform {

// Secret text items by name (the phone platform's keychain). The items are encrypted with libsodium
// (secretbox) in a 0600 file of a 0700 folder, the key in its own 0600 file. Nothing of it is ever
// written in plain text or logged. Thread-safe.
class SecureStore {
 public:
  // The application's store, under the sandbox's Library folder; resetShared() drops it (tests).
  static SecureStore& shared();
  static void resetShared();

  explicit SecureStore(std::filesystem::path folder);
  ~SecureStore();

  std::optional<std::string> item(const std::string& name) const;
  // False when the store could not be written; the store then keeps its earlier items.
  bool setItem(const std::string& name, const std::string& value);
  // True when the item is gone (also when there was none); false when the store could not be written.
  bool removeItem(const std::string& name);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zorbe::platform
