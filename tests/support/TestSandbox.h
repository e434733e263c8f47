#pragma once

#include <filesystem>

namespace zorbe {

// A fresh sandbox root for one test: a new temporary folder with the build's bundle, and the standard
// user defaults and the shared secure store dropped so that they start from it. Removes the folder on
// destruction.
class TestSandbox {
 public:
  TestSandbox();
  ~TestSandbox();
  TestSandbox(const TestSandbox&) = delete;
  TestSandbox& operator=(const TestSandbox&) = delete;

  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace zorbe
