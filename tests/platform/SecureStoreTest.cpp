/*
 * Drives SecureStore against real files in a sandbox folder and inspects the result from outside
 * the class: item values, file modes, raw bytes and log lines. Building another SecureStore on the
 * same folder stands for a restart, so what the second one returns must have come from disk. The
 * damage cases alter the files between two such instances and expect lost items to read as absent
 * while the folder stays usable.
 */
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <functional>

#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"
#include "platform/store/SecureStore.h"
#include "tests/support/TestSandbox.h"

namespace zorbe::platform {
namespace {

namespace fs = std::filesystem;

// Plain ASCII, so that a byte search through the files and the log would find it if it were ever
// written unencrypted.
const std::string kSecret = "tok-5f1c9e7a2b-secret-value";

class SecureStoreTest : public ::testing::Test {
 protected:
  // Only the path is given here. Tests that don't create the folder themselves rely on the store
  // to make it.
  fs::path folder() const { return sandbox_.root() / "Keychain"; }
  TestSandbox sandbox_;
};

// The mask drops the file type but keeps setuid, setgid and sticky along with the permissions, so
// a stray special bit fails the comparison too. If stat fails, the failure is recorded and the
// zeroed struct makes the result 0.
int modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return static_cast<int>(info.st_mode & 07777);
}

TEST_F(SecureStoreTest, ItemsRoundTripAndSurviveARestart) {
  {
    SecureStore store(folder());
    EXPECT_EQ(store.item("Password"), std::nullopt);
    ASSERT_TRUE(store.setItem("Password", "first"));
    ASSERT_TRUE(store.setItem("Password", "密码 second"));
    ASSERT_TRUE(store.setItem("AccessToken", kSecret));
    // An empty value is an item in its own right: it must read back as "" and not as nullopt,
    // which means absent.
    ASSERT_TRUE(store.setItem("Empty", ""));
    EXPECT_EQ(store.item("Password"), "密码 second");
  }
  SecureStore reopened(folder());
  EXPECT_EQ(reopened.item("Password"), "密码 second");
  EXPECT_EQ(reopened.item("AccessToken"), kSecret);
  EXPECT_EQ(reopened.item("Empty"), "");
  EXPECT_TRUE(reopened.removeItem("Password"));
  // Removing a name that was never stored counts as success.
  EXPECT_TRUE(reopened.removeItem("never there"));
  // A temporary store reads the folder afresh, which shows that the removal reached the disk and
  // not just the memory of the other instance.
  EXPECT_EQ(SecureStore(folder()).item("Password"), std::nullopt);
  EXPECT_EQ(SecureStore(folder()).item("AccessToken"), kSecret);
}

TEST_F(SecureStoreTest, FolderAndFilesAreOwnerOnly) {
  fs::create_directories(folder());
  fs::permissions(folder(), fs::perms::all);  // a folder left open by someone else is closed again
  // With no umask the system strips no bits from new files, so the modes checked below are those
  // the store itself asked for.
  const mode_t previous = ::umask(0);
  SecureStore store(folder());
  ASSERT_TRUE(store.setItem("AccessToken", kSecret));
  ::umask(previous);
  EXPECT_EQ(modeOf(folder()), 0700);
  // The count keeps the loop from passing on an empty folder and also catches a temporary file
  // left behind.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder())) {
    EXPECT_EQ(modeOf(entry.path()), 0600) << entry.path();
    ++files;
  }
  EXPECT_EQ(files, 2);  // the key and the items
}

TEST_F(SecureStoreTest, NoSecretInPlainTextOnDiskOrInTheLog) {
  // Capturing starts before the first store exists, so lines logged while opening, writing and
  // reading back are all searched.
  log::CapturedLines captured;
  {
    SecureStore store(folder());
    ASSERT_TRUE(store.setItem("AccessToken", kSecret));
    ASSERT_TRUE(store.setItem("Password", kSecret + "-2"));
  }
  // Proves the secret really was saved. Without this the scan below could pass on files that hold
  // nothing.
  EXPECT_EQ(SecureStore(folder()).item("AccessToken"), kSecret);
  // Walks the whole sandbox rather than the store's folder, to catch a copy left elsewhere.
  for (const auto& entry : fs::recursive_directory_iterator(sandbox_.root())) {
    if (!entry.is_regular_file()) continue;
    auto bytes = readFile(entry.path());
    ASSERT_TRUE(bytes) << entry.path();
    // The Password value begins with the same secret, so one search covers both items.
    EXPECT_EQ(bytes->find(kSecret), std::string::npos) << entry.path();
    EXPECT_EQ(bytes->find("AccessToken"), std::string::npos) << entry.path();
  }
  for (const auto& line : captured.lines()) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
}

TEST_F(SecureStoreTest, EveryWriteUsesAFreshNonce) {
  SecureStore store(folder());
  ASSERT_TRUE(store.setItem("Password", "same"));
  auto files = [&] {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(folder())) all.push_back(*readFile(entry.path()));
    return all;
  };
  const auto first = files();
  // Name and value are unchanged, so under a repeated nonce the ciphertext would come out the same
  // and the count below would be 0.
  ASSERT_TRUE(store.setItem("Password", "same"));
  const auto second = files();
  ASSERT_EQ(first.size(), second.size());
  int changed = 0;
  for (std::size_t i = 0; i < first.size(); ++i) changed += first[i] != second[i];
  EXPECT_EQ(changed, 1);  // the items changed, the key did not
}

// Expects the folder to hold just the key and the items, and takes the first file that isn't the
// key. The path is empty if there is none.
fs::path itemsFile(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != "store.key") return entry.path();
  }
  return {};
}

TEST_F(SecureStoreTest, ItemsThatCannotBeDecryptedReadAsNoneAndAreReported) {
  struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
  };
  const std::vector<Damage> damages = {
      {"another key",
       [](const fs::path& f) {
         // A random key of the correct length, so that decryption has to fail rather than a check
         // of the key's size.
         std::string key(crypto_secretbox_KEYBYTES, '\0');
         randombytes_buf(key.data(), key.size());
         ASSERT_TRUE(writeFileAtomically(f / "store.key", key, 0600));
       }},
      {"key gone", [](const fs::path& f) { fs::remove(f / "store.key"); }},
      {"flipped byte",
       [](const fs::path& f) {
         auto bytes = *readFile(itemsFile(f));
         // The length stays as it was, so only a check of the content can notice the change.
         bytes[bytes.size() - 3] ^= 0x01;
         ASSERT_TRUE(writeFileAtomically(itemsFile(f), bytes, 0600));
       }},
      {"truncated",
       [](const fs::path& f) {
         auto bytes = *readFile(itemsFile(f));
         // Twenty bytes are fewer than the 24 of a secretbox nonce, let alone any ciphertext.
         ASSERT_TRUE(writeFileAtomically(itemsFile(f), bytes.substr(0, 20), 0600));
       }},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    // Each case starts from an empty folder, so a new key and items file are made and no damage
    // carries over.
    fs::remove_all(folder());
    ASSERT_TRUE(SecureStore(folder()).setItem("AccessToken", kSecret));
    damage.apply(folder());
    // Begins after the setup, so the message expected below must come from opening or reading the
    // damaged store.
    log::CapturedLines captured;
    SecureStore store(folder());
    EXPECT_EQ(store.item("AccessToken"), std::nullopt);
    EXPECT_TRUE(captured.contains("Secure store"));
    // The store keeps working: a new item is written and read back.
    ASSERT_TRUE(store.setItem("Password", "new"));
    EXPECT_EQ(SecureStore(folder()).item("Password"), "new");
  }
}

TEST_F(SecureStoreTest, SharedStoreLivesInTheSandboxLibrary) {
  ASSERT_TRUE(SecureStore::shared().setItem("Password", "pw-12345"));
  EXPECT_TRUE(fs::is_directory(Sandbox::library() / "Keychain"));
  // The reset sits between the write and the read so that the value has to come from the saved
  // files.
  SecureStore::resetShared();
  EXPECT_EQ(SecureStore::shared().item("Password"), "pw-12345");
}

}  // namespace
}  // namespace zorbe::platform
