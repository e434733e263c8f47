// A written part through the whole road on the headless page: the editor's answer goes into the
// page, and the page's "getHtml" reply of it opens the editor again on the same text and photos.
#include "answering/PartAnswerHtml.h"
#include "app/CustomURLCache.h"
#include "tests/answering/AnsweringFixture.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;

class PartAnswerRoundTripTest : public AnsweringTest {
 protected:
  PartAnswerRoundTripTest() { PaperViewController::modelsHeadlessPages = true; }
  // Starts part `index` as the page's start button does; the editor that opens.
  std::shared_ptr<MultiAnswerViewController> startPart(PaperViewController& screen,
                                                       const std::string& index) {
    nav->dismissViewControllerAnimated(false);
    screen.paperWebView->headlessPageHost()->sendToNative("beginAnswer", {{"beginAnswer", {index}}});
    platform::RunLoop::main().runUntil([&] { return nav->presentedViewController() != nullptr; });
    return std::dynamic_pointer_cast<MultiAnswerViewController>(nav->presentedViewController());
  }
};

TEST_F(PartAnswerRoundTripTest, ReopeningAPartShowsWhatWasWritten) {
  auto screen = open(storedPaper({kMultiPart}), 1);
  auto editor = startPart(*screen, "1");
  ASSERT_TRUE(editor);
  EXPECT_FALSE(editor->contectDic);

  const auto png = platform::readFile(platform::Sandbox::pathForResource("exam_btn_ksdt", "png").string());
  ASSERT_TRUE(png);
  const std::string cached = "https://pic.zorbe.test/upload/photo/kept.png";
  const std::string missing = "http://pic.zorbe.test/upload/photo/gone.jpg";
  ASSERT_TRUE(CustomURLCache::storeReply(cached, *png, "image/png"));
  const std::vector<std::string> elements{PartAnswerHtml::photoElement(cached, {105, 35}),
                                          PartAnswerHtml::photoElement(missing, {640, 480})};
  screen->GetTextAndImageUrls(PartAnswerHtml::write("<a&b>\n第二行", elements), elements, "1");
  runPending();

  auto again = startPart(*screen, "1");
  ASSERT_TRUE(again);
  ASSERT_TRUE(again->contectDic);
  EXPECT_EQ(again->contectDic->text, "<a&b>\n第二行");
  EXPECT_EQ(again->contectDic->imageUrlArray, (std::vector<std::string>{cached, missing}));
  ASSERT_EQ(again->contectDic->imageArray.size(), 2u);
  EXPECT_FALSE(again->contectDic->imageArray[0].isNull());
  EXPECT_TRUE(again->contectDic->imageArray[1].isNull());
  // Saved again unchanged, the answer reads back the same, the missing photo's element included.
  again->view();
  again->doneBtn();
  const auto parts = QuestionUserAttributes::QuestionUserResultFormatToArray(
      screen->currentBigQuestion->userAttributes->userResult);
  ASSERT_EQ(parts.size(), 1u);
  const auto reread = PartAnswerHtml::read(parts[0].value);
  EXPECT_EQ(reread.text, "<a&b>\n第二行");
  ASSERT_EQ(reread.photos.size(), 2u);
  EXPECT_EQ(reread.photos[0].url, cached);
  EXPECT_EQ(reread.photos[1].url, missing);
  EXPECT_EQ(reread.photos[1].size, (platform::Size{200, 150}));
}

}  // namespace
}  // namespace zorbe::test
