/*
 * Keeps named secrets in memory and mirrors them to an encrypted file, with the key in a second
 * file in the same folder. Construction loads both; lookups then read memory alone, and every
 * change seals and rewrites the complete set before memory takes it over. One mutex guards each
 * store's contents, and a separate one guards the creation and replacement of the shared store.
 */
#include "platform/store/SecureStore.h"

#include <sodium.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"

namespace zorbe::platform {

namespace fs = std::filesystem;

namespace {

using Key = std::string;  // crypto_secretbox_KEYBYTES bytes
using Items = std::map<std::string, std::string>;

// Only the owning user may enter the folder or read and write the two files.
constexpr int kFolderMode = 0700;
constexpr int kFileMode = 0600;
constexpr char kMagic[] = "ZKS1";  // leads the items file: format version 1
constexpr std::size_t kMagicSize = sizeof kMagic - 1;

// Overwrites a text's bytes before its memory is given back.
void wipe(std::string& s) {
  // The bytes must be zeroed before clear(), which sets the size to 0 and can leave them in the
  // buffer. sodium_memzero is not optimised away as a plain memset could be.
  if (!s.empty()) sodium_memzero(s.data(), s.size());
  s.clear();
}

std::mutex& sharedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unique_ptr<SecureStore>& sharedSlot() {
  static std::unique_ptr<SecureStore> slot;
  return slot;
}

// Expects the magic, the nonce, then the authentication tag with the ciphertext. With 4, 24 and 16
// bytes, anything under 44 is refused before the subtraction for the plain size could wrap around.
// A wrong key or an altered box fails authentication and gives nullopt.
std::optional<Items> decrypt(const std::string& bytes, const Key& key) {
  constexpr std::size_t header = kMagicSize + crypto_secretbox_NONCEBYTES;
  if (bytes.size() < header + crypto_secretbox_MACBYTES || bytes.compare(0, kMagicSize, kMagic) != 0) {
    return std::nullopt;
  }
  const auto* nonce = reinterpret_cast<const unsigned char*>(bytes.data() + kMagicSize);
  const auto* box = reinterpret_cast<const unsigned char*>(bytes.data() + header);
  const std::size_t boxSize = bytes.size() - header;
  std::string plain(boxSize - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box, boxSize, nonce,
                                 reinterpret_cast<const unsigned char*>(key.data())) != 0) {
    return std::nullopt;
  }
  // Without exceptions, malformed JSON yields a discarded value, which the object test below
  // rejects.
  auto json = nlohmann::json::parse(plain, nullptr, /*allow_exceptions=*/false);
  wipe(plain);
  if (!json.is_object()) return std::nullopt;
  Items items;
  for (auto& [name, value] : json.items()) {
    if (value.is_string()) items[name] = value.get<std::string>();
  }
  return items;
}

std::string encrypt(const Items& items, const Key& key) {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [name, value] : items) json[name] = value;
  // Invalid UTF-8 is replaced by the substitute character here; the default handler would throw.
  std::string plain = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  json.clear();
  std::string bytes(kMagicSize + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                    '\0');
  bytes.replace(0, kMagicSize, kMagic);
  auto* nonce = reinterpret_cast<unsigned char*>(bytes.data() + kMagicSize);
  // Each save draws a new nonce, because secretbox must never use one twice with the same key. It
  // is not secret and is stored in front of the box for decrypt.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                        reinterpret_cast<const unsigned char*>(key.data()));
  wipe(plain);
  return bytes;
}

}  // namespace

struct SecureStore::State {
  fs::path folder;
  fs::path keyFile;
  fs::path itemsFile;
  mutable std::mutex mutex;
  Key key;  // empty until there is a usable key
  Items items;

  ~State() {
    wipe(key);
    for (auto& [name, value] : items) wipe(value);
  }

  bool prepareFolder() {
    std::error_code error;
    fs::create_directories(folder, error);
    // chmod also runs on a folder that already existed, so its mode is set again before each save.
    if (error || ::chmod(folder.c_str(), kFolderMode) != 0) {
      log::error("Secure store: cannot prepare the folder {}", folder.string());
      return false;
    }
    return true;
  }

  void load() {
    auto storedKey = readFile(keyFile);
    // A key of any other length is ignored and leaves the store keyless, so the next save makes a
    // new one.
    if (storedKey && storedKey->size() == crypto_secretbox_KEYBYTES) key = std::move(*storedKey);
    if (storedKey) wipe(*storedKey);
    std::error_code error;
    if (!fs::exists(itemsFile, error)) return;
    auto bytes = readFile(itemsFile);
    auto loaded = bytes && !key.empty() ? decrypt(*bytes, key) : std::nullopt;
    // Reached when the items file exists but the key is missing or the file cannot be read or
    // opened. The file stays until the next successful save replaces it with what memory holds
    // then.
    if (!loaded) {
      log::error("Secure store: the items in {} cannot be read with this store's key; starting empty",
                 itemsFile.string());
      return;
    }
    items = std::move(*loaded);
  }

  // The key of this store, made and written the first time it is needed.
  bool ensureKey() {
    if (!key.empty()) return true;
    if (!prepareFolder()) return false;
    Key fresh(crypto_secretbox_KEYBYTES, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(fresh.data()));
    // The key reaches the disk before anything is sealed with it. An interruption in between
    // leaves a key without items, which loads as an empty store.
    if (!writeFileAtomically(keyFile, fresh, kFileMode)) {
      wipe(fresh);
      return false;
    }
    key = std::move(fresh);
    return true;
  }

  bool save(const Items& next) {
    // ensureKey returns early once a key is held, so the folder is prepared here too in case it
    // has gone since. Callers hold the mutex.
    if (!ensureKey() || !prepareFolder()) return false;
    return writeFileAtomically(itemsFile, encrypt(next, key), kFileMode);
  }
};

SecureStore& SecureStore::shared() {
  std::lock_guard lock(sharedMutex());
  auto& slot = sharedSlot();
  // The sandbox path is read only when the store is built, so a changed root takes effect after
  // resetShared. That call also ends the life of references returned earlier.
  if (!slot) slot = std::make_unique<SecureStore>(Sandbox::library() / "Keychain");
  return *slot;
}

void SecureStore::resetShared() {
  std::lock_guard lock(sharedMutex());
  sharedSlot().reset();
}

SecureStore::SecureStore(fs::path folder) : state_(std::make_unique<State>()) {
  // sodium_init returns 1 when it has already run, so building further stores is no error.
  if (sodium_init() < 0) log::error("Secure store: libsodium cannot start");
  state_->keyFile = folder / "store.key";
  state_->itemsFile = folder / "items.sealed";
  // The folder is moved last because both file paths above are derived from it.
  state_->folder = std::move(folder);
  state_->load();
}

SecureStore::~SecureStore() = default;

std::optional<std::string> SecureStore::item(const std::string& name) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->items.find(name);
  if (it == state_->items.end()) return std::nullopt;
  return it->second;
}

bool SecureStore::setItem(const std::string& name, const std::string& value) {
  std::lock_guard lock(state_->mutex);
  // The change is made on a copy, so a failed save leaves memory as it was. After the swap, the
  // copy holds the previous values, which are wiped.
  Items next = state_->items;
  next[name] = value;
  if (!state_->save(next)) return false;
  state_->items.swap(next);
  for (auto& [itemName, old] : next) wipe(old);
  return true;
}

bool SecureStore::removeItem(const std::string& name) {
  std::lock_guard lock(state_->mutex);
  // Removing an absent name succeeds without writing, and so creates no key or folder.
  if (!state_->items.count(name)) return true;
  Items next = state_->items;
  next.erase(name);
  if (!state_->save(next)) return false;
  state_->items.swap(next);
  for (auto& [itemName, old] : next) wipe(old);
  return true;
}

}  // namespace zorbe::platform
