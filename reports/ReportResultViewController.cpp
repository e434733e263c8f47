/*
 * Presents the result of a finished paper: accuracy ring, question count, people beaten, a grid of
 * coloured answers and a bottom bar. viewDidLoad derives everything from currentPaper and the
 * user's held rank cache, and builds the views in order, each part placed below the one before.
 * The static functions do the arithmetic and the sorting of questions without touching the screen.
 * Buttons lead on to other screens, some made by factories that may be unset, in which case the
 * tap pushes nothing.
 */
#include "reports/ReportResultViewController.h"

#include <climits>

#include "app/ApplicationFont.h"
#include "app/NavHeaderView.h"
#include "app/SIAlertView.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/CurrentUser.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "content/User.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "reports/RankCache.h"
#include "reports/ReportResultPercentView.h"
#include "reports/StudyReportViewController.h"

namespace zorbe {

using nlohmann::ordered_json;
using platform::Color;
using platform::Rect;

namespace {

// The userResult value that gets its own colour and an eye in the grid.
constexpr const char* kGaveUp = "不会";

// Lower limits are inclusive: 59.9 is in the first band, 60 in the second, 80 in the third.
Color bandColour(float accuracy) {
  if (accuracy < 60) return {0.98, 0.45, 0.37, 0.8};
  if (accuracy < 80) return {0.98, 0.67, 0.25, 0.8};
  return {0.53, 0.77, 0.29, 0.8};
}

// Clamps instead of overflowing. The sign of b tells the direction: taking away a negative number
// can only overflow upwards, so LLONG_MAX - (-1) stays LLONG_MAX.
long long saturatedSub(long long a, long long b) {
  long long result = 0;
  if (!__builtin_sub_overflow(a, b, &result)) return result;
  return b < 0 ? LLONG_MAX : LLONG_MIN;
}

// LLONG_MIN has no positive counterpart and negating it would be undefined, so it maps to
// LLONG_MAX.
long long magnitude(long long value) { return value == LLONG_MIN ? LLONG_MAX : value < 0 ? -value : value; }

// A missing question or a missing answer record counts as not right.
bool isRight(const std::shared_ptr<Question>& question) {
  return question && question->userAttributes && question->userAttributes->isRight == "1";
}

std::shared_ptr<platform::Label> whiteCentred(Rect frame, const std::string& text, double size) {
  auto label = std::make_shared<platform::Label>(frame);
  label->text = text;
  label->textColor = Color::white();
  label->font = applicationFont(size);
  label->textAlignment = platform::TextAlignment::Center;
  label->setBackgroundColor(Color::clear());
  return label;
}

}  // namespace

// 18 right of 24 gives 75. No paper, a negative right count or a total of zero or less gives 0,
// which also keeps the division from a zero divisor.
float ReportResultViewController::accuracyOf(const Paper* paper) {
  if (!paper) return 0;
  const double right = platform::text::doubleValue(paper->rightCount);
  const double all = platform::text::doubleValue(paper->allQuestionCount);
  if (right < 0 || all <= 0) return 0;
  return static_cast<float>(right / all * 100);
}

// Compares the place held for today's question count with the place before this paper. With 30
// questions today and 10 from this paper, the places under "20" and "30" are looked up; 500 and
// 420 give 80. The result is a magnitude, so the direction of the change is lost. A lastPageType
// of 2 gives 0 without any lookup.
long long ReportResultViewController::beatenCount(const ordered_json& rank, const Paper& paper,
                                                  int lastPageType, long long onePaperDoQuestionCount) {
  if (lastPageType == 2) return 0;
  const long long today = RankCache::figure(rank, "MyDayQuestionCount");
  const long long atToday = RankCache::rankUnder(rank, std::to_string(today));
  // The paper makes up the whole day's count, so there is no earlier count today to look up, and
  // MyRanking serves as the starting place.
  if (today == platform::text::integerValue(paper.allQuestionCount)) {
    return magnitude(saturatedSub(RankCache::figure(rank, "MyRanking"), atToday));
  }
  const std::string before = std::to_string(saturatedSub(today, onePaperDoQuestionCount));
  return magnitude(saturatedSub(RankCache::rankUnder(rank, before), atToday));
}

// Flattens the paper into one item per grid button: a compound question is replaced by its parts
// and has no item of its own. Null entries are dropped, so gridTitles and buildGrid can use the
// items without checking.
std::vector<std::shared_ptr<Question>> ReportResultViewController::gridItems(const Paper& paper) {
  std::vector<std::shared_ptr<Question>> items;
  for (const auto& question : paper.questionArray) {
    if (!question) continue;
    if (question->parentTopic == Question::kCompound) {
      for (const auto& part : question->smallQuestionArray) {
        if (part) items.push_back(part);
      }
    } else {
      items.push_back(question);
    }
  }
  return items;
}

// Numbers run by question, with a second number for parts. Parent ids "0", "7", "7", "0" give "1",
// "2-1", "2-2", "3". Parts must stand next to each other, since a new group is recognised by
// comparing with the item before.
std::vector<std::string> ReportResultViewController::gridTitles(
    const std::vector<std::shared_ptr<Question>>& items) {
  std::vector<std::string> titles;
  int number = 0;
  int part = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = *items[i];
    if (item.parentID == "0") {
      ++number;
      part = 0;
      titles.push_back(std::to_string(number));
      continue;
    }
    // The first item has no predecessor to compare with, so it is handled before items[i - 1] is
    // read.
    if (i == 0) {
      number = 1;
      part = 1;
    } else if (items[i - 1]->parentID == item.parentID) {
      ++part;
    } else {
      ++number;
      part = 1;
    }
    titles.push_back(std::to_string(number) + "-" + std::to_string(part));
  }
  return titles;
}

// Collects the questions not answered fully right, or gives null when there are none. The new
// paper shares the question objects with the finished one, so the index written below shows in
// both.
std::shared_ptr<Paper> ReportResultViewController::wrongQuestionPaper(const Paper& paper,
                                                                      const std::string& gradeID) {
  auto wrong = std::make_shared<Paper>();
  for (std::size_t i = 0; i < paper.questionArray.size(); ++i) {
    const auto& question = paper.questionArray[i];
    if (!question) continue;
    bool allRight = false;
    if (question->parentTopic == Question::kCompound) {
      // Starts as true and one wrong part clears it; a compound question without parts therefore
      // counts as right and is left out.
      allRight = true;
      for (const auto& part : question->smallQuestionArray) allRight = allRight && isRight(part);
    } else {
      allRight = isRight(question);
    }
    if (allRight) continue;
    // The position in the finished paper, counted from zero with null entries included: a wrong
    // third question stores "2", wherever it lands in the new paper.
    if (question->userAttributes) question->userAttributes->indexOfWrongQuestion = std::to_string(i);
    wrong->questionArray.push_back(question);
  }
  if (wrong->questionArray.empty()) return nullptr;
  // Its uploads name the finished paper.
  wrong->paperID = paper.paperID;
  wrong->subjectID = paper.subjectID;
  wrong->userID = paper.userID;
  wrong->paperName = paper.paperName;
  wrong->gradeID = gradeID;
  // The finished paper's total, not the number collected: 3 wrong of 20 gives "20".
  wrong->questionCount = std::to_string(paper.questionArray.size());
  return wrong;
}

// Requires a shared_ptr to own the controller already. Handlers take this weak pointer, because
// the controller owns the views they hang on.
std::weak_ptr<ReportResultViewController> ReportResultViewController::weakSelf() {
  return std::static_pointer_cast<ReportResultViewController>(shared_from_this());
}

void ReportResultViewController::viewDidLoad() {
  const Rect screen = platform::Screen::mainScreen().bounds();
  const double width = screen.width(), height = screen.height();
  accuracy_ = accuracyOf(currentPaper.get());
  auto& single = Single::sharedSingle();
  // Must be set before the ring is made below, as the ring's timer reads it as its target; an
  // accuracy of 75 stores 0.75.
  single.circleStop = accuracy_ / 100;
  const Color band = bandColour(accuracy_);
  auto weak = weakSelf();
  // Turns a member function into a button handler that does nothing once the controller is gone.
  const auto on = [weak](void (ReportResultViewController::*action)()) {
    return [weak, action](platform::Control&) {
      if (auto me = weak.lock()) (me.get()->*action)();
    };
  };

  view()->setBackgroundColor(Color::white());
  navView = std::make_shared<NavHeaderView>();
  navView->titleLabel->text = "测评结果";
  navView->titleLabel->font = applicationFont(24);
  navView->titleLabel->adjustsFontSizeToFitWidth = true;
  navView->leftButton->setBackgroundImage(platform::Picture::named("back_white"));
  navView->leftButton->addTarget(on(&ReportResultViewController::back), platform::ControlEventTouchUpInside);
  navView->rightButon->setBackgroundImage(platform::Picture::named("share_white"));
  navView->rightButon->setBackgroundImage(platform::Picture::named("share_s"),
                                          platform::ControlStateHighlighted);
  navView->rightButon->addTarget(on(&ReportResultViewController::showShareView),
                                 platform::ControlEventTouchUpInside);
  navView->backIV->setImage(platform::Picture());
  navView->setBackgroundColor(band);
  view()->addSubview(navView);

  // Starts two points under the navigation bar's lower edge, so no gap shows between the two areas
  // of the same colour.
  scrollView =
      std::make_shared<platform::ScrollView>(Rect{0, navView->frame().height() - 2, width, height - 110});
  view()->addSubview(scrollView);

  // The summary and the grid are placed from this height. On a 568-point screen it is 504 * 0.65 =
  // 327.6; on a 667-point one 603 * 0.67, about 404.
  const double ringHeight = (height - 64) * (height == 568 ? 0.65 : 0.67);
  percentView = ReportResultPercentView::make({0, 0, width, ringHeight}, accuracy_);
  percentView->setIdentifier("accuracyRing");
  percentView->setBackgroundColor(band);
  scrollView->addSubview(percentView);

  const std::string questionCount = currentPaper ? currentPaper->allQuestionCount : "";
  questionCountLabel = whiteCentred({58, 174, 70, 60}, questionCount, 46);
  percentView->addSubview(questionCountLabel);
  percentView->addSubview(whiteCentred({15, 234, 150, 30}, "本次做题量", 20));
  beatenLabel = whiteCentred({140, 174, 200, 60}, "", 46);
  beatenLabel->setIdentifier("beatenCount");
  percentView->addSubview(beatenLabel);
  percentView->addSubview(whiteCentred({170, 234, 150, 30}, "本次打败人数", 20));
  auto niu = std::make_shared<platform::Button>(Rect{0, 0, 177, 32});
  niu->setBackgroundImage(platform::Picture::named("btn_niuzhi"));
  niu->setIdentifier("btn_niuzhi");
  niu->setCenter({width / 2, beatenLabel->frame().y() + beatenLabel->frame().height() + 55});
  niu->addTarget(on(&ReportResultViewController::niuBtnClick), platform::ControlEventTouchUpInside);
  percentView->addSubview(niu);

  long long beaten = 0;
  // Without a paper the count stays 0.
  if (currentPaper) {
    beaten = beatenCount(RankCache::heldFor(currentUserID()), *currentPaper, lastPageType,
                         single.onePaperDoQuestionCount.load());
  }
  beatenLabel->text = std::to_string(beaten);
  // Built from the two labels' texts, so both must be filled first. It also comes before the share
  // sheet is made, whose factory receives this controller.
  shareResutltReportStr = "我今天做了" + questionCountLabel->text + "题，打败了" + beatenLabel->text + "人！";
  // The cast drops the fraction: 66.7 rolls to 66. This replaces the start number set by the
  // ring's constructor.
  percentView->percentNumber->setNumber(static_cast<std::uint64_t>(accuracy_), KWDScrollNumView::FromLast,
                                        2.0);

  summaryLabel = std::make_shared<platform::Label>(Rect{15, ringHeight + 5, 200, 20});
  summaryLabel->text =
      "共" + questionCount + "题,答对" + (currentPaper ? currentPaper->rightCount : "") + "题";
  summaryLabel->textColor = Color::rgb255(128, 128, 128);
  summaryLabel->font = applicationFont(15);
  scrollView->addSubview(summaryLabel);

  buildGrid(ringHeight + 30);
  buildBottomBar();
  if (shareSheetFactory) vbShareView = shareSheetFactory(*this);
}

// Places five buttons to a row, 59 points apart across and 31 down. Item 7 goes to column 2 of row
// 1: x = 15 + 118 = 133, y = top + 31, tag 208.
void ReportResultViewController::buildGrid(double top) {
  const double width = platform::Screen::mainScreen().bounds().width();
  const auto items = currentPaper ? gridItems(*currentPaper) : std::vector<std::shared_ptr<Question>>{};
  const auto titles = gridTitles(items);
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto button = std::make_shared<platform::Button>(
        Rect{15 + 59.0 * static_cast<double>(i % 5), top + 31.0 * static_cast<double>(i / 5), 54, 26});
    button->setTitle(titles[i]);
    button->setTitleColor(Color::white());
    button->titleLabel()->font = applicationFont(15);
    const auto& record = items[i]->userAttributes;
    // Tested before isRight, so a question given up keeps this look whatever its isRight says.
    if (record && record->userResult == kGaveUp) {
      button->setBackgroundColor({0.36, 0.71, 0.95, 0.8});
      auto eye = std::make_shared<platform::ImageView>(Rect{35, 4, 19, 19});
      eye->setImage(platform::Picture::named("img_eye_white@2x"));
      button->addSubview(eye);
    } else if (record && record->isRight == "1") {
      button->setBackgroundColor({0.53, 0.77, 0.29, 0.8});
    } else {
      button->setBackgroundColor({0.98, 0.45, 0.37, 0.8});
    }
    button->tag = 201 + static_cast<long>(i);
    gridButtons.push_back(button);
    scrollView->addSubview(button);
  }
  // Reserves items / 5 + 1 rows: 12 items need and get 3, while 10 items also get 3, leaving one
  // row spare.
  scrollView->setContentSize({width, top + 31.0 * static_cast<double>(items.size() / 5 + 1)});
}

void ReportResultViewController::buildBottomBar() {
  const Rect screen = platform::Screen::mainScreen().bounds();
  auto weak = weakSelf();
  auto bar = std::make_shared<platform::View>(Rect{0, screen.height() - 44, screen.width(), 44});
  bar->setBackgroundColor({0.96, 0.96, 0.96, 0.9});
  const Color line{0.86, 0.86, 0.86, 0.9};
  auto top = std::make_shared<platform::View>(Rect{0, 0, screen.width(), 0.5});
  top->setBackgroundColor(line);
  auto divider = std::make_shared<platform::View>(Rect{159, 0, 0.5, 44});
  divider->setBackgroundColor(line);
  bar->addSubview(top);
  bar->addSubview(divider);
  // Captures by reference, which is enough while this method runs. The handler inside outlives the
  // method and so copies weak and action.
  const auto button = [&](double x, const char* title, const char* icon,
                          void (ReportResultViewController::*action)()) {
    auto b = std::make_shared<platform::Button>(Rect{x, 0, 160, 44});
    b->setTitle(title);
    b->setTitleColor(Color::black());
    b->setImage(platform::Picture::named(icon));
    b->titleLabel()->font = applicationFont(16);
    b->addTarget(
        [weak, action](platform::Control&) {
          if (auto me = weak.lock()) (me.get()->*action)();
        },
        platform::ControlEventTouchUpInside);
    bar->addSubview(b);
  };
  button(0, "   继续测评", "icon_jixu", &ReportResultViewController::popViewToHomeController);
  button(160, "   查看错题", "icon_view", &ReportResultViewController::lookWrongQuestion);
  view()->addSubview(bar);
}

// Refreshes just the number that lookWrongQuestion tests; the ring, labels and grid keep what
// viewDidLoad gave them.
void ReportResultViewController::viewWillAppear(bool) {
  auto config = Single::sharedSingle().systemConfig();
  if (config && config->FinishPaperCount() != 0) accuracy_ = accuracyOf(currentPaper.get());
}

void ReportResultViewController::back() {
  if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void ReportResultViewController::showShareView() {
  if (vbShareView) vbShareView->showShareView(*view());
}

// Goes back to the first screen of the stack, where back leaves only this one. Both do nothing
// outside a navigation controller.
void ReportResultViewController::popViewToHomeController() {
  if (auto* navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

// An accuracy of exactly 100 skips the search. That case, a missing paper and a search that finds
// nothing all end in the same alert.
void ReportResultViewController::lookWrongQuestion() {
  std::shared_ptr<Paper> wrong;
  if (accuracy_ != 100 && currentPaper) {
    auto user = Single::sharedSingle().userInfo();
    wrong = wrongQuestionPaper(*currentPaper, user ? user->gradeID : std::string());
  }
  if (!wrong) {
    auto alert = std::make_shared<SIAlertView>("", "暂无错题");
    alert->addButtonWithTitle("确定", 0, [](SIAlertView&) {});
    alert->show();
    return;
  }
  // Checked after the alert, so the user still hears that there are no wrong questions when no
  // factory is set.
  if (!wrongQuestionsScreen) return;
  auto screen = wrongQuestionsScreen(wrong);
  if (auto* navigation = navigationController(); navigation && screen)
    navigation->pushViewController(screen, true);
}

// The report screen is pushed even without a paper, with an empty paperID.
void ReportResultViewController::niuBtnClick() {
  auto report = std::make_shared<StudyReportViewController>();
  report->paperID = currentPaper ? currentPaper->paperID : std::string();
  if (auto* navigation = navigationController()) navigation->pushViewController(report, true);
}

// The sheet is closed before the checks, so it goes away even when there is no screen to push.
void ReportResultViewController::shareToMyFriend() {
  if (vbShareView) vbShareView->dissmissShareView();
  if (!friendShareScreen || !currentPaper) return;
  auto config = Single::sharedSingle().systemConfig();
  // Handed to the factory as one object describing the paper; without a config the token is an
  // empty string.
  const ordered_json postDic = {{"accessToken", config ? config->accessToken() : std::string()},
                                {"TargetResourceID", "0"},
                                {"ResourceID", currentPaper->paperID},
                                {"SubjectID", currentPaper->subjectID},
                                {"ResourceType", "2"}};
  auto screen = friendShareScreen(postDic);
  if (auto* navigation = navigationController(); navigation && screen)
    navigation->pushViewController(screen, true);
}

}  // namespace zorbe
