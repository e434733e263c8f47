#include "answering/ImageBrowser.h"
#include "app/CustomURLCache.h"
#include "app/NavHeaderView.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/HeadlessPageHost.h"
#include "platform/ui/ProgressHUD.h"
#include "reports/ReportResultViewController.h"
#include "tests/answering/AnsweringFixture.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;

class PaperViewControllerMarkingTest : public AnsweringTest {
 protected:
  // The page replies to submit with the option numbers.
  void reply(PaperViewController& screen, std::vector<std::string> numbers) {
    screen.submit();
    ASSERT_EQ(names(*screen.paperWebView).back(), "getUserAnswers");
    ASSERT_TRUE(
        screen.paperWebView->headlessPageHost()->sendToNative("getUserAnswers", {{"userAnswers", numbers}}));
    runPending();
  }
  // The right option numbers of the shown item.
  static std::vector<std::string> rightNumbers(const PaperViewController& screen) {
    auto item = screen.answeredQuestion();
    return PaperViewController::optionNumbers(item->answer, item->templateID == "3");
  }
  void next(PaperViewController& screen) {
    screen.nextOrDoneButton->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
    advance(PaperViewController::kTurnDuration);
    settle(screen);
  }
  void tapSelfMarking(bool right) {
    auto* alert = SIAlertView::currentAlertView();
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->message(), "        根据对比题目给出的答案\n    请选择您的作答结果正确与否");
    alert->buttons.at(right ? 0 : 1)->tapFromUser();
    advance(PaperViewController::kTurnDuration);
  }
  std::shared_ptr<ReportResultViewController> resultScreen() const {
    return std::dynamic_pointer_cast<ReportResultViewController>(nav->topViewController());
  }
  static std::vector<std::string> field(const std::vector<ordered_json>& bodies, const char* key) {
    std::vector<std::string> out;
    for (const auto& body : bodies) out.push_back(body[key]);
    return out;
  }
};

// One paper of every kind answered from start to end in mode 1: the records and the paper row as
// stored, the right count, and one upload body per stored answer, in order.
TEST_F(PaperViewControllerMarkingTest, OneAnswersRoadOverAPaperOfEveryKind) {
  auto paper = storedPaper({kSingle, kMultiple, kTrueFalse, kSubjective, kCompound, kSingleB});
  auto screen = open(paper, 1);
  const auto& questions = paper->questionArray;

  reply(*screen, {"1"});  // single choice A: right
  EXPECT_EQ(answerColumn("userResult", "900101"), "A");
  EXPECT_EQ(answerColumn("isRight", "900101"), "1");
  EXPECT_EQ(paperColumn("unFinishCount"), "5");
  next(*screen);
  reply(*screen, {"3", "1"});  // multiple choice A,C sent in tap order: marked in option order
  EXPECT_EQ(questions[1]->userAttributes->userResult, "A,C");
  EXPECT_EQ(questions[1]->userAttributes->isRight, "1");
  next(*screen);
  reply(*screen, {"2"});  // true or false, answer Y: N is wrong
  EXPECT_EQ(questions[2]->userAttributes->userResult, "N");
  EXPECT_EQ(questions[2]->userAttributes->isRight, "0");
  next(*screen);
  // A written answer: the part comes back from the editor, submit stores it unmarked.
  screen->GetTextAndImageUrls("<p>50 克</p>", {}, "1");
  reply(*screen, {"1"});
  const auto written = QuestionUserAttributes::QuestionUserResultFormatToString({{"1", "<p>50 克</p>"}});
  EXPECT_EQ(answerColumn("userResult", "900105"), written);
  EXPECT_EQ(answerColumn("isRight", "900105"), "-1");
  EXPECT_EQ(posted.size(), 3u);
  next(*screen);  // asks for self-marking first
  EXPECT_EQ(screen->indexOfCurrentBigQuestion, 3);
  tapSelfMarking(true);
  settle(*screen);
  EXPECT_EQ(answerColumn("isRight", "900105"), "1");
  // The compound question: its first part given up, its second answered right.
  ASSERT_EQ(screen->indexOfCurrentBigQuestion, 4);
  screen->lookContent();
  EXPECT_EQ(paperColumn("unFinishCount"), "2");  // the compound question is not finished yet
  next(*screen);
  reply(*screen, rightNumbers(*screen));
  EXPECT_EQ(answerColumn("userResult", "900107"), "完成");
  EXPECT_EQ(paperColumn("unFinishCount"), "1");
  EXPECT_EQ(paperColumn("isComplete"), "0");
  next(*screen);
  reply(*screen, {"1"});  // the last question, answer B: wrong

  EXPECT_EQ(screen->currentPaperRightCount, 4);
  EXPECT_EQ(paperColumn("isComplete"), "1");
  EXPECT_EQ(paperColumn("rightCount"), "4");
  EXPECT_EQ(paperColumn("unFinishCount"), "0");
  EXPECT_EQ(paperColumn("submitTime").size(), 19u);
  const auto parts = questions[4]->smallQuestionArray;
  EXPECT_EQ(field(posted, "questionId"),
            (std::vector<std::string>{"900101", "900102", "900111", "900105", parts[0]->questionID,
                                      parts[1]->questionID, "900112"}));
  EXPECT_EQ(field(posted, "answer"), (std::vector<std::string>{"A", "A,C", "N", written, "",
                                                               parts[1]->userAttributes->userResult, "A"}));
  EXPECT_EQ(field(posted, "isConfirm"), (std::vector<std::string>{"1", "1", "1", "1", "0", "1", "1"}));
  EXPECT_EQ(field(posted, "isright"), (std::vector<std::string>{"1", "1", "0", "1", "0", "1", "0"}));
  EXPECT_EQ(field(posted, "finish"), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "1"}));
  EXPECT_EQ(field(posted, "paperId"), std::vector<std::string>(7, "801"));

  auto config = Single::sharedSingle().systemConfig();
  const int finished = config->getFinishPaperCount();  // the stored count, which it raises by one
  next(*screen);  // done: the result screen with the code and the finished-paper count
  EXPECT_EQ(config->FinishPaperCount(), static_cast<float>(finished + 1));
  EXPECT_EQ(config->getFinishPaperCount(), finished + 2);
  auto result = resultScreen();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->currentPaper, paper);
  EXPECT_EQ(result->lastPageType, 1);
}

// Per origin code: whether an answer is stored and posted, and what done does.
TEST_F(PaperViewControllerMarkingTest, OriginCodesSwitchStoringPostingAndDone) {
  for (int code = 0; code <= 8; ++code) {
    SCOPED_TRACE(code);
    const bool stores = code != 4 && code != 5;
    // The wrong questions of a finished paper (7) store their answers but never the paper's row.
    const bool storesPaper = stores && code != 7;
    const bool closes = code == 3 || code == 4 || code == 7;
    posted.clear();
    const std::string paperID = "85" + std::to_string(code);
    auto screen = open(storedPaper({kSingle, kSingleB}, paperID), code);
    reply(*screen, {"1"});
    EXPECT_EQ(screen->currentPaperRightCount, 1);  // in memory in every mode
    EXPECT_EQ(screen->currentBigQuestion->userAttributes->userResult, "A");
    EXPECT_EQ(answerColumn("userResult", "900101", paperID), stores ? "A" : "");
    EXPECT_EQ(paperColumn("unFinishCount", paperID), storesPaper ? "1" : "2");
    next(*screen);
    screen->lookContent();
    EXPECT_EQ(posted.size(), stores ? 2u : 0u);
    EXPECT_EQ(paperColumn("isComplete", paperID), storesPaper ? "1" : "0");
    next(*screen);
    if (closes) {
      EXPECT_NE(nav->topViewController(), screen);
      EXPECT_FALSE(resultScreen());
    } else {
      ASSERT_TRUE(resultScreen());
      EXPECT_EQ(resultScreen()->lastPageType, code);
    }
    nav->popToRootViewControllerAnimated(false);
  }
}

TEST_F(PaperViewControllerMarkingTest, AnEmptySelectionAsksForAnAnswerAndChangesNothing) {
  struct Case {
    long long question;
    const char* title;
    const char* button;
  } cases[] = {{kSingle, "请选择选项", "OK"}, {kSubjective, "请输入答案", "OK"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto screen = open(storedPaper({c.question}, "86" + std::to_string(c.question)), 1);
    const auto before = names(*screen->paperWebView).size();
    reply(*screen, {});
    auto popups = platform::ButtonPopup::shownPopups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->title, c.title);
    EXPECT_EQ(popups[0]->buttonTitleAtIndex(0), c.button);
    EXPECT_EQ(names(*screen->paperWebView).size(), before + 1);  // only the getUserAnswers
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(screen->currentBigQuestion->userAttributes->userResult, "");
    platform::ButtonPopup::dismissAllForTesting();
    nav->popViewControllerAnimated(false);
  }
}

TEST_F(PaperViewControllerMarkingTest, TheWrongQuestionBookStoresOnlyTheSelfMarking) {
  auto screen = open(storedPaper({kSubjective, kSingle}), 4);
  screen->GetTextAndImageUrls("<p>50 克</p>", {}, "1");
  reply(*screen, {"1"});
  EXPECT_EQ(answerColumn("userResult", "900105"), "");
  next(*screen);
  tapSelfMarking(false);
  EXPECT_EQ(answerColumn("isRight", "900105"), "0");
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(paperColumn("unFinishCount"), "2");
  EXPECT_EQ(screen->indexOfCurrentBigQuestion, 1);
}

// On the paper's last question a written answer not marked yet: modes 3 and 7 close at once; the
// others ask for self-marking and then open the result screen with the code.
TEST_F(PaperViewControllerMarkingTest, DoneOverAnUnmarkedWrittenAnswer) {
  for (int code : {1, 3, 5, 7}) {
    SCOPED_TRACE(code);
    posted.clear();
    const bool closes = code == 3 || code == 7;
    const std::string paperID = "87" + std::to_string(code);
    auto screen = open(storedPaper({kSingle, kSubjective}, paperID), code);
    reply(*screen, {"1"});
    next(*screen);
    next(*screen);  // an untouched written answer
    if (closes) {
      EXPECT_FALSE(SIAlertView::currentAlertView());
      EXPECT_NE(nav->topViewController(), screen);
      EXPECT_FALSE(resultScreen());
      EXPECT_EQ(posted.size(), 1u);
    } else {
      tapSelfMarking(true);
      advance(1);
      ASSERT_TRUE(resultScreen());
      EXPECT_EQ(resultScreen()->lastPageType, code);
      EXPECT_EQ(screen->currentPaperRightCount, 2);
      EXPECT_EQ(answerColumn("isRight", "900105", paperID), "1");  // in every mode
    }
    if (code == 1) {
      // Posted empty, as not confirmed, with the pupil's mark; the paper is not complete, as the
      // written answer is still empty.
      ASSERT_EQ(posted.size(), 2u);
      EXPECT_EQ(posted[1]["answer"], "");
      EXPECT_EQ(posted[1]["isConfirm"], "0");
      EXPECT_EQ(posted[1]["isright"], "1");
      EXPECT_EQ(posted[1]["finish"], "1");
      EXPECT_EQ(paperColumn("isComplete", paperID), "0");
    }
    if (code == 5) {
      EXPECT_TRUE(posted.empty());
    }
    SIAlertView::resetForTesting();
    nav->popToRootViewControllerAnimated(false);
  }
}

TEST_F(PaperViewControllerMarkingTest, APaperIsCompletedOnlyWhenNoQuestionIsLeftUnanswered) {
  auto paper = storedPaper({kSingle, kCompound});
  auto screen = open(paper, 1, 1);
  reply(*screen, rightNumbers(*screen));
  next(*screen);
  reply(*screen, rightNumbers(*screen));
  EXPECT_EQ(answerColumn("userResult", "900107"), "完成");
  EXPECT_EQ(paperColumn("unFinishCount"), "1");
  EXPECT_EQ(paperColumn("isComplete"), "0");  // the first question is still open
}

TEST_F(PaperViewControllerMarkingTest, TheUnfinishedCountNeverGoesBelowZero) {
  auto paper = storedPaper({kSingle, kSingleB});
  paper->unFinishCount = "0";
  auto screen = open(paper, 1);
  reply(*screen, {"1"});
  EXPECT_EQ(paperColumn("unFinishCount"), "0");
}

TEST_F(PaperViewControllerMarkingTest, ARevealSendsTheAnswerLineAndTheGiveUpShowsNotAnswered) {
  auto screen = open(storedPaper({kTrueFalse, kSingle}), 1);
  auto* host = screen->paperWebView->headlessPageHost();
  host->clearMessages();
  screen->lookContent();
  std::vector<std::string> sent;
  for (const auto& m : host->messages()) sent.push_back(m.name);
  EXPECT_EQ(sent,
            (std::vector<std::string>{"initExamDone", "toOptions", "showAnswer", "showContent", "addClick"}));
  EXPECT_EQ(host->messages()[2].value["divAnswer"], "正确答案：<b class=\"green\">Y</b>  你的答案：不会");
  EXPECT_EQ(screen->currentPaperRightCount, 0);
}

TEST_F(PaperViewControllerMarkingTest, SmallPageRequests) {
  auto screen = open(storedPaper({kMultiPart, kSingle}), 1);
  auto* host = screen->paperWebView->headlessPageHost();
  host->sendToNative("clickOptions", nullptr);
  runPending();
  EXPECT_EQ(screen->submitButton->imageForState(platform::ControlStateNormal).name(), "dh_tijiao_jt.png");
  host->sendToNative("beginAnswer", {{"beginAnswer", {"2"}}});
  runPending();
  EXPECT_EQ(host->messages().back().name, "getHtml");
  EXPECT_EQ(host->messages().back().value, (ordered_json{{"index", "2"}}));
  host->sendToNative("tankuang", nullptr);
  runPending();
  ASSERT_TRUE(platform::ProgressHUD::current());
  // Editing part 2 twice keeps one entry for it, at the end.
  screen->GetTextAndImageUrls("<p>a</p>", {}, "2");
  screen->GetTextAndImageUrls("<p>b</p>", {}, "1");
  screen->GetTextAndImageUrls("<p>c</p>", {}, "2");
  EXPECT_EQ(QuestionUserAttributes::QuestionUserResultFormatToArray(
                screen->currentBigQuestion->userAttributes->userResult),
            (std::vector<QuestionUserAttributes::PartAnswer>{{"1", "<p>b</p>"}, {"2", "<p>c</p>"}}));
}

TEST_F(PaperViewControllerMarkingTest, PageRequestsOpenTheEditorTheFormAndThePictureBrowser) {
  auto paper = storedPaper({kCompound, kSingle});
  auto screen = open(paper, 1);
  auto* host = screen->paperWebView->headlessPageHost();
  // Each request's screen as presented, closed again before the next one.
  std::vector<std::shared_ptr<platform::ViewController>> presented;
  auto send = [&](const std::string& name, const ordered_json& value) {
    ASSERT_TRUE(host->sendToNative(name, value));
    runPending();
    if (auto shown = nav->presentedViewController()) presented.push_back(shown);
    nav->dismissViewControllerAnimated(false);
  };
  auto editorAt = [&](size_t i) {
    return i < presented.size() ? std::dynamic_pointer_cast<MultiAnswerViewController>(presented[i])
                                : nullptr;
  };

  send("getHtml", {{"html", "<img src=\"exam_btn_ksdt.png\" width=\"105\" height=\"35\">"}, {"index", "2"}});
  // One picture in the picture cache, one not.
  const auto png = platform::readFile(platform::Sandbox::pathForResource("exam_btn_ksdt", "png").string());
  ASSERT_TRUE(png);
  ASSERT_TRUE(CustomURLCache::storeReply("http://pic.zorbe.test/upload/a.jpg", *png, "image/png"));
  send("getHtml", {{"html",
                    "<p>x &lt; 3</p><img src=\"http://pic.zorbe.test/upload/a.jpg\"><img "
                    "src=\"http://pic.zorbe.test/upload/b.jpg\">"},
                   {"index", "1"}});
  send("getHtml", {{"html", "<img src=\"http://pic.zorbe.test/upload/a.jpg\">"}, {"index", "3"}});
  ASSERT_EQ(presented.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(editorAt(i)) << i;
    EXPECT_EQ(editorAt(i)->delegate.lock().get(), static_cast<MultiAnswerDelegate*>(screen.get()));
  }
  EXPECT_EQ(editorAt(0)->index, "2");
  EXPECT_FALSE(editorAt(0)->contectDic);
  ASSERT_TRUE(editorAt(1)->contectDic);
  EXPECT_EQ(editorAt(1)->index, "1");
  // The text as typed; the photo the cache lacks keeps its place and address with no picture.
  EXPECT_EQ(editorAt(1)->contectDic->text, "x < 3");
  EXPECT_EQ(
      editorAt(1)->contectDic->imageUrlArray,
      (std::vector<std::string>{"http://pic.zorbe.test/upload/a.jpg", "http://pic.zorbe.test/upload/b.jpg"}));
  ASSERT_EQ(editorAt(1)->contectDic->imageArray.size(), 2u);
  EXPECT_FALSE(editorAt(1)->contectDic->imageArray[0].isNull());
  EXPECT_TRUE(editorAt(1)->contectDic->imageArray[1].isNull());
  ASSERT_TRUE(editorAt(2)->contectDic);
  EXPECT_FALSE(editorAt(2)->contectDic->text);

  // The browser comes only for pictures that are not local files, is made once, and lies over
  // the window with the status bar hidden until a tap on the picture closes it.
  send("clickImage", "file:///var/app/exam_btn_ksdt.png");
  EXPECT_FALSE(screen->imageBrowser());
  send("clickImage", "http://pic.zorbe.test/upload/a.jpg");
  auto browser = screen->imageBrowser();
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->bigImageURL, "http://pic.zorbe.test/upload/a.jpg");
  EXPECT_EQ(browser->frame(), (platform::Rect{0, 0, 320, 588}));
  EXPECT_EQ(browser->superview(), window.get());
  EXPECT_TRUE(platform::Application::shared().statusBarHidden);
  EXPECT_FALSE(browser->imageView->image().isNull());
  ASSERT_TRUE(std::static_pointer_cast<platform::TapGestureRecognizer>(
                  browser->imageView->gestureRecognizers().front())
                  ->tap());
  EXPECT_FALSE(browser->superview());
  EXPECT_FALSE(platform::Application::shared().statusBarHidden);
  // A picture the cache lacks shows white and empty, not the one before.
  send("clickImage", "http://pic.zorbe.test/upload/q/thermometer.png");
  EXPECT_EQ(screen->imageBrowser(), browser);
  EXPECT_TRUE(browser->imageView->image().isNull());
  EXPECT_EQ(browser->imageView->backgroundColor(), platform::Color::white());

  presented.clear();
  send("jiuCuo", nullptr);
  ASSERT_EQ(presented.size(), 1u);
  auto form = std::dynamic_pointer_cast<CorrectViewController>(presented[0]);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->delegate.lock().get(), static_cast<CorrectViewDlegate*>(screen.get()));
  EXPECT_EQ(form->title, "我要纠错");
  // The form's back button closes it and leaves the screen where it was.
  screen->presentViewController(form, false);
  ASSERT_EQ(nav->presentedViewController(), form);
  form->navView->leftButton->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  advance(platform::ViewController::kTransitionDuration);
  EXPECT_FALSE(nav->presentedViewController());
  EXPECT_EQ(nav->topViewController(), screen);
  const auto ding = paper->questionArray[0]->ding, cai = paper->questionArray[0]->cai;
  send("doCai", nullptr);
  send("doDing", nullptr);
  // The compound question is rated (down), once: the later thumbs-up changes nothing.
  EXPECT_EQ(paper->questionArray[0]->userAttributes->isDingCai, "1");
  EXPECT_EQ(paper->questionArray[0]->ding, ding);
  EXPECT_EQ(paper->questionArray[0]->cai, std::to_string(platform::text::intValue(cai) + 1));
}

}  // namespace
}  // namespace zorbe::test
