/*
 * Checks the depth limit of BoundedJson::parse by running a table of texts through it, each built
 * to sit at the limit, one level past it or outside JSON altogether. Accepted texts are compared
 * with what nlohmann's own parser makes of them, so the limit must not change a result. A last
 * test pins down member order.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text/BoundedJson.h"

namespace zorbe::platform {
namespace {

using Outcome = BoundedJson::Outcome;

// Depth 2 gives "[[1]]"; the inner text adds no level unless it has brackets of its own.
std::string nested(int depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(BoundedJsonTest, NestingPastTheLimitIsRefusedAndAnythingElseReadsAsJsonDoes) {
  struct Row {
    std::string text;
    Outcome outcome;
  };
  const int limit = BoundedJson::kMaxDepth;
  // Objects count as levels too: an object around nested(limit - 1) is exactly at the limit, and
  // around nested(limit) one past it.
  const Row rows[] = {
      {nested(limit), Outcome::parsed},
      {nested(limit + 1), Outcome::tooDeep},
      {"{\"a\":" + nested(limit - 1) + ",\"b\":1}", Outcome::parsed},
      {"{\"a\":" + nested(limit) + ",\"b\":1}", Outcome::tooDeep},
      {nested(120000), Outcome::tooDeep},
      {std::string(120000, '['), Outcome::tooDeep},  // refused before the missing ends are seen
      {std::string(limit, '['), Outcome::notJson},
      // Siblings at the limit: each closing takes its level back.
      {"[" + nested(limit - 1) + "," + nested(limit - 1) + ",{\"x\":" + nested(limit - 2) + "}]",
       Outcome::parsed},
      {R"({"k":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})", Outcome::parsed},
      {"", Outcome::notJson},
      {"a=1&b=2", Outcome::notJson},
      {"{\"a\":1} trailing", Outcome::notJson},
  };
  for (const auto& row : rows) {
    // Cut to 80 characters, since the longest row has 240001.
    SCOPED_TRACE(row.text.substr(0, 80));
    auto result = BoundedJson::parse(row.text);
    EXPECT_EQ(result.outcome, row.outcome);
    EXPECT_EQ(BoundedJson::nestsTooDeep(row.text), row.outcome == Outcome::tooDeep);
    if (row.outcome == Outcome::parsed) {
      EXPECT_EQ(result.value, nlohmann::ordered_json::parse(row.text));
    } else {
      // Both refusals, too deep and not JSON, must leave a discarded value.
      EXPECT_TRUE(result.value.is_discarded());
    }
  }
}

TEST(BoundedJsonTest, KeepsTheOrderOfMembers) {
  auto result = BoundedJson::parse(R"({"z":1,"a":{"y":[1,2],"b":null}})");
  ASSERT_EQ(result.outcome, Outcome::parsed);
  EXPECT_EQ(result.value.dump(), R"({"z":1,"a":{"y":[1,2],"b":null}})");
}

}  // namespace
}  // namespace zorbe::platform
