/*
 * Covers the small account files in the sandbox library (the last user id and the device code) and
 * the form of freshly made device codes. A write has to create the library folder when it is gone,
 * and a second write replaces the first.
 */
#include <gtest/gtest.h>

#include <set>

#include "accounts/AccountFiles.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Regex.h"
#include "tests/support/TestSandbox.h"

namespace zorbe {
namespace {

TEST(AccountFiles, FilesHoldExactlyTheTextAndAreMadeInAFreshLibrary) {
  TestSandbox sandbox;
  std::filesystem::remove_all(platform::Sandbox::library());
  EXPECT_FALSE(AccountFiles::readLastUserID());
  ASSERT_TRUE(AccountFiles::writeLastUserID("20001"));
  EXPECT_EQ(platform::readFile(platform::Sandbox::library() / "lastuserid.txt"), "20001");
  ASSERT_TRUE(AccountFiles::writeDeviceCode("A-B"));
  ASSERT_TRUE(AccountFiles::writeDeviceCode("C-D"));
  EXPECT_EQ(AccountFiles::readDeviceCode(), "C-D");
}

TEST(AccountFiles, DeviceCodesAreUpperCaseUuidsAndDiffer) {
  // The fixed 4 and the 8, 9, A or B mark a random (version 4) UUID.
  const platform::Regex form("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    auto code = AccountFiles::newDeviceCode();
    EXPECT_TRUE(form.search(code)) << code;
    seen.insert(code);
  }
  EXPECT_EQ(seen.size(), 20u);
}

}  // namespace
}  // namespace zorbe
