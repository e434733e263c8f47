#pragma once

#include <filesystem>
#include <string>

namespace zorbe::test {

// Counts the atomic replacements of one file (a rename onto its name in its folder), as the kernel
// reports them through inotify: what an atomic write costs, seen from outside the writer.
class FileReplacements {
 public:
  explicit FileReplacements(const std::filesystem::path& file);
  ~FileReplacements();
  FileReplacements(const FileReplacements&) = delete;
  FileReplacements& operator=(const FileReplacements&) = delete;

  // The replacements since construction.
  int count();

 private:
  std::string name_;
  int fd_ = -1;
  int count_ = 0;
};

}  // namespace zorbe::test
