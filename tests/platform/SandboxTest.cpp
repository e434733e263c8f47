/*
 * Tests the application's folder tree and the file helpers around it: choosing a root, finding
 * bundle resources, atomic writes, and clearing the temporaries that interrupted writes leave.
 * Sandbox keeps its root as state for the whole process, so tests set it through setRoot or rely
 * on the TestSandbox fixture. The last test needs a real process exit and therefore runs its work
 * in a child process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/store/Sandbox.h"
#include "platform/store/SecureStore.h"
#include "tests/support/TestSandbox.h"

namespace zorbe::platform {
namespace {

namespace fs = std::filesystem;

class SandboxTest : public ::testing::Test {
 protected:
  // A bundle folder of the test's own, with a resource at the top and one in a kind's folder.
  fs::path makeBundle(const std::string& name) {
    const fs::path bundle = sandbox_.root() / name;
    fs::create_directories(bundle / "pages");
    // The file holds the bundle's own name, so a test can tell which bundle a link leads to.
    EXPECT_TRUE(writeFileAtomically(bundle / "marker.txt", name));
    EXPECT_TRUE(writeFileAtomically(bundle / "pages" / "index2.html", "<html>"));
    return bundle;
  }
  TestSandbox sandbox_;
};

TEST_F(SandboxTest, RootHoldsTheApplicationFoldersAndTheBundle) {
  const fs::path bundle = makeBundle("bundle-a");
  const fs::path root = sandbox_.root() / "app";
  Sandbox::setRoot(root, bundle);
  EXPECT_EQ(Sandbox::root(), root);
  EXPECT_EQ(Sandbox::home(), root / "home");
  EXPECT_EQ(Sandbox::documents(), root / "home" / "Documents");
  EXPECT_EQ(Sandbox::library(), root / "home" / "Library");
  EXPECT_EQ(Sandbox::preferences(), root / "home" / "Library" / "Preferences");
  EXPECT_EQ(Sandbox::caches(), root / "home" / "Library" / "Caches");
  EXPECT_EQ(Sandbox::bundle(), root / "Bundle");
  for (const auto& folder : {Sandbox::documents(), Sandbox::preferences(), Sandbox::caches()}) {
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
  }
  EXPECT_EQ(readFile(Sandbox::bundle() / "marker.txt"), "bundle-a");

  Sandbox::setRoot(root, makeBundle("bundle-b"));  // a root that has its bundle keeps it
  // The second call names another bundle, but the link already there still works and is kept.
  EXPECT_EQ(readFile(Sandbox::bundle() / "marker.txt"), "bundle-a");

  // Removing the folder leaves the link in place but dangling, which is the case where setRoot
  // must replace it.
  fs::remove_all(bundle);  // ... unless the link leads nowhere
  Sandbox::setRoot(root, sandbox_.root() / "bundle-b");
  EXPECT_EQ(readFile(Sandbox::bundle() / "marker.txt"), "bundle-b");
}

TEST_F(SandboxTest, ResourcesAreFoundByNameInTheBundle) {
  Sandbox::setRoot(sandbox_.root() / "app", makeBundle("bundle"));
  const fs::path bundle = Sandbox::bundle();
  EXPECT_EQ(Sandbox::pathForResource("marker", "txt"), bundle / "marker.txt");
  // A bare name is also found inside a subfolder, with the same result as the name with its
  // folder.
  EXPECT_EQ(Sandbox::pathForResource("index2", "html"), bundle / "pages" / "index2.html");
  EXPECT_EQ(Sandbox::pathForResource("pages/index2", "html"), bundle / "pages" / "index2.html");
  // An empty path means not found. The last two names lead to a file that exists, so they must be
  // refused for their form: one climbs out with "..", the other is absolute. "pages" exists too
  // but is a folder.
  for (const auto& [name, extension] : std::vector<std::pair<std::string, std::string>>{
           {"missing", "png"},
           {"marker", "png"},
           {"", ""},
           {"pages", ""},
           {"../bundle/marker", "txt"},
           {(sandbox_.root() / "bundle" / "marker").string(), "txt"}}) {
    EXPECT_TRUE(Sandbox::pathForResource(name, extension).empty()) << name << "." << extension;
  }
}

TEST_F(SandboxTest, AtomicWritesSetTheModeAndReadsReportMissingFiles) {
  const fs::path file = sandbox_.root() / "data.bin";
  // The length is given because the text contains a zero byte, at which a plain C string would end
  // after "a".
  const std::string bytes("a\0b\xff", 4);
  ASSERT_TRUE(writeFileAtomically(file, bytes, 0640));
  EXPECT_EQ(readFile(file), bytes);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  ASSERT_TRUE(writeFileAtomically(file, ""));
  // An empty file reads as an empty string, unlike a missing one, which gives nullopt.
  EXPECT_EQ(readFile(file), "");

  // A write does not create missing parent folders.
  EXPECT_FALSE(writeFileAtomically(sandbox_.root() / "no" / "such" / "folder.bin", "x"));
  EXPECT_EQ(readFile(sandbox_.root() / "missing"), std::nullopt);
  EXPECT_EQ(readFile(sandbox_.root()), std::nullopt);  // a folder is no file
}

TEST_F(SandboxTest, StaleTemporariesOfAtomicWritesGoAndNothingElse) {
  // Setting a secret leaves the store's files; the kill of a write would leave "<file>.tmp-XXXXXX".
  ASSERT_TRUE(SecureStore::shared().setItem("Password", "zorbe123"));
  const fs::path keychain = Sandbox::library() / "Keychain";
  ASSERT_TRUE(fs::exists(keychain / "items.sealed"));
  const fs::path gone[] = {
      keychain / "items.sealed.tmp-Ab3dE9",
      Sandbox::preferences() / "com.zorbe.student.json.tmp-x1Y2z3",
      Sandbox::documents() / "papers" / "paper.db.tmp-QWERTY",
      Sandbox::caches() / "a" / "b" / "data.tmp-000000",
  };
  const fs::path kept[] = {
      keychain / "items.sealed",
      keychain / "store.key",
      Sandbox::preferences() / "notes.tmp-12345",    // five letters: not ours
      Sandbox::preferences() / "notes.tmp-1234567",  // seven
      Sandbox::preferences() / "notes.tmp-12345!",   // not a letter or digit
      Sandbox::preferences() / "notes.tmp-ABCDEF.bak",
      Sandbox::preferences() / ".tmp-ABCDEF",  // no name before the mark
      Sandbox::documents() / "user.tmp",
      sandbox_.root() / "outside.tmp-ABCDEF",  // outside home (the bundle among it): not ours
  };
  for (const auto& path : gone) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "half";
  }
  for (const auto& path : kept) {
    // The store's real files must not be overwritten, since the secret is read back at the end.
    if (fs::exists(path)) continue;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  fs::create_directories(Sandbox::documents() / "folder.tmp-ABCDEF");  // a folder, not a file
  const fs::path target = sandbox_.root() / "target";
  std::ofstream(target) << "x";
  // Its name fits the pattern, but it is a link: neither it nor its target may be removed.
  fs::create_symlink(target, Sandbox::documents() / "link.tmp-ABCDEF");

  // The result is the number of files removed, here the four in gone. The paths in different
  // folders show that the search goes through all of home.
  EXPECT_EQ(Sandbox::removeStaleTemporaryFiles(), std::size(gone));
  for (const auto& path : gone) EXPECT_FALSE(fs::exists(path)) << path;
  for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::is_directory(Sandbox::documents() / "folder.tmp-ABCDEF"));
  EXPECT_TRUE(fs::is_symlink(Sandbox::documents() / "link.tmp-ABCDEF"));
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(SecureStore::shared().item("Password"), "zorbe123");
  // A second pass finds nothing left to remove.
  EXPECT_EQ(Sandbox::removeStaleTemporaryFiles(), 0u);
}

TEST(SandboxRootTest, TemporaryRootsAreFreshAndEmpty) {
  const fs::path a = Sandbox::makeTemporaryRoot();
  const fs::path b = Sandbox::makeTemporaryRoot();
  EXPECT_NE(a, b);
  // The folder must already exist, as is_empty would throw for a missing one.
  EXPECT_TRUE(fs::is_empty(a));
  fs::remove_all(a);
  fs::remove_all(b);
}

// A run that names no root works in a temporary one and leaves nothing behind when it exits; what
// the bundle link leads to stays.
TEST_F(SandboxTest, AProcesssOwnTemporaryRootGoesAtItsExit) {
  // Lies outside the child's temporary root, so it is still there after that root is removed.
  // Memory is not shared with the child, so the path comes back through this file.
  const fs::path told = sandbox_.root() / "root.txt";
  // The statement runs in a child process, so its change of root does not reach this one.
  // std::exit runs the handlers registered for process exit, which a direct _exit would skip. Each
  // temporary ofstream closes at the end of its own line, so both files are written before the
  // exit.
  EXPECT_EXIT(
      {
        Sandbox::useTemporaryRoot();
        std::ofstream(Sandbox::documents() / "note.txt") << "x";
        std::ofstream(told) << Sandbox::root().string();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  std::ifstream read(told);
  std::string root;
  std::getline(read, root);
  // Guards the checks below: an empty path would not exist either and would pass as removed.
  ASSERT_FALSE(root.empty());
  EXPECT_NE(fs::path(root), sandbox_.root());
  EXPECT_FALSE(fs::exists(root)) << root;
  // The removal has to delete the bundle link itself and not follow it into the real folder.
  EXPECT_TRUE(fs::is_directory(ZORBE_DEFAULT_BUNDLE_DIR));
}

}  // namespace
}  // namespace zorbe::platform
