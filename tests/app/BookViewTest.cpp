#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/BookView.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ImageView.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using platform::HttpRequest;

// Feeds every received chunk of a download to the overlay, as the screens' data callbacks do.
class Download : public platform::HttpRequestDelegate {
 public:
  explicit Download(BookView& book) : book_(book) {}
  void requestFinished(const std::shared_ptr<HttpRequest>&) override { done = true; }
  // Failure ends the download as well, otherwise the wait in download() would not see it finish.
  void requestFailed(const std::shared_ptr<HttpRequest>&) override { done = true; }
  void requestDidReceiveData(const std::shared_ptr<HttpRequest>& request, std::string_view chunk) override {
    book_.setProcessRequest(*request, chunk);
    // Noted after the overlay has taken the chunk, so the list shows how the bar moved step by
    // step.
    progress.push_back(book_.processPaper->progress());
  }
  bool done = false;
  std::vector<double> progress;

 private:
  BookView& book_;
};

class BookViewTest : public test::UiTest {
 protected:
  std::shared_ptr<HttpRequest> download(const std::string& path, const std::shared_ptr<Download>& delegate) {
    auto request = HttpRequest::requestWithURL("http://127.0.0.1:" + std::to_string(standin.port()) + path);
    request->setDelegate(delegate);
    request->startAsynchronous();
    // The callbacks arrive through the main run loop, so it is run here until the delegate reports
    // an end.
    platform::RunLoop::main().runUntil([&] { return delegate->done; });
    return request;
  }
  // Both values must go back together: with 2000 bytes still counted, the next 500 would be
  // measured as 2500 of 2000.
  void reset() {
    book.processPaper->setProgress(0);
    book.setResponselength(0);
  }
  test::StandinFixture standin;
  BookView book{platform::Rect{0, 0, 320, 568}};
};

TEST_F(BookViewTest, BuildsTheOverlay) {
  ASSERT_EQ(book.subviews().size(), 2u);
  auto panel = book.subviews()[1];
  // Centred in the 320 by 568 view: (320 - 250) / 2 = 35 and (568 - 100) / 2 = 234.
  EXPECT_EQ(panel->frame(), (platform::Rect{35, 234, 250, 100}));
  EXPECT_EQ(panel->backgroundColor(), platform::Color::rgb255(196, 76, 52));
  auto picture = std::dynamic_pointer_cast<platform::ImageView>(panel->subviews()[0]);
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->isAnimating());
  EXPECT_EQ(book.viewWithTag(111111), book.processPaper);
  EXPECT_EQ(book.processPaper->frame(), (platform::Rect{30, 70, 190, 10}));
  EXPECT_NE(book.findByText("数据加载中,请稍候..."), nullptr);
}

TEST_F(BookViewTest, ProgressIsTheBytesSoFarOverTheContentLength) {
  standin.script("/paper", standin::StandinScript::text(std::string(2000, 'p')));
  auto delegate = std::make_shared<Download>(book);
  auto request = download("/paper", delegate);
  ASSERT_EQ(request->responseHeader("Content-Length"), "2000");
  EXPECT_DOUBLE_EQ(book.processPaper->progress(), 1.0);
  EXPECT_TRUE(std::is_sorted(delegate->progress.begin(), delegate->progress.end()));

  // The caller's reset before the next download, then two chunks of 500 bytes.
  reset();
  // The finished request serves only for its Content-Length of 2000; the chunks are fed by hand,
  // giving (500 + 500) / 2000 = 0.5.
  book.setProcessRequest(*request, std::string(500, 'a'));
  book.setProcessRequest(*request, std::string(500, 'b'));
  EXPECT_DOUBLE_EQ(book.processPaper->progress(), 0.5);
  EXPECT_EQ(book.responselength(), 1000);
}

TEST_F(BookViewTest, AChunkedReplyWithoutALengthLeavesTheBarWhereItIs) {
  standin.script("/questions", standin::StandinScript::chunked(std::string(3000, 'q'), 500));
  auto delegate = std::make_shared<Download>(book);
  // A start value other than 0 shows that the bar is left alone and not set back to empty.
  book.processPaper->setProgress(0.25);
  auto request = download("/questions", delegate);
  EXPECT_EQ(request->responseData().size(), 3000u);
  EXPECT_EQ(request->responseHeader("Content-Length"), "");
  // Bytes are counted even when there is no length to divide them by.
  EXPECT_EQ(book.responselength(), 3000);
  EXPECT_DOUBLE_EQ(book.processPaper->progress(), 0.25);
  // Proves that chunks did reach the overlay, so the unmoved bar is not just the result of no
  // callback.
  EXPECT_FALSE(delegate->progress.empty());
}

}  // namespace
}  // namespace zorbe
