#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "app/PictureAddress.h"
#include "platform/foundation/RunLoop.h"
#include "platform/image/Image.h"
#include "platform/ui/ImageDownloadCache.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

using namespace platform;
using standin::StandinScript;

TEST(PictureAddressTest, FullAddressesUploadedPathsAndNothingElse) {
  AppSettings::shared().loadBundle();
  const std::string host = AppSettings::shared().pictureHost();
  // With an empty host the upload row would pass without showing that the host is put in front.
  ASSERT_FALSE(host.empty());
  struct Case {
    const char* picture;
    std::optional<std::string> address;
  } cases[] = {{"http://img.example/a.png", "http://img.example/a.png"},
               {"https://img.example/a.png", "https://img.example/a.png"},
               {"/upload/photo/2.jpg", host + "/upload/photo/2.jpg"},
               {"/photo/0.jpg", std::nullopt},
               {"upload/photo/2.jpg", std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(pictureAddress(c.picture), c.address) << c.picture;
}

class ImageDownloadCacheTest : public ::testing::Test {
 protected:
  // The cache is shared by the whole process, so a picture left by another test would hide a
  // download.
  ImageDownloadCacheTest() { cache.removeAll(); }
  ~ImageDownloadCacheTest() override { cache.removeAll(); }
  test::StandinFixture standin;
  ImageDownloadCache& cache = ImageDownloadCache::shared();
  const std::string address = AppSettings::shared().pictureHost() + "/upload/photo/2.jpg";
};

TEST_F(ImageDownloadCacheTest, EachAddressIsDownloadedOnceForEveryoneWhoAsks) {
  standin.script("/upload/photo/2.jpg", StandinScript::text(Image(4, 4, 1, Color::black()).encodePNG()),
                 true);
  std::vector<Size> sizes;
  auto got = [&](std::optional<Image> picture) { sizes.push_back(picture ? picture->size() : Size{}); };
  auto first = std::make_shared<ImageView>(), second = std::make_shared<ImageView>();
  cache.setImage(first, address, Picture::named("user"));
  cache.setImage(second, address, Picture::named("child"));
  cache.load(address, got);
  EXPECT_EQ(first->image().name(), "user");  // meanwhile
  EXPECT_EQ(second->image().name(), "child");
  RunLoop::main().runUntil([&] { return !sizes.empty(); });
  // Lets work still queued after the callback run, so that both views have their picture before
  // they are checked.
  RunLoop::main().runPending();
  // One entry of 4 x 4: the callback ran once and with a picture, since a failure would have added
  // an empty size.
  EXPECT_EQ(sizes, std::vector<Size>{(Size{4, 4})});
  EXPECT_EQ(first->image().name(), address);
  EXPECT_EQ(second->image().name(), address);
  cache.load(address, got);  // loaded already: at once
  EXPECT_EQ(sizes.size(), 2u);
  EXPECT_EQ(cache.downloadedAddresses(), std::vector<std::string>{address});
  EXPECT_EQ(standin.requestsTo("/upload/photo/2.jpg").size(), 1u);
}

TEST_F(ImageDownloadCacheTest, AFailedDownloadIsTriedAgainAndAViewGivenAnotherPictureKeepsIt) {
  standin.script("/upload/photo/2.jpg", StandinScript::text("not found", 404));
  bool failed = false;
  cache.load(address, [&](std::optional<Image> picture) { failed = !picture; });
  RunLoop::main().runUntil([&] { return failed; });
  EXPECT_TRUE(failed);

  standin.script("/upload/photo/2.jpg", StandinScript::text(Image(2, 2, 1, Color::black()).encodePNG()),
                 true);
  auto view = std::make_shared<ImageView>();
  cache.setImage(view, address, Picture::named("user"));
  cache.setImage(view, "", Picture::named("picture_unknown.png"));  // reused for another row
  bool loaded = false;
  cache.load(address, [&](std::optional<Image>) { loaded = true; });
  RunLoop::main().runUntil([&] { return loaded; });
  RunLoop::main().runPending();
  // The download finished after the view had been given something else, so its picture must not
  // replace the newer one.
  EXPECT_EQ(view->image().name(), "picture_unknown.png");
  // One failed try and one success: the load shared the download that the view had started.
  EXPECT_EQ(cache.downloadedAddresses(), (std::vector<std::string>{address, address}));
}

}  // namespace
}  // namespace zorbe
