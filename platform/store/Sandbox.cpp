#include "platform/store/Sandbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/log/Log.h"

namespace zorbe::platform {

namespace fs = std::filesystem;

namespace {

struct SandboxState {
  std::mutex mutex;
  std::optional<fs::path> root;
};

SandboxState& state() {
  static SandboxState instance;
  return instance;
}

// The temporary roots this process made for itself, removed at its exit.
struct OwnedRoots {
  std::mutex mutex;
  std::vector<fs::path> roots;
};

OwnedRoots& ownedRoots() {
  static auto* instance = new OwnedRoots;  // outlives the handler that reads it at exit
  return *instance;
}

void removeOwnedRoots() {
  auto& owned = ownedRoots();
  std::lock_guard lock(owned.mutex);
  for (const auto& root : owned.roots) {
    std::error_code error;
    fs::remove_all(root, error);  // the Bundle link goes, not what it leads to
  }
  owned.roots.clear();
}

// A fresh temporary root that is removed when the process exits.
fs::path makeOwnedTemporaryRoot() {
  fs::path root = Sandbox::makeTemporaryRoot();
  if (root.empty()) return root;
  static const bool registered = std::atexit(removeOwnedRoots) == 0;
  if (registered) {
    auto& owned = ownedRoots();
    std::lock_guard lock(owned.mutex);
    owned.roots.push_back(root);
  }
  return root;
}

void createFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) log::error("Sandbox: cannot create {}: {}", folder.string(), error.message());
}

// Links <root>/Bundle to the bundle folder, unless the root already has a bundle that exists.
void linkBundle(const fs::path& root, const fs::path& bundleSource) {
  const fs::path link = root / "Bundle";
  std::error_code error;
  const auto status = fs::symlink_status(link, error);
  if (fs::exists(status)) {
    if (!fs::is_symlink(status) || fs::exists(link, error)) return;
    fs::remove(link, error);  // a link that leads nowhere is no bundle
  }
  fs::path source = bundleSource.empty() ? fs::path(ZORBE_DEFAULT_BUNDLE_DIR) : bundleSource;
  fs::create_directory_symlink(fs::absolute(source, error), link, error);
  if (error) log::error("Sandbox: cannot link the bundle {}: {}", source.string(), error.message());
}

// Creates the folders under `root` and returns it as an absolute path.
fs::path prepareRoot(const fs::path& given, const fs::path& bundleSource) {
  if (given.empty()) {
    log::error("Sandbox: no root folder");
    return given;
  }
  std::error_code error;
  const fs::path root = fs::absolute(given, error);
  for (const char* sub : {"home/Documents", "home/Library/Preferences", "home/Library/Caches"}) {
    createFolder(root / sub);
  }
  linkBundle(root, bundleSource);
  return root;
}

fs::path currentRoot() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.root) {
    const char* fromEnvironment = std::getenv("ZORBE_ROOT");
    fs::path root =
        fromEnvironment && *fromEnvironment ? fs::path(fromEnvironment) : makeOwnedTemporaryRoot();
    s.root = prepareRoot(root, {});
  }
  return *s.root;
}

// Closes a file descriptor when it goes out of scope.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool writeAll(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

void Sandbox::setRoot(const fs::path& root, const fs::path& bundleSource) {
  const fs::path absolute = prepareRoot(root, bundleSource);
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.root = absolute;
}

fs::path Sandbox::makeTemporaryRoot() {
  std::string pattern = (fs::temp_directory_path() / "zorbe-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    log::error("Sandbox: cannot make a temporary folder: {}", std::strerror(errno));
    return {};
  }
  return pattern;
}

void Sandbox::useTemporaryRoot() { setRoot(makeOwnedTemporaryRoot()); }

fs::path Sandbox::root() { return currentRoot(); }
fs::path Sandbox::home() { return root() / "home"; }
fs::path Sandbox::documents() { return home() / "Documents"; }
fs::path Sandbox::library() { return home() / "Library"; }
fs::path Sandbox::preferences() { return library() / "Preferences"; }
fs::path Sandbox::caches() { return library() / "Caches"; }
fs::path Sandbox::bundle() { return root() / "Bundle"; }

namespace {

// The files of a bundle by file name (the first path in path order for a name held twice). The
// bundle does not change while the application runs, so it is walked once; a name missing from the
// index, or a file gone since, walks it again.
class BundleIndex {
 public:
  fs::path find(const fs::path& folder, const fs::path& name) {
    std::lock_guard lock(mutex_);
    if (folder != folder_) rebuild(folder);
    if (auto hit = lookup(name)) return *hit;
    rebuild(folder);
    return lookup(name).value_or(fs::path());
  }

 private:
  std::optional<fs::path> lookup(const fs::path& name) const {
    auto it = files_.find(name.string());
    std::error_code error;
    if (it == files_.end() || !fs::is_regular_file(it->second, error)) return std::nullopt;
    return it->second;
  }
  void rebuild(const fs::path& folder) {
    folder_ = folder;
    files_.clear();
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::follow_directory_symlink, error),
         end;
         !error && it != end; it.increment(error)) {
      if (!it->is_regular_file(error)) continue;
      auto [entry, added] = files_.try_emplace(it->path().filename().string(), it->path());
      if (!added && it->path() < entry->second) entry->second = it->path();
    }
  }

  std::mutex mutex_;
  fs::path folder_;
  std::unordered_map<std::string, fs::path> files_;
};

fs::path bundleIndexLookup(const fs::path& folder, const fs::path& name) {
  static BundleIndex index;
  return index.find(folder, name);
}

}  // namespace

fs::path Sandbox::pathForResource(const std::string& name, const std::string& extension) {
  if (name.empty()) return {};
  const fs::path relative(extension.empty() ? name : name + "." + extension);
  if (relative.is_absolute()) return {};
  for (const auto& part : relative) {
    if (part == "..") return {};
  }
  const fs::path folder = bundle();
  std::error_code error;
  if (fs::is_regular_file(folder / relative, error)) return folder / relative;
  // The bundle keeps each kind of resource in its own folder; a name alone finds it in any of them.
  if (relative.has_parent_path()) return {};
  return bundleIndexLookup(folder, relative);
}

namespace {
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporarySuffixLength = 6;  // mkstemp's XXXXXX
}  // namespace

bool isAtomicWriteTemporary(const fs::path& path) {
  const std::string name = path.filename().string();
  if (name.size() <= kTemporaryMark.size() + kTemporarySuffixLength) return false;  // a name before it
  const std::size_t mark = name.size() - kTemporarySuffixLength - kTemporaryMark.size();
  if (name.compare(mark, kTemporaryMark.size(), kTemporaryMark) != 0) return false;
  for (std::size_t i = mark + kTemporaryMark.size(); i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(c)) return false;
  }
  return true;
}

std::size_t Sandbox::removeStaleTemporaryFiles() {
  std::size_t removed = 0;
  std::error_code error;
  const fs::path folder = home();
  if (!fs::is_directory(folder, error)) return 0;
  // Links are not followed: only what lies inside our own folders is looked at.
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    std::error_code statusError;
    if (!it->is_regular_file(statusError) || it->is_symlink(statusError)) continue;
    if (!isAtomicWriteTemporary(it->path())) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError))
      ++removed;
    else if (removeError)
      log::error("Sandbox: cannot remove the stale temporary {}: {}", it->path().string(),
                 removeError.message());
  }
  if (removed > 0)
    log::info("Sandbox: removed {} stale temporary file(s) left by an interrupted write", removed);
  return removed;
}

bool writeFileAtomically(const fs::path& path, const std::string& bytes, int mode) {
  std::string temporary = path.string() + std::string(kTemporaryMark) + "XXXXXX";
  int fd = ::mkstemp(temporary.data());  // created 0600, so nothing is readable before the end
  auto fail = [&](const char* step) {
    const int cause = errno;
    if (fd >= 0) ::close(fd);
    if (std::strcmp(step, "create") != 0) ::unlink(temporary.c_str());
    log::error("Cannot write {} ({}): {}", path.string(), step, std::strerror(cause));
    return false;
  };
  if (fd < 0) return fail("create");
  if (!writeAll(fd, bytes)) return fail("write");
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return fail("mode");
  if (::fsync(fd) != 0) return fail("sync");
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("close");
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("rename");
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  Descriptor folder{::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd >= 0) ::fsync(folder.fd);  // the rename itself reaches the disk
  return true;
}

std::optional<std::string> readFile(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

}  // namespace zorbe::platform
