#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zorbe::platform {

// The application's folders, all under one root so that a test or a person can start from a fresh
// folder:  <root>/home, <root>/home/Documents, <root>/home/Library (with Preferences and Caches) and
// <root>/Bundle, the bundle's resources (a link to, or copy of, the built bundle folder). Until
// setRoot is called, the root is the folder named by the environment variable ZORBE_ROOT, or else a
// fresh temporary one.
class Sandbox {
 public:
  // Points the sandbox at `root` (created when missing) with the bundle resources of `bundleSource`
  // (default: the bundle folder of the build); a root that already has its Bundle keeps it. Creates
  // the folders. Not thread-safe: call at start-up.
  static void setRoot(const std::filesystem::path& root, const std::filesystem::path& bundleSource = {});
  // A fresh, empty sandbox under the system's temporary folder (tests).
  static std::filesystem::path makeTemporaryRoot();

  static std::filesystem::path root();
  static std::filesystem::path home();
  static std::filesystem::path documents();
  static std::filesystem::path library();
  static std::filesystem::path preferences();  // Library/Preferences: the user-defaults files
  static std::filesystem::path caches();       // Library/Caches
  static std::filesystem::path bundle();       // the bundle's resources
  // A resource of the bundle by name and extension ("index2", "html"), at the bundle's top or else in
  // any of its folders; empty when there is none or the name leads out of the bundle.
  static std::filesystem::path pathForResource(const std::string& name, const std::string& extension);

  static constexpr const char* kBundleIdentifier = "com.zorbe.student";
};

// Writes `bytes` to `path` atomically (temporary file in the same folder, fsync, rename, fsync of the
// folder) with the given mode bits; false, with the old file untouched, when any step failed.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes, int mode = 0644);
// Reads a whole file; nullopt when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

}  // namespace zorbe::platform
