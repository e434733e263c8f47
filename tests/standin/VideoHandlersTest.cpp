#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/kits/PlayerItem.h"
#include "platform/net/HttpRequest.h"
#include "tests/standin/StandinCalls.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::standin {
namespace {

using test::call;

// A GET with a Range header.
test::Call ranged(const std::string& target, const std::string& range) {
  auto request = platform::HttpRequest::requestWithURL("http://api.zorbe.test" + target);
  request->addRequestHeader("Range", range);
  request->startSynchronous();
  return {request->responseStatusCode(), request->responseString(), request->error()};
}

class VideoHandlersTest : public ::testing::Test {
 protected:
  zorbe::test::StandinFixture standin;
};

TEST_F(VideoHandlersTest, ServesEachLessonAsAMovieOfItsLength) {
  struct Row {
    const char* path;
    int status;
    double seconds;
  };
  // The seconds count only in the rows with status 200; 3725 is 1 hour, 2 minutes and 5 seconds.
  const Row rows[] = {
      {"/video/5004.mp4", 200, 186}, {"/video/5005.mp4", 200, 3725}, {"/video/9999.mp4", 404, 0},
      {"/video/5004.avi", 404, 0},   {"/video/.mp4", 404, 0},        {"/video/../videos.json", 404, 0},
  };
  for (const auto& row : rows) {
    const auto reply = call("GET", row.path);
    EXPECT_EQ(reply.status, row.status) << row.path;
    if (row.status != 200) continue;
    // An MP4 file begins with a box: four bytes of size, then four bytes of type, which is why the
    // name is looked for at offset 4.
    EXPECT_EQ(reply.body.substr(4, 4), "ftyp");
    const auto seconds = platform::PlayerItem::mp4Duration(reply.body);
    ASSERT_TRUE(seconds) << row.path;
    EXPECT_DOUBLE_EQ(*seconds, row.seconds) << row.path;
  }
}

TEST_F(VideoHandlersTest, HonoursARange) {
  const std::string whole = call("GET", "/video/5001.mp4").body;
  // The slices below need this length: substr(4) throws on a text shorter than four bytes, and the
  // first row expects ten.
  ASSERT_GT(whole.size(), 20u);
  struct Row {
    const char* range;
    int status;
    std::string body;
  };
  // Both ends of a range are inclusive, so 0-9 is ten bytes. An end beyond the file is cut to its
  // size, but a start beyond it gives 416.
  const Row rows[] = {
      {"bytes=0-9", 206, whole.substr(0, 10)},
      {"bytes=4-", 206, whole.substr(4)},
      {"bytes=0-65535", 206, whole},
      {"bytes=100000-", 416, ""},  // past the end
      {"bytes=2-1", 416, ""},
  };
  for (const auto& row : rows) {
    const auto reply = ranged("/video/5001.mp4", row.range);
    EXPECT_EQ(reply.status, row.status) << row.range;
    EXPECT_EQ(reply.body, row.body) << row.range;
  }
}

TEST_F(VideoHandlersTest, APlayerItemLearnsTheLessonsLengthFromTheService) {
  auto item = platform::PlayerItem::playerItemWithURL("http://api.zorbe.test/video/5002.mp4");
  // The item's status is awaited by running the main loop; its duration is read only after the
  // status has left Unknown.
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return item->status() != platform::PlayerItemStatus::Unknown; }));
  EXPECT_EQ(item->status(), platform::PlayerItemStatus::ReadyToPlay);
  EXPECT_EQ(item->duration(), 128);
}

}  // namespace
}  // namespace zorbe::standin
