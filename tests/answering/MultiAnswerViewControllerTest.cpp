// The part editor against the stand-in's resource host.
#include <gtest/gtest.h>

#include "answering/MultiAnswerViewController.h"
#include "answering/PartAnswerHtml.h"
#include "answering/SubjectiveAnswer_ViewController.h"
#include "app/AppSettings.h"
#include "app/CustomURLCache.h"
#include "app/NavHeaderView.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/UiTest.h"

namespace zorbe::test {
namespace {

using platform::Image;
using standin::StandinScript;

// Keeps a copy of every answer handed over. An empty list means that the editor has not answered,
// which the waiting helper and the negative tests rely on.
struct Answers : MultiAnswerDelegate {
  struct Call {
    std::string html;
    std::vector<std::string> elements;
    std::string index;
  };
  std::vector<Call> calls;
  void GetTextAndImageUrls(const std::string& html, const std::vector<std::string>& elements,
                           const std::string& index) override {
    calls.push_back({html, elements, index});
  }
};

// A photo of a size and colour (each photo of a test its own).
Image photo(int width, int height, int shade) {
  // The whole area has one colour, so a single pixel is enough to recognise a photo later,
  // whatever its size.
  return Image(width, height, 1, platform::Color::rgb255(shade, 80, 40));
}

class MultiAnswerViewControllerTest : public UiTest {
 protected:
  MultiAnswerViewControllerTest() {
    auto config = std::make_shared<SystemConfig>();
    config->setAccessToken("token-of-the-pupil");
    Single::sharedSingle().setSystemConfig(config);
    Single::sharedSingle().setDocumentsDirectory(platform::Sandbox::documents().string());
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }
  ~MultiAnswerViewControllerTest() override { Single::sharedSingle().setSystemConfig(nullptr); }

  std::shared_ptr<MultiAnswerViewController> openEditor(
      std::optional<MultiAnswerViewController::Contents> contents = {}) {
    // Each call makes a new editor. The delegate, index and earlier contents are set before it is
    // presented, and the view() call then makes sure that its controls exist before a test touches
    // them.
    editor = std::make_shared<MultiAnswerViewController>();
    editor->delegate = answers;
    editor->index = "2";
    editor->contectDic = std::move(contents);
    root->presentViewController(editor, false);
    editor->view();
    return editor;
  }
  // The strip's slots (buttons of 70 x 70), in order.
  std::vector<std::shared_ptr<platform::Button>> slots() const {
    std::vector<std::shared_ptr<platform::Button>> out;
    // The strip holds slots and the hint label side by side, so they are told apart by type. Only
    // direct children are looked at, so buttons nested deeper would not count as slots.
    for (const auto& view : editor->addBgView()->subviews())
      if (auto button = std::dynamic_pointer_cast<platform::Button>(view)) out.push_back(button);
    return out;
  }
  std::shared_ptr<platform::Label> hint() const {
    for (const auto& view : editor->addBgView()->subviews())
      if (auto label = std::dynamic_pointer_cast<platform::Label>(view)) return label;
    return nullptr;
  }
  void pick(const Image& picture, const std::string& id) {
    // The reference address carries the ID, and the name under which the photo is uploaded begins
    // with it, for example P3.
    editor->addPhoto(picture, {{"UIImagePickerControllerReferenceURL",
                                "assets-library://asset/asset.JPG?id=" + id + "&ext=JPG"}});
  }
  void save() {
    editor->navView->rightButon->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  }
  // Runs the loop until the save has ended one way or the other.
  void waitForSave() {
    // Either outcome ends the wait. It returns at once if an answer is already recorded or an old
    // failure message is still shown, so tests with a second save clear the calls or wait for the
    // requests as well.
    platform::RunLoop::main().runUntil([&] {
      auto hud = platform::ProgressHUD::current();
      return !answers->calls.empty() ||
             (hud && hud->labelText() == MultiAnswerViewController::kUploadFailedText);
    });
  }
  std::vector<std::string> uploadedNames() const {
    std::vector<std::string> names;
    for (const auto& request : standin.requestsTo("/saveimages.ashx")) {
      const auto at = request.body.find("filename=\"");
      // The 10 is the length of the searched text, filename=" with its quote, so the name runs
      // from there to the closing quote. Names come in the order in which the requests are logged.
      if (at != std::string::npos)
        names.push_back(request.body.substr(at + 10, request.body.find('"', at + 10) - at - 10));
    }
    return names;
  }

  // Declared first and therefore destroyed last, so the server outlives the editor and anything
  // the editor still holds.
  StandinFixture standin;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<platform::ViewController> root = std::make_shared<platform::ViewController>();
  std::shared_ptr<Answers> answers = std::make_shared<Answers>();
  std::shared_ptr<MultiAnswerViewController> editor;
};

TEST_F(MultiAnswerViewControllerTest, AnUntouchedPartOpensEmptyWithOneAddSlot) {
  openEditor();
  EXPECT_EQ(editor->navView->titleLabel->text, "开始答第2题");
  EXPECT_EQ(editor->navView->leftButton->currentTitle(), " 取消");
  EXPECT_EQ(editor->navView->rightButon->currentTitle(), "确定 ");
  EXPECT_EQ(editor->inputField()->text(), "");
  ASSERT_EQ(slots().size(), 1u);
  EXPECT_EQ(slots()[0]->frame(), (platform::Rect{20, 5, 70, 70}));
  EXPECT_EQ(slots()[0]->currentImage().name(), "exam_addpic_n");
  ASSERT_TRUE(hint());
  EXPECT_EQ(hint()->text, "插入解题图片");
  EXPECT_FALSE(hint()->isHidden());
  EXPECT_EQ(editor->addBgView()->frame().y(), 568 - 340);
}

// min(n + 1, 3) slots; no add slot at three; a deletion brings it back and the names stay with
// their own pictures.
TEST_F(MultiAnswerViewControllerTest, TheStripFollowsThePhotos) {
  openEditor();
  for (int n = 1; n <= 3; ++n) {
    pick(photo(40, 30, 10 * n), "P" + std::to_string(n));
    ASSERT_EQ(slots().size(), static_cast<std::size_t>(std::min(n + 1, 3))) << n;
    EXPECT_TRUE(hint()->isHidden());
  }
  EXPECT_NE(slots()[2]->currentImage().name(), "exam_addpic_n");
  const auto names = editor->imageNameArray();
  ASSERT_EQ(names.size(), 3u);
  // The tag is the base plus the photo's position, so this deletes the second photo. Names and
  // pictures are kept in separate arrays and both must lose the same entry.
  editor->deleteImage(MultiAnswerViewController::kDeleteTagBase + 1);
  ASSERT_EQ(slots().size(), 3u);
  EXPECT_EQ(slots()[2]->currentImage().name(), "exam_addpic_n");
  EXPECT_EQ(editor->imageNameArray(), (std::vector<std::string>{names[0], names[2]}));
  // Shade 30 belongs to the third photo, which has moved up to position 1 together with its name.
  EXPECT_EQ(editor->imageArray()[1].pixel(0, 0), photo(1, 1, 30).pixel(0, 0));
  EXPECT_EQ(platform::text::hasPrefix(names[2], "P3"), true);
  // The add slot picks through the action sheet and the picker.
  slots()[2]->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  // The delegate method is called directly with a throwaway sheet, because only the button index
  // matters here: 1 leads to the image picker.
  editor->actionSheetClickedButtonAtIndex(
      *std::make_shared<platform::ActionSheet>("", std::weak_ptr<platform::ActionSheetDelegate>(), "取消", "",
                                               std::vector<std::string>{}),
      1);
  auto picker = std::dynamic_pointer_cast<platform::ImagePickerController>(editor->presentedViewController());
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->allowsEditing);
  // Picked without any reference address, unlike the photos above, and still added.
  picker->pickImage(photo(20, 20, 200));
  advance(platform::ViewController::kTransitionDuration);
  EXPECT_EQ(editor->imageArray().size(), 3u);
  // A fourth photo is never added.
  pick(photo(20, 20, 220), "P5");
  EXPECT_EQ(editor->imageArray().size(), 3u);
}

TEST_F(MultiAnswerViewControllerTest, AnEmptySaveOnlySaysSo) {
  openEditor();
  save();
  auto hud = platform::ProgressHUD::current();
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->labelText(), "请输入内容后提交！");
  // Gives a wrongly queued answer the chance to arrive before the list is checked for being empty.
  runPending();
  EXPECT_TRUE(answers->calls.empty());
  EXPECT_EQ(root->presentedViewController(), editor);
}

// Typed text is escaped (line breaks as "<br>") and handed over at once when nothing uploads;
// photos alone give an empty paragraph first.
TEST_F(MultiAnswerViewControllerTest, TheAnswerIsTheEscapedTextAndThePhotoElements) {
  openEditor();
  editor->inputField()->setText("x < 3 & y\n第二行");
  save();
  // There is no wait before this check: with nothing to upload, the answer is handed over inside
  // the save itself.
  ASSERT_EQ(answers->calls.size(), 1u);
  EXPECT_EQ(answers->calls[0].html, "<p>x &lt; 3 &amp; y<br>第二行</p>");
  EXPECT_TRUE(answers->calls[0].elements.empty());
  EXPECT_EQ(answers->calls[0].index, "2");
  EXPECT_TRUE(standin.requestsTo("/saveimages.ashx").empty());

  // Without clearing, waitForSave would take the first answer for the second one and return before
  // the upload ends.
  answers->calls.clear();
  openEditor();
  pick(photo(640, 480, 90), "ONE");
  save();
  waitForSave();
  ASSERT_EQ(answers->calls.size(), 1u);
  const auto url = editor->imageURLArray()[0];
  EXPECT_EQ(url, AppSettings::shared().pictureHost() + "/upload/photo/" + editor->imageNameArray()[0]);
  // The photo is shown 200 wide and keeps its proportions: 480 x 200 / 640 = 150.
  EXPECT_EQ(answers->calls[0].html, "<p></p><div style=\"margin-top:10px\"><IMG SRC=\"" + url +
                                        "\" WIDTH=\"200\" HEIGHT=\"150\" /></div>");
  EXPECT_EQ(answers->calls[0].elements.size(), 1u);
  // The uploaded picture is also placed in the cache under its new address, so showing it later
  // needs no download.
  EXPECT_TRUE(CustomURLCache::isCached(url));
}

// A part answered before with two photos: only the new one uploads; the three elements keep order.
TEST_F(MultiAnswerViewControllerTest, EarlierPhotosAreNotUploadedAgain) {
  MultiAnswerViewController::Contents earlier;
  earlier.text = "旧";
  // The three image arrays run in parallel: entry i of each describes the same photo, so they must
  // have equal lengths.
  earlier.imageArray = {photo(100, 50, 1), photo(60, 60, 2)};
  earlier.imageUrlArray = {"https://pic.zorbe.test/upload/photo/a.png",
                           "http://pic.zorbe.test/upload/photo/b.jpg"};
  earlier.imageSizeArray = {{100, 50}, {60, 60}};
  openEditor(earlier);
  EXPECT_EQ(editor->inputField()->text(), "旧");
  EXPECT_EQ(slots().size(), 3u);
  pick(photo(30, 30, 3), "NEW");
  save();
  waitForSave();
  ASSERT_EQ(answers->calls.size(), 1u);
  // The name array holds just the photos added in this session, so equality means that exactly the
  // new one was sent.
  EXPECT_EQ(uploadedNames(), editor->imageNameArray());
  const auto& elements = answers->calls[0].elements;
  ASSERT_EQ(elements.size(), 3u);
  // Earlier photos keep their addresses as given, including the https of the first, and come
  // before the new one.
  EXPECT_NE(elements[0].find("https://pic.zorbe.test/upload/photo/a.png"), std::string::npos);
  EXPECT_NE(elements[1].find("http://pic.zorbe.test/upload/photo/b.jpg"), std::string::npos);
  EXPECT_NE(elements[2].find(editor->imageNameArray()[0]), std::string::npos);
}

// One of two uploads refused: no answer; the next save sends both again and answers once.
TEST_F(MultiAnswerViewControllerTest, AFailedUploadKeepsTheEditorOpenUntilASaveSucceeds) {
  openEditor();
  pick(photo(30, 30, 4), "A1");
  pick(photo(30, 30, 5), "A2");
  standin.script("/saveimages.ashx", StandinScript::text("<result><error>x</error></result>", 500));
  save();
  waitForSave();
  // The failure message can appear while the other upload is still under way. Waiting for both
  // requests makes the later count of four mean two full rounds.
  platform::RunLoop::main().runUntil([&] { return standin.requestsTo("/saveimages.ashx").size() == 2; });
  runPending();
  EXPECT_TRUE(answers->calls.empty());
  EXPECT_EQ(platform::ProgressHUD::current()->labelText(), "上传失败，请稍后再试");
  EXPECT_EQ(root->presentedViewController(), editor);
  save();
  waitForSave();
  // The message of the first round may still be showing and end waitForSave early, so the number
  // of requests is what marks the second round.
  platform::RunLoop::main().runUntil([&] { return standin.requestsTo("/saveimages.ashx").size() == 4; });
  runPending();
  ASSERT_EQ(answers->calls.size(), 1u);
  auto names = uploadedNames();
  // The two uploads of a round may arrive in either order. Each pair is sorted by itself before
  // the comparison, which then shows that the retry sent the same two names.
  std::sort(names.begin(), names.begin() + 2);
  std::sort(names.begin() + 2, names.end());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2),
            std::vector<std::string>(names.begin() + 2, names.end()));
}

TEST_F(MultiAnswerViewControllerTest, CancelUploadsNothingAndAnswersNothing) {
  openEditor();
  pick(photo(30, 30, 6), "C1");
  editor->navView->leftButton->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  // The editor stays presented until its transition has run, so the check for its absence has to
  // wait.
  advance(platform::ViewController::kTransitionDuration);
  runPending();
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_TRUE(answers->calls.empty());
  EXPECT_TRUE(standin.requestsTo("/saveimages.ashx").empty());
}

TEST_F(MultiAnswerViewControllerTest, TheReturnKeyOnlyHidesTheKeyboard) {
  openEditor();
  auto field = editor->inputField();
  ASSERT_TRUE(field->becomeFirstResponder());
  field->typeText("a");
  field->pressReturn();
  // The text is still "a" with no line break added, although the field accepts breaks when text is
  // set.
  EXPECT_EQ(field->text(), "a");
  EXPECT_FALSE(field->isFirstResponder());
}

// The older editor uploads each photo when it is picked and writes the answer at done; a failed
// upload says so in an alert and leaves the slots as they were.
TEST_F(MultiAnswerViewControllerTest, TheOlderEditorUploadsAtPickAndWritesAtDone) {
  auto old = std::make_shared<SubjectiveAnswer_ViewController>();
  old->delegate = answers;
  old->index = "1";
  root->presentViewController(old, false);
  old->view();
  EXPECT_EQ(old->titleLable->text, "开始答第1个");
  // A failed ASSERT inside this lambda leaves only the lambda, and the test itself goes on.
  auto pickOne = [&](int shade) {
    old->clicked();
    ASSERT_TRUE(driver.run("tap 从相册选取").ok);
    advance(platform::ViewController::kTransitionDuration);
    auto picker = std::dynamic_pointer_cast<platform::ImagePickerController>(old->presentedViewController());
    ASSERT_TRUE(picker);
    picker->pickImage(photo(300, 150, shade), {{"UIImagePickerControllerReferenceURL",
                                                "assets-library://asset/asset.JPG?id=OLD&ext=JPG"}});
    advance(platform::ViewController::kTransitionDuration);
  };
  pickOne(10);
  // The count rises only once the upload has succeeded, with no save involved. After that the
  // first slot offers its delete button and the second slot appears.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return old->count == 1; }));
  EXPECT_EQ(standin.requestsTo("/saveimages.ashx").size(), 1u);
  EXPECT_FALSE(old->XBtn[0]->isHidden());
  EXPECT_FALSE(old->slots[1]->isHidden());
  EXPECT_TRUE(old->slots[2]->isHidden());

  standin.script("/saveimages.ashx", StandinScript::text("no", 500));
  pickOne(20);
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] {
    // Action sheets are popups too, so the wait is for the newest popup to be an alert and not
    // just for any popup.
    return !platform::ButtonPopup::shownPopups().empty() &&
           dynamic_cast<platform::AlertView*>(platform::ButtonPopup::shownPopups().back().get());
  }));
  auto alert = std::dynamic_pointer_cast<platform::AlertView>(platform::ButtonPopup::shownPopups().back());
  EXPECT_EQ(alert->title, "提示");
  EXPECT_EQ(alert->message, "图片上传失败");
  EXPECT_EQ(alert->numberOfButtons(), 1);
  EXPECT_EQ(old->count, 1);
  // The alert has to go before the test continues with the editor beneath it.
  platform::ButtonPopup::dismissAllForTesting();

  old->textV->setText("a&b");
  old->doneBtn();
  // The photo was uploaded when it was picked, so nothing is left to send and the answer is there
  // as soon as doneBtn returns.
  ASSERT_EQ(answers->calls.size(), 1u);
  ASSERT_EQ(answers->calls[0].elements.size(), 1u);
  // A width of 300 is reduced to 200, so the height becomes 150 x 200 / 300 = 100.
  EXPECT_NE(answers->calls[0].elements[0].find("WIDTH=\"200\" HEIGHT=\"100\""), std::string::npos);
  EXPECT_EQ(answers->calls[0].html, "<p>a&amp;b</p>" + answers->calls[0].elements[0]);
  EXPECT_EQ(answers->calls[0].index, "1");
}

// The writer and the reader agree, also on the page's way of giving the HTML back.
TEST(PartAnswerHtmlTest, WhatIsWrittenReadsBackAsTyped) {
  // Contains the characters that need escaping, <, >, & and the double quote, together with a line
  // break, so one round trip covers them all.
  const std::string typed = "<a&b>\n第二行 \"引号\"";
  const auto element =
      PartAnswerHtml::photoElement("https://pic.zorbe.test/upload/photo/x.png?a=1&b=2", {320, 240});
  const auto html = PartAnswerHtml::write(typed, {element});
  // The 4 is the length of the closing tag, so the comparison covers the paragraph and leaves out
  // the photo element.
  EXPECT_EQ(html.substr(0, html.find("</p>") + 4), "<p>&lt;a&amp;b&gt;<br>第二行 &quot;引号&quot;</p>");
  struct Case {
    const char* name;
    std::string html;
  };
  // All three forms must read back to the same text and photo. Between them they vary the case of
  // tags, the quoting of attributes, named against numeric entities, self-closing breaks, and a
  // plain or an escaped & in the address.
  const Case cases[] = {
      {"as written", html},
      {"as a browser serialises it",
       "<p>&lt;a&amp;b&gt;<br>第二行 \"引号\"</p><div style=\"margin-top:10px\"><img "
       "src=\"https://pic.zorbe.test/upload/photo/x.png?a=1&amp;b=2\" width=\"200\" height=\"150\"></div>"},
      {"upper case, self-closing breaks",
       "<P>&lt;a&amp;b&gt;<BR/>第二行 &#34;引号&#x22;</P><DIV><IMG "
       "SRC='https://pic.zorbe.test/upload/photo/x.png?a=1&amp;b=2' "
       "WIDTH=200 HEIGHT=150 /></DIV>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = PartAnswerHtml::read(c.html);
    EXPECT_EQ(parsed.text, typed);
    ASSERT_EQ(parsed.photos.size(), 1u);
    EXPECT_EQ(parsed.photos[0].url, "https://pic.zorbe.test/upload/photo/x.png?a=1&b=2");
    EXPECT_EQ(parsed.photos[0].size, (platform::Size{200, 150}));
  }
  // The page's start button is no photo; more than three photos all come back, in order.
  EXPECT_TRUE(
      PartAnswerHtml::read("<img src=\"exam_btn_ksdt.png\" width=\"105\" height=\"35\">").photos.empty());
  // Four photos are one more than the editor lets a user add, so the reader must not apply the
  // editor's limit.
  std::string four = "<p></p>";
  for (int i = 0; i < 4; ++i)
    four += PartAnswerHtml::photoElement("http://h/p" + std::to_string(i) + ".jpg", {10, 10});
  const auto parsed = PartAnswerHtml::read(four);
  ASSERT_EQ(parsed.photos.size(), 4u);
  EXPECT_EQ(parsed.photos[3].url, "http://h/p3.jpg");
}

}  // namespace
}  // namespace zorbe::test
