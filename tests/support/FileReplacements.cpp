#include "tests/support/FileReplacements.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <system_error>

namespace zorbe::test {

FileReplacements::FileReplacements(const std::filesystem::path& file) : name_(file.filename().string()) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // The kernel merges an event into an identical one not yet read: watching the moves away from the
  // temporary names as well keeps each replacement's arrival apart.
  if (fd_ >= 0) ::inotify_add_watch(fd_, file.parent_path().c_str(), IN_MOVED_FROM | IN_MOVED_TO);
}

FileReplacements::~FileReplacements() {
  if (fd_ >= 0) ::close(fd_);
}

int FileReplacements::count() {
  if (fd_ < 0) return -1;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof(inotify_event);
      if ((event.mask & IN_MOVED_TO) && event.len > 0 && name_ == name) ++count_;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
  }
  return count_;
}

}  // namespace zorbe::test
