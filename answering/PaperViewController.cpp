/*
 * Builds the views of the answering screen and decides which of them respond at the shown
 * position. viewDidLoad needs currentPaper, indexOfCurrentBigQuestion and lastPageType in place;
 * it builds the views, fetches the current question and then counts the paper's items. From there
 * control comes from button taps, which reach the screen through weak pointers. The position
 * (question index, part index, current question objects) is the shared state: the title, the
 * answer bar and the previous and skip actions are worked out from it. The origin code picks a row
 * of traits that decides page-view logging and whether leaving asks first.
 */
#include "answering/PaperViewController.h"

#include <cmath>

#include "answering/QuestionPageModel.h"
#include "app/BookView.h"
#include "app/NavHeaderView.h"
#include "app/PageViewLog.h"
#include "app/SIAlertView.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"

namespace zorbe {

using platform::Button;
using platform::Color;
using platform::Control;
using platform::ControlEventTouchUpInside;
using platform::ControlStateDisabled;
using platform::ControlStateHighlighted;
using platform::ControlStateNormal;
using platform::ControlStateSelected;
using platform::Picture;
using platform::Rect;
using platform::View;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Indexed directly by origin code, so the rows must stay in the order of LastPageType. The columns
// are pageName, stores, backAsks and doneCloses. Row 8 has a null name, which makes viewDidAppear
// and viewDidDisappear skip the page-view log.
const LastPageTypeTraits kTraits[] = {
    {"作业做题页面", true, true, false},      // 0 Homework
    {"未完成做题页面", true, true, false},    // 1 Unfinished
    {"历史做题页面", true, false, false},     // 2 History
    {"摇一摇做题页面", true, false, true},    // 3 Shake
    {"错题本做题页面", false, false, true},   // 4 WrongBook
    {"练一练做题页面", false, false, false},  // 5 Practice
    {"生成试卷做题页面", true, true, false},  // 6 Generated
    {"查看错题做题页面", true, false, true},  // 7 ReportWrong
    {nullptr, true, true, false},             // 8 MockExam
};

platform::Rect screenBounds() { return platform::Screen::mainScreen().bounds(); }

// A button with its normal, pressed and (when given) disabled pictures.
std::shared_ptr<Button> pictureButton(Rect frame, const char* normal, const char* pressed,
                                      const char* disabled = nullptr) {
  auto button = std::make_shared<Button>(frame);
  button->setImage(Picture::named(normal), ControlStateNormal);
  button->setImage(Picture::named(pressed), ControlStateHighlighted);
  if (disabled) button->setImage(Picture::named(disabled), ControlStateDisabled);
  return button;
}

// A question without a record and one whose record holds an empty result count alike, so callers
// need no null check of their own.
bool isUnanswered(const Question& question) {
  return !question.userAttributes || question.userAttributes->userResult.empty();
}

}  // namespace

const LastPageTypeTraits& lastPageTypeTraits(int code) {
  // lastPageType is a plain int, so this check keeps the index inside the nine rows. Adding a row
  // means raising the 8 as well; otherwise the new code would still get row 2.
  if (code < 0 || code > 8) return kTraits[2];
  return kTraits[code];
}

// The recognisers are made here so that they exist before addUI attaches them. Their actions
// capture a raw `this`, because shared_from_this cannot be used inside a constructor; that is why
// the destructor has to deal with them.
PaperViewController::PaperViewController() {
  shareViewFactory = defaultShareViewFactory;
  myFriendControllerFactory = defaultMyFriendControllerFactory;
  auto swipe = [this](unsigned direction) {
    auto recognizer = std::make_shared<platform::SwipeGestureRecognizer>();
    recognizer->direction = direction;
    recognizer->addTarget([this](platform::GestureRecognizer& r) {
      handleSwipeFrom(static_cast<platform::SwipeGestureRecognizer&>(r));
    });
    return recognizer;
  };
  pageSwipeLeft = swipe(platform::SwipeLeft);
  pageSwipeRight = swipe(platform::SwipeRight);
  bodySwipeLeft = swipe(platform::SwipeLeft);
  bodySwipeRight = swipe(platform::SwipeRight);
  downPan = std::make_shared<platform::PanGestureRecognizer>();
  downPan->addTarget([this](platform::GestureRecognizer& r) {
    moveDownButton(static_cast<platform::PanGestureRecognizer&>(r));
  });
}

PaperViewController::~PaperViewController() {
  // The recognisers' actions point at this screen; the views that hold them may outlive it.
  for (auto* recognizer : std::initializer_list<platform::GestureRecognizer*>{
           pageSwipeLeft.get(), pageSwipeRight.get(), bodySwipeLeft.get(), bodySwipeRight.get(),
           downPan.get()}) {
    recognizer->addTarget({});
  }
}

// Works once a shared_ptr owns the controller, so it must not be called from the constructor or
// the destructor.
std::shared_ptr<PaperViewController> PaperViewController::self() {
  return std::static_pointer_cast<PaperViewController>(shared_from_this());
}

// The order matters: addUI creates the buttons and panes that the later steps work on, including
// the note and share buttons that setUpNotesAndSharing wires up. An empty paper returns before
// getCurrentQuestion, as there is no question to fetch.
void PaperViewController::viewDidLoad() {
  Single::sharedSingle().onePaperDoQuestionCount = 0;
  view()->setBackgroundColor(Color::white());
  addUI();
  setUpNotesAndSharing();
  if (currentPaper->questionArray.empty()) {
    // Nothing to answer: the screen says so and closes once it has appeared (viewDidAppear).
    for (const auto& control : std::initializer_list<std::shared_ptr<View>>{bottomViewOne, bottomViewTwo,
                                                                            navView->rightButon, menuBtn}) {
      control->setHidden(true);
    }
    // addUI has already put a position such as "1/0" in the title, which would make no sense
    // without questions.
    navView->titleLabel->text = "";
    return;
  }
  getCurrentQuestion();

  long long right = 0, all = 0;
  for (const auto& question : currentPaper->questionArray) {
    if (question->userAttributes && platform::text::intValue(question->userAttributes->isRight) == 1) ++right;
    // A compound question is left out of the total and its parts are counted instead. Two plain
    // questions and one compound question with three parts give 2 + 3 = 5.
    if (question->parentTopic != Question::kCompound) ++all;
    for (const auto& part : question->smallQuestionArray) {
      ++all;
      if (part->userAttributes && platform::text::intValue(part->userAttributes->isRight) == 1) ++right;
    }
  }
  currentPaper->rightCount = std::to_string(right);
  currentPaper->allQuestionCount = std::to_string(all);
  // The paper keeps its counts as text; this number is the working copy that back() turns into
  // text again when it saves the paper.
  currentPaperRightCount = right;
}

void PaperViewController::viewDidAppear(bool) {
  if (const char* name = lastPageTypeTraits(lastPageType).pageName) PageViewLog::begin(name);
  if (currentPaper->questionArray.empty()) {
    platform::ProgressHUD::showText(kNoQuestionsText, 1);
    // After the transition that showed the screen has ended.
    std::weak_ptr<PaperViewController> weak = self();
    // The weak pointer lets the posted task do nothing if the screen has been released by the time
    // it runs.
    platform::RunLoop::main().post([weak] {
      auto me = weak.lock();
      auto* navigation = me ? me->navigationController() : nullptr;
      // Pops only while this screen is still on top; otherwise the call would close whatever
      // screen had replaced it.
      if (navigation && navigation->topViewController() == me) navigation->popViewControllerAnimated(true);
    });
  }
}

void PaperViewController::viewDidDisappear(bool) {
  if (const char* name = lastPageTypeTraits(lastPageType).pageName) PageViewLog::end(name);
}

// Positions are stored from zero and shown from one. For ReportWrong the number comes from the
// question's own record, not from the index in this paper: a stored index of 4 with a count of 20
// gives "5/20". Without a question or a record it falls back to 1.
std::string PaperViewController::titleText() const {
  const std::string& count = currentPaper->questionCount;
  if (lastPageType == static_cast<int>(LastPageType::ReportWrong)) {
    int wrongIndex = 0;
    if (currentBigQuestion && currentBigQuestion->userAttributes) {
      wrongIndex = platform::text::intValue(currentBigQuestion->userAttributes->indexOfWrongQuestion);
    }
    return std::to_string(wrongIndex + 1) + "/" + count;
  }
  return std::to_string(indexOfCurrentBigQuestion + 1) + "/" + count;
}

// Creates the views and adds them in a deliberate sequence: answer bar, body pane, tool bar,
// header, night overlay, floating menu, and the book view last. Keep that sequence when inserting
// a view.
void PaperViewController::addUI() {
  const Rect screen = screenBounds();
  const double W = screen.width(), H = screen.height();
  // The screen owns the buttons and the buttons own their actions, so a strong pointer in an
  // action would form a cycle and the screen would not be freed.
  std::weak_ptr<PaperViewController> weak = self();
  auto on = [weak](void (PaperViewController::*member)()) {
    return [weak, member](Control&) {
      if (auto me = weak.lock()) ((*me).*member)();
    };
  };
  // For handlers that read the sender's tag or selected state. The cast is unchecked, so attach
  // these actions to Button objects and no other kind of control.
  auto onButton = [weak](void (PaperViewController::*member)(Button&)) {
    return [weak, member](Control& sender) {
      if (auto me = weak.lock()) ((*me).*member)(static_cast<Button&>(sender));
    };
  };

  // Header (added after the tool bar, below).
  navView = std::make_shared<NavHeaderView>();
  navView->leftButton->setImage(Picture::named("back_n"));
  navView->leftButton->addTarget(on(&PaperViewController::back), ControlEventTouchUpInside);
  navView->rightButon->setBackgroundImage(Picture::named("more_n.png"), ControlStateNormal);
  navView->rightButon->setBackgroundImage(Picture::named("more_s.png"), ControlStateSelected);
  navView->rightButon->addTarget(onButton(&PaperViewController::more), ControlEventTouchUpInside);
  navView->titleLabel->textColor = Color::white();
  navView->titleLabel->textAlignment = platform::TextAlignment::Center;
  const bool plainFont = platform::text::intValue(Single::sharedSingle().systemConfig()->fontChoose()) != 0;
  navView->titleLabel->font = platform::Font{plainFont ? "Helvetica" : "FZMiaoWuS-GB", 25, false};
  // titleText reads the wrong-question index from currentBigQuestion, which getCurrentQuestion has
  // not set yet at this point. Without this early assignment the first title would fall back to
  // position 1.
  if (lastPageType == static_cast<int>(LastPageType::ReportWrong) && !currentBigQuestion &&
      indexOfCurrentBigQuestion == 0 && !currentPaper->questionArray.empty()) {
    currentBigQuestion = currentPaper->questionArray.front();
  }
  navView->titleLabel->text = titleText();

  // Answer bar.
  bottomViewOne = std::make_shared<View>(Rect{0, H - 44, W, 44});
  // The four buttons share two places: previous and submit both sit at x 0, look and next both at
  // x 160. updateButtonUI must hide one of each pair, or they overlap.
  lastButton = pictureButton({0, 0, 160, 44}, "d_last_jt.png", "dh_last_jt.png", "last_jt_no.png");
  lastButton->addTarget(on(&PaperViewController::lastQuestion), ControlEventTouchUpInside);
  submitButton = pictureButton({0, 0, 160, 44}, "d_tijiao_jt.png", "dh_tijiao_jt.png");
  submitButton->addTarget(on(&PaperViewController::submit), ControlEventTouchUpInside);
  lianOrLookContentButton = pictureButton({160, 0, 160, 44}, "d_ckda.png", "dh_ckda.png", "d_ckda_no.png");
  lianOrLookContentButton->addTarget(on(&PaperViewController::lookContent), ControlEventTouchUpInside);
  nextOrDoneButton = pictureButton({160, 0, 160, 44}, "d_next_jt.png", "dh_next_jt.png");
  nextOrDoneButton->addTarget(on(&PaperViewController::nextOrDone), ControlEventTouchUpInside);
  for (const auto& button : {lastButton, submitButton, lianOrLookContentButton, nextOrDoneButton}) {
    bottomViewOne->addSubview(button);
  }
  view()->addSubview(bottomViewOne);

  // Body pane of a compound question, with its divider and page.
  BigQuestionBodyView = std::make_shared<View>();
  BigQuestionBodyView->setBackgroundColor(Color::clear());
  BigQuestionBodyView->setHidden(true);
  downButton = std::make_shared<Button>();
  downButton->setImage(Picture::named("exam_down.png"));
  downButton->setSelected(true);
  downButton->addGestureRecognizer(downPan);
  bigQuestionBodyWebView = std::make_shared<platform::WebView>();
  bigQuestionBodyWebView->setBackgroundColor(Color::clear());
  bigQuestionBodyWebView->addGestureRecognizer(bodySwipeLeft);
  bigQuestionBodyWebView->addGestureRecognizer(bodySwipeRight);
  // The aliasing constructor yields a pointer to the delegate interface that shares ownership with
  // self(), so no second control block is created for this object.
  bigQuestionBodyWebView->delegate = std::shared_ptr<platform::WebViewDelegate>(self(), this);
  bigQuestionBodyWebView->setMessageHandler(std::shared_ptr<platform::WebViewMessageHandler>(self(), this));
  BigQuestionBodyView->addSubview(bigQuestionBodyWebView);
  BigQuestionBodyView->addSubview(downButton);
  view()->addSubview(BigQuestionBodyView);
  // The page model is installed before loadRequest below, so it is in place when the page starts
  // to load. A web view without a headless host skips this.
  if (auto* host = bigQuestionBodyWebView->headlessPageHost(); host && modelsHeadlessPages)
    host->setScript(std::make_shared<QuestionPageModel>(QuestionPageModel::Page::Body));
  const auto bodyPage = platform::Sandbox::pathForResource("bigQuestionBody", "html");
  bigQuestionBodyWebView->loadRequest("file://" + bodyPage.string());

  // Tool bar.
  bottomViewTwo = std::make_shared<View>(Rect{0, 59, W, 44});
  // Starts invisible, which matches the unselected state of the header's right button; more()
  // relies on the two agreeing.
  bottomViewTwo->setAlpha(0);
  bottomViewTwo->setBackgroundColor(Color::clear());
  auto toolBackground = std::make_shared<platform::ImageView>(Rect{0, 0, W, 44});
  toolBackground->setImage(Picture::named("dt_more_bg.png"));
  bottomViewTwo->addSubview(toolBackground);
  fontDownButton = pictureButton({0, 0, 80, 44}, "font_down.png", "font_down_h.png");
  fontDownButton->tag = 101;
  fontUpButton = pictureButton({80, 0, 80, 44}, "font_up.png", "font_up_h.png");
  fontUpButton->tag = 102;
  fontDownButton->addTarget(onButton(&PaperViewController::changeFont), ControlEventTouchUpInside);
  fontUpButton->addTarget(onButton(&PaperViewController::changeFont), ControlEventTouchUpInside);
  // Read once, so that the button's picture, its selected state and the overlay further down agree
  // with each other.
  const bool night = Single::sharedSingle().systemConfig()->isNight();
  nightButton = night ? pictureButton({160, 0, 80, 44}, "d_night.png", "d_night_h.png")
                      : pictureButton({160, 0, 80, 44}, "d_day.png", "d_day_h.png");
  nightButton->setSelected(night);
  nightButton->addTarget(on(&PaperViewController::changeNight), ControlEventTouchUpInside);
  skipButton = pictureButton({240, 0, 80, 44}, "d_tiao.png", "d_tiao_h.png");
  skipButton->addTarget(on(&PaperViewController::jumpQuestion), ControlEventTouchUpInside);
  for (const auto& button : {fontDownButton, fontUpButton, nightButton, skipButton}) {
    bottomViewTwo->addSubview(button);
  }
  view()->addSubview(bottomViewTwo);
  view()->addSubview(navView);

  // Night overlay.
  if (night) {
    // Must come first: it creates moonView and nightImageView, which the next lines use.
    makeNightOverlay(true);
    nightImageView->setAlpha(0);
    view()->addSubview(moonView);
    view()->addSubview(nightImageView);
  }

  // Floating menu.
  const Rect own = view()->frame();
  const double Wv = own.width(), Hv = own.height();
  menuBtn = std::make_shared<Button>(Rect{Wv - 41, Hv - 85, 36, 36});
  menuBtn->setImage(Picture::named("list_icon"));
  menuBtn->adjustsImageWhenHighlighted = false;
  menuBtn->addTarget(on(&PaperViewController::menuBtnClick), ControlEventTouchUpInside);
  menuClosed = true;
  view()->addSubview(menuBtn);
  shareBtn = std::make_shared<Button>();
  shareBtn->setImage(Picture::named("shareQuestion"));
  shareBtn->sizeToFit();
  // The button is shown at half its picture's natural size, with its right edge at Wv - 56 and its
  // bottom edge at Hv - 49, level with the menu button. A 72 by 72 picture gives the frame {Wv -
  // 92, Hv - 85, 36, 36}.
  const double w = shareBtn->frame().width(), h = shareBtn->frame().height();
  shareBtn->setFrame({Wv - w / 2 - 56, Hv - h / 2 - 49, w / 2, h / 2});
  shareBtn->setHidden(true);
  view()->addSubview(shareBtn);
  tipBtn = std::make_shared<Button>(Rect{Wv - 143, Hv - 85, 36, 36});
  tipBtn->setImage(Picture::named("beizhu_icon"));
  tipBtn->setHidden(true);
  view()->addSubview(tipBtn);

  bookView = std::make_shared<BookView>(Rect{0, 0, W, H});
  bookView->setAlpha(0);
  view()->addSubview(bookView);
}

// May return null, for instance when a compound question is shown and no part has been chosen yet;
// updateButtonUI treats that as unanswered.
std::shared_ptr<Question> PaperViewController::answeredQuestion() const {
  return isCompound() ? currentSmallQuestion : currentBigQuestion;
}

bool PaperViewController::isCompound() const {
  return currentBigQuestion && currentBigQuestion->parentTopic == Question::kCompound;
}

bool PaperViewController::isLastItem() const {
  // The signed cast matters for an empty paper: count - 1 is then -1 and matches no index, whereas
  // an unsigned size would wrap round.
  const auto count = static_cast<long long>(currentPaper->questionArray.size());
  if (indexOfCurrentBigQuestion != count - 1) return false;
  // A plain last question is enough. A compound one must also show its last part: with three
  // questions, the last having four parts, the result is true at question index 2 and part index
  // 3.
  if (!isCompound()) return true;
  return indexOfCurrentSmallQuestion ==
         static_cast<long long>(currentBigQuestion->smallQuestionArray.size()) - 1;
}

// Derives the whole answer bar from the position and the item's record, so call it after either
// changes. An unanswered item shows submit and look; an answered one shows previous and next.
void PaperViewController::updateButtonUI() {
  submitButton->setImage(Picture::named("d_tijiao_jt.png"), ControlStateNormal);

  // The first part of a compound question counts as the start only if that question is also the
  // paper's first.
  const bool first = indexOfCurrentBigQuestion == 0 && (!isCompound() || indexOfCurrentSmallQuestion == 0);
  lastButton->setSelected(first);
  lastButton->setUserInteractionEnabled(!first);

  auto item = answeredQuestion();
  const bool unanswered = !item || isUnanswered(*item);
  submitButton->setHidden(!unanswered);
  lianOrLookContentButton->setHidden(!unanswered);
  lastButton->setHidden(unanswered);
  nextOrDoneButton->setHidden(unanswered);
  lianOrLookContentButton->setSelected(!unanswered);
  lianOrLookContentButton->setUserInteractionEnabled(unanswered);
  // Overrides the selected and interaction settings made just above, so it has to stay after them.
  // Whether the button is hidden is left as it was.
  if (lastPageType == static_cast<int>(LastPageType::WrongBook)) {
    lianOrLookContentButton->setSelected(false);
    lianOrLookContentButton->setUserInteractionEnabled(true);
  }

  const bool last = isLastItem();
  // The same button serves as next and as done, so both its normal and its pressed picture are set
  // on every call; setting one alone would leave the other from the previous item.
  nextOrDoneButton->setImage(Picture::named(last ? "d_dtok.png" : "d_next_jt.png"), ControlStateNormal);
  nextOrDoneButton->setImage(Picture::named(last ? "dh_dtok.png" : "dh_next_jt.png"),
                             ControlStateHighlighted);
}

void PaperViewController::back() {
  auto* navigation = navigationController();
  // Leaves at once, without writing the paper, when the origin does not ask or there are no
  // questions.
  if (!lastPageTypeTraits(lastPageType).backAsks || currentPaper->questionArray.empty()) {
    if (navigation) navigation->popViewControllerAnimated(true);
    return;
  }
  auto alert = std::make_shared<SIAlertView>("", "                   退出本次答题?");
  auto label = std::make_shared<platform::Label>();
  label->text = alert->message();
  label->textAlignment = platform::TextAlignment::Left;
  alert->setMsglabel(label);
  std::weak_ptr<PaperViewController> weak = self();
  alert->addButtonWithTitle("是", 0, [weak](SIAlertView&) {
    auto me = weak.lock();
    if (!me) return;
    // The running count is copied into the paper before the save, so the stored row holds the
    // current number and not the one from loading.
    me->currentPaper->rightCount = std::to_string(me->currentPaperRightCount);
    Paper::UpdatePaperToSQLFormPaper(*me->currentPaper);
    if (auto* nav = me->navigationController()) nav->popViewControllerAnimated(true);
  });
  alert->addButtonWithTitle("否", 0, [](SIAlertView&) {});
  shownAlert = alert;
  alert->show();
}

void PaperViewController::more(Button& sender) {
  if (sender.isSelected()) {
    hiddenBottomViewTwo(sender);
  } else {
    showBottomViewTwo(sender);
  }
}

void PaperViewController::showBottomViewTwo(Button& sender) {
  // The animation holds the button and the bar themselves and not the screen, so its blocks stay
  // valid even if the screen goes away meanwhile.
  auto button = std::static_pointer_cast<Button>(sender.shared_from_this());
  auto bar = bottomViewTwo;
  View::animate(
      0.5, [bar] { bar->setAlpha(1); }, [button](bool) { button->setSelected(true); });
}

// Also called by lastQuestion and jumpQuestion without checking whether the bar is showing; if it
// is already hidden, the same end values are simply set again.
void PaperViewController::hiddenBottomViewTwo(Button& sender) {
  auto button = std::static_pointer_cast<Button>(sender.shared_from_this());
  auto bar = bottomViewTwo;
  View::animate(
      0.5, [bar] { bar->setAlpha(0); }, [button](bool) { button->setSelected(false); });
}

void PaperViewController::menuBtnClick() {
  auto button = menuBtn;
  const bool opening = menuClosed;
  menuClosed = !opening;
  tipBtn->setHidden(!opening);
  shareBtn->setHidden(!opening);
  if (!opening) menuBtn->setImage(Picture::named("list_icon"));
  const double angle = opening ? -kPi / 2 : kPi / 2;
  View::animate(0.2, [button, angle] {
    auto t = button->transform();
    auto r = platform::AffineTransform::rotation(angle);
    // Multiplies the current transform by the rotation and keeps the translation, so turns add up.
    // Opening turns the button by -90 degrees from where it is, and closing by +90, which brings
    // it back to its starting angle.
    button->setTransform({t.a * r.a + t.c * r.b, t.b * r.a + t.d * r.b, t.a * r.c + t.c * r.d,
                          t.b * r.c + t.d * r.d, t.tx, t.ty});
  });
}

// Steps back by part first and by question second. At question index 2, part index 1, it goes to
// the previous part; at part index 0 it goes to question index 1. At the very start it puts the
// button in the same state as updateButtonUI does.
void PaperViewController::lastQuestion() {
  hiddenBottomViewTwo(*navView->rightButon);
  if (isCompound() && indexOfCurrentSmallQuestion >= 1) {
    lastSamllQuestion();
  } else if (indexOfCurrentBigQuestion >= 1) {
    lastBigQuestion();
  } else {
    lastButton->setSelected(true);
    lastButton->setUserInteractionEnabled(false);
  }
}

void PaperViewController::jumpQuestion() {
  hiddenBottomViewTwo(*navView->rightButon);
  // Looks at the question index alone, because a skip moves past a whole question: on a last
  // compound question it is refused even when parts remain.
  if (indexOfCurrentBigQuestion == static_cast<long long>(currentPaper->questionArray.size()) - 1) {
    auto alert = std::make_shared<SIAlertView>("温馨提示", "已经到最后一题，无法再跳了", 300);
    alert->setupImage(std::make_shared<platform::ImageView>(Rect{0, 0, 300, 44}));
    auto book = bookView;
    alert->addButtonWithTitle("确认", 0, [book](SIAlertView&) { book->setAlpha(0); });
    shownAlert = alert;
    alert->show();
    return;
  }
  // The skip must be recorded before the page turns, since it acts on the current question and
  // nextBigQuestion moves away from it.
  skipCurrentQuestion();
  nextBigQuestion();
}

}  // namespace zorbe
