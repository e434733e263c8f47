#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "content/User.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;

// `levels` arrays inside each other around 1, as text; parsed without recursion.
ordered_json nested(std::size_t levels) {
  return ordered_json::parse(std::string(levels, '[') + "1" + std::string(levels, ']'));
}

// A reply of a few hundred kilobytes of nesting: copying or printing such a member recurses once
// per level and overflows the stack; the record reads around it.
TEST(UserDeepReplyTest, DeepMembersAreReadAroundOrCountAsMissing) {
  constexpr std::size_t kDeep = 300000;
  // Every key first, then the deep values moved into place: an ordered object that grows copies
  // its members, and a copy of a deep value would itself recurse.
  ordered_json reply = {{"userId", "42"},  {"username", "pupil42"}, {"screenname", nullptr},
                        {"city", nullptr}, {"a", nullptr},          {"Student", nullptr}};
  reply["Student"] = {{"GradeID", "7"}, {"RealName", "李明"}, {"School", nullptr}, {"b", nullptr}};
  for (const char* key : {"screenname", "city", "a"}) reply[key] = nested(kDeep);
  for (const char* key : {"School", "b"}) reply["Student"][key] = nested(kDeep);
  const User user(reply);
  EXPECT_EQ(user.userID, "42");
  EXPECT_EQ(user.gradeID, "7");
  EXPECT_EQ(user.realName, "李明");
  EXPECT_EQ(user.school, "(null)");  // too deep: as if missing
  EXPECT_EQ(user.city, "(null)");
  EXPECT_EQ(user.screenname, "");  // a missing key leaves this field without a value
  EXPECT_EQ(user.username, "pupil42");
}

TEST(UserDeepReplyTest, ShallowStructuredMembersKeepTheirValueText) {
  ordered_json reply = {{"userId", "5"},
                        {"city", nested(64)},
                        {"area", nested(65)},
                        {"Student", {{"GradeID", {{"x", 1}}}, {"RealName", "王芳"}}}};
  const User user(reply);
  EXPECT_EQ(user.city, nested(64).dump());
  EXPECT_EQ(user.area, "(null)");
  EXPECT_EQ(user.gradeID, R"({"x":1})");
  EXPECT_EQ(user.realName, "王芳");
}

}  // namespace
}  // namespace zorbe
