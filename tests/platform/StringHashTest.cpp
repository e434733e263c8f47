#include <gtest/gtest.h>

#include "platform/text/StringHash.h"

namespace zorbe::platform::text {
namespace {

// Names made from the hash are stored on the server and in the cache: the function must never change.
TEST(StringHashTest, IsTheFixedFnv1aHashOfTheBytes) {
  EXPECT_EQ(stringHash(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(stringHash("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(stringHash("foobar"), 0x85944171f73967e8ULL);
  EXPECT_NE(stringHash("/upload/q/12.png"), stringHash("/upload/q/13.png"));
}

}  // namespace
}  // namespace zorbe::platform::text
