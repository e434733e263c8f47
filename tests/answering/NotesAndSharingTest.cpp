// Notes with a photo and sharing on the answering screen, against the stand-in.
#include "answering/PartAnswerHtml.h"
#include "app/AppSettings.h"
#include "app/CustomURLCache.h"
#include "content/QuestionExpandTool.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/kits/ImagePickerController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "standin/StandinAccounts.h"
#include "tests/answering/AnsweringFixture.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;
using standin::StandinScript;

class RecordingShareSheet : public ShareSheet {
 public:
  void showShareView(platform::View&) override { events.push_back("show"); }
  void dissmissShareView() override { events.push_back("dismiss"); }
  void shareWithTitle(const std::string& title, const std::string& content, const std::string& icon,
                      const std::string& url, int type) override {
    events.push_back(title + "|" + content + "|" + icon + "|" + url + "|" + std::to_string(type));
  }
  std::vector<std::string> events;
};

class NotesAndSharingTest : public AnsweringTest {
 protected:
  NotesAndSharingTest() {
    Single::sharedSingle().createQueues();
    database_.config()->setAccessToken(
        standin::StandinAccounts::issueToken(standin.server().store(), "10001"));
  }
  // The screen on an answered single choice (and an unanswered second question).
  std::shared_ptr<PaperViewController> answeredScreen() {
    auto paper = storedPaper({kSingle, kSingleB});
    paper->questionArray[0]->userAttributes->userResult = "A";
    return open(paper, 1);
  }
  void pickPhoto(PaperViewController& screen, int width, int height, const std::string& id) {
    screen.pictureBtnClick();
    advance(platform::ViewController::kTransitionDuration);
    auto picker = std::dynamic_pointer_cast<platform::ImagePickerController>(nav->presentedViewController());
    ASSERT_TRUE(picker);
    picker->pickImage(
        platform::Image(width, height, 1, platform::Color::rgb255(20, 120, 220)),
        {{"UIImagePickerControllerReferenceURL", "assets-library://asset/asset.JPG?id=" + id + "&ext=JPG"}});
    advance(platform::ViewController::kTransitionDuration);
  }
  void publish(PaperViewController& screen, const std::string& typed) {
    screen.inputTextView->setText(typed);
    screen.sentBtnClick();
  }
  void waitForUploads() {
    Single::sharedSingle().uploadBeizhuQueue()->waitUntilAllOperationsAreFinished();
    platform::waitForGlobalQueues();
    runPending();
  }
  static std::string overlay() {
    auto hud = platform::ProgressHUD::current();
    return hud ? hud->labelText() : std::string();
  }
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& r : standin.requests())
      if (r.path == "/saveimages.ashx" || r.path == "/exam/updatelonganswer") out.push_back(r.path);
    return out;
  }
  std::shared_ptr<QuestionExpand> storedNote() const {
    return QuestionExpandTool::getQuestionExpandWithPaperID("801", std::to_string(kSingle));
  }

  StandinFixture standin;
};

TEST_F(NotesAndSharingTest, ThePanelOpensOnlyForAnAnsweredQuestionWithoutANote) {
  auto paper = storedPaper({kSingle, kCompound});
  auto screen = open(paper, 1);
  screen->tipBtnClick();
  EXPECT_EQ(overlay(), "请作答后再添加备注");
  EXPECT_FALSE(screen->inputBgView);
  paper->questionArray[0]->userAttributes->userResult = "A";
  // A stored "(null)" counts as no note.
  QuestionExpand nullNote;
  nullNote.currentPaperID = "801";
  nullNote.currentQuestionID = std::to_string(kSingle);
  nullNote.beizhuContent = "(null)";
  QuestionExpandTool::addQuestionExpand(nullNote);
  screen->tipBtnClick();
  ASSERT_TRUE(screen->inputBgView);
  EXPECT_EQ(screen->inputBgView->frame(), (platform::Rect{0, 568 - 138, 320, 138}));
  EXPECT_EQ(screen->bgView->alpha(), 0.3);
  screen->sentBtnClick();
  EXPECT_EQ(overlay(), "请添加内容后发布");
  EXPECT_TRUE(screen->inputBgView);
  publish(*screen, "a<b");
  EXPECT_FALSE(screen->inputBgView);
  screen->tipBtnClick();
  EXPECT_EQ(overlay(), "已经添加过备注");
  EXPECT_FALSE(screen->inputBgView);
  // An unanswered sub-question is refused as a plain question is.
  screen->nextBigQuestion();
  advance(PaperViewController::kTurnDuration);
  settle(*screen);
  ASSERT_TRUE(screen->isCompound());
  screen->tipBtnClick();
  EXPECT_EQ(overlay(), "请作答后再添加备注");
}

// A note of text only: one escaped paragraph, stored, shown and sent; no photo upload.
TEST_F(NotesAndSharingTest, ATextNoteIsAnEscapedParagraph) {
  auto screen = answeredScreen();
  screen->tipBtnClick();
  publish(*screen, "x < 1 & y\n完");
  EXPECT_EQ(screen->paperWebView->headlessPageHost()->messages().back().name, "showBeizhu");
  EXPECT_EQ(screen->paperWebView->headlessPageHost()->messages().back().value,
            (ordered_json{{"divBeizhu", "<p>x &lt; 1 &amp; y<br>完</p>"}}));
  EXPECT_EQ(storedNote()->beizhuContent, "<p>x &lt; 1 &amp; y<br>完</p>");
  waitForUploads();
  EXPECT_EQ(paths(), (std::vector<std::string>{"/exam/updatelonganswer"}));
  EXPECT_TRUE(storedNote()->commitBeizhu);
}

// A photo note: the last of two picks, an empty paragraph and the piece, the cache entry at once,
// the photo accepted before the note goes.
TEST_F(NotesAndSharingTest, APhotoNoteCachesUploadsAndThenSendsTheNote) {
  auto screen = answeredScreen();
  screen->tipBtnClick();
  pickPhoto(*screen, 40, 40, "FIRST");
  pickPhoto(*screen, 300, 150, "SECOND");
  ASSERT_TRUE(screen->beizhuPic);
  EXPECT_EQ(screen->beizhuPic->frame(), (platform::Rect{320 - 75, 568 - 82 - 135, 55, 70}));
  EXPECT_TRUE(platform::text::hasPrefix(screen->imageName, "SECOND"));
  const auto url = screen->imageURL;
  EXPECT_EQ(url, AppSettings::shared().pictureHost() + "/upload/photo/" + screen->imageName);
  publish(*screen, "");
  const std::string html =
      "<p></p><div style=\"margin-top:10px\"><IMG SRC=\"" + url + "\" WIDTH=\"200\" HEIGHT=\"100\" /></div>";
  EXPECT_EQ(storedNote()->beizhuContent, html);
  ASSERT_TRUE(CustomURLCache::isCached(url));
  waitForUploads();
  EXPECT_EQ(paths(), (std::vector<std::string>{"/saveimages.ashx", "/exam/updatelonganswer"}));
  EXPECT_EQ(QuestionExpandTool::pendingPhotoOf(*storedNote()), "");
  EXPECT_TRUE(storedNote()->commitBeizhu);
  EXPECT_EQ(overlay(), "");
}

// A refused or dropped photo: the overlay, the note stored, shown and unsent; the next note
// upload (the synchronisation's) sends the photo and then the note, once each.
TEST_F(NotesAndSharingTest, ARefusedPhotoIsSentFirstAtTheNextNoteUpload) {
  for (auto fault :
       {StandinScript::text("<result><error>x</error></result>", 500), StandinScript::dropped()}) {
    SCOPED_TRACE(fault.dropConnection ? "dropped" : "refused");
    standin.server().clearRequests();
    auto screen = answeredScreen();
    screen->tipBtnClick();
    pickPhoto(*screen, 30, 30, "P");
    standin.script("/saveimages.ashx", fault);
    publish(*screen, "看图");
    waitForUploads();
    EXPECT_EQ(overlay(), "上传失败，请稍后再试");
    EXPECT_EQ(paths(), (std::vector<std::string>{"/saveimages.ashx"}));
    auto note = storedNote();
    EXPECT_FALSE(note->commitBeizhu);
    EXPECT_EQ(QuestionExpandTool::pendingPhotoOf(*note), screen->imageName);
    for (const auto& pending : QuestionExpandTool::allNeedUplodQuestionExpands())
      QuestionExpandTool::uploadBeizhu(*pending);
    waitForUploads();
    EXPECT_EQ(paths(),
              (std::vector<std::string>{"/saveimages.ashx", "/saveimages.ashx", "/exam/updatelonganswer"}));
    EXPECT_TRUE(storedNote()->commitBeizhu);
    EXPECT_EQ(QuestionExpandTool::pendingPhotoOf(*storedNote()), "");
    nav->popViewControllerAnimated(false);
    QuestionExpandTool::updateQuestionExpandBeizhuContent(*storedNote(), "(null)");
    platform::ProgressHUD::dismiss();
  }
}

TEST_F(NotesAndSharingTest, ThePanelRidesTheKeyboard) {
  auto screen = answeredScreen();
  screen->tipBtnClick();
  ASSERT_TRUE(screen->inputTextView->becomeFirstResponder());
  EXPECT_EQ(screen->inputBgView->transform().ty, -platform::TextInput::kKeyboardHeight);
  screen->inputTextView->resignFirstResponder();
  EXPECT_EQ(screen->inputBgView->transform().ty, 0);
}

TEST_F(NotesAndSharingTest, SharingNamesTheQuestionOrItsCompound) {
  auto sheet = std::make_shared<RecordingShareSheet>();
  auto paper = storedPaper({kCompound});
  auto screen = std::make_shared<PaperViewController>();
  screen->shareViewFactory = [&] { return sheet; };
  screen->currentPaper = paper;
  screen->lastPageType = 1;
  ordered_json given;
  bool fromShare = false;
  auto friends = std::make_shared<platform::ViewController>();
  screen->myFriendControllerFactory = [&](const ordered_json& postDic, bool share) {
    given = postDic;
    fromShare = share;
    return friends;
  };
  nav->pushViewController(screen, false);
  settle(*screen);
  EXPECT_EQ(sheet->delegate.lock().get(), static_cast<ShareDelegate*>(screen.get()));
  screen->nextSmallQuestion();
  settle(*screen);
  ASSERT_EQ(screen->indexOfCurrentSmallQuestion, 1);
  screen->shareBtn->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  screen->shareToNormal(22);
  screen->shareToMyFriend();
  ASSERT_EQ(sheet->events.size(), 3u);
  EXPECT_EQ(sheet->events[0], "show");
  EXPECT_EQ(sheet->events[1],
            std::string("e卓禾-移动学习利器！|我在e卓禾给你分享了一道题，快来一起学习吧！|icon|") +
                AppSettings::shared().webSiteHost() + "/share/7-900107-1.html|22");
  EXPECT_EQ(sheet->events[2], "dismiss");
  EXPECT_EQ(given, (ordered_json{{"accessToken", database_.config()->accessToken()},
                                 {"TargetResourceID", "0"},
                                 {"ResourceID", "900107"},
                                 {"SubjectID", "202"},
                                 {"ResourceType", "1"}}));
  EXPECT_TRUE(fromShare);
}

}  // namespace
}  // namespace zorbe::test
