#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zorbe::platform {

// The application's folders, all under one root so that a test or a person can start from a fresh
// folder:  <root>/home, <root>/home/Documents, <root>/home/Library (with Preferences and Caches) and
// <root>/Bundle, the bundle's resources (a link to, or copy of, the built bundle folder). Until
// setRoot is called, the root is the folder named by the environment variable ZORBE_ROOT, or else a
// fresh temporary one (removed when the process exits).
class Sandbox {
 public:
  // Points the sandbox at `root` (created when missing) with the bundle resources of `bundleSource`
  // (default: the bundle folder of the build); a root that already has its Bundle keeps it. Creates
  // the folders. Not thread-safe: call at start-up.
  static void setRoot(const std::filesystem::path& root, const std::filesystem::path& bundleSource = {});
  // A fresh, empty sandbox under the system's temporary folder (tests).
  static std::filesystem::path makeTemporaryRoot();
  // Points the sandbox at a fresh temporary root that goes, with everything in it, when the process
  // exits normally: a run that names no root leaves nothing behind.
  static void useTemporaryRoot();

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

  // Removes the temporary files that an interrupted writeFileAtomically left in the application's
  // own folders (home, that is Documents and Library, at any depth; never the bundle): regular files
  // named by isAtomicWriteTemporary, nothing else. A kill between the write and the rename leaves
  // one (the secure store's sealed items and the user defaults among them). Returns how many went.
  // Call once at launch, before anything writes files.
  static std::size_t removeStaleTemporaryFiles();

  static constexpr const char* kBundleIdentifier = "com.zorbe.student";
};

// Whether `path` names a temporary file of writeFileAtomically: "<name>.tmp-" and six letters or
// digits (the mkstemp suffix).
bool isAtomicWriteTemporary(const std::filesystem::path& path);

// Writes `bytes` to `path` atomically (temporary file in the same folder, fsync, rename, fsync of the
// folder) with the given mode bits; false, with the old file untouched, when any step failed.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes, int mode = 0644);
// Reads a whole file; nullopt when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

}  // namespace zorbe::platform
