/*
 * Lists the subjects of the current grade with their wrong-answer counts and leads on from a
 * tapped one. Each appearance starts a background read of the local store; the result replaces
 * subjectArray on the main queue and the table is reloaded from it. A tap then branches on the
 * count: at least one wrong answer pushes the subject's outlines, otherwise a dialog offers new
 * practice. Closures that outlive a call hold the controller weakly, so it can go away while a
 * read or a dialog is pending.
 */
#include "practice/NewWrongQuestionViewController.h"

#include "app/CustomTabBar.h"
#include "app/NavHeaderView.h"
#include "app/PageViewLog.h"
#include "app/SIAlertView.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/CurrentUser.h"
#include "content/Subject.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/text/Text.h"
#include "platform/ui/NavigationController.h"
#include "practice/NewErrorQuestionViewController.h"
#include "practice/NewHomeWorkTableViewCell.h"

namespace zorbe {

using namespace platform;

namespace {

struct IconEntry {
  const char* name;
  const char* picture;
};

// In this order: a later entry that also matches wins.
constexpr IconEntry kIcons[] = {
    {"数学", "xk_math@2x.png"},      {"语文", "xk_ch@2x.png"},        {"英语", "xk_en@2x.png"},
    {"物理", "xk_physics@2x.png"},   {"化学", "xk_chemistry@2x.png"}, {"历史", "xk_history@2x.png"},
    {"地理", "xk_geography@2x.png"}, {"政治", "xk_politics@2x.png"},  {"生物", "xk_biology@2x.png"},
    {"小数竞赛", "xk_as.png"},       {"科学", "xk_science@2x.png"},   {"文科综合", "xk_wz@2x"},
    {"理科综合", "xk_lz@2x"},        {"托福", "xk_tf.png"},           {"雅思", "xk_ys.png"},
};

}  // namespace

// Scans the whole table without stopping at a match, so the order of kIcons decides between
// several. A name holding both "物理" and "化学" first gets the physics picture and ends with the
// chemistry one. Matching is by substring, so extra text around the subject name does no harm.
std::optional<std::string> NewWrongQuestionViewController::iconForSubjectName(
    const std::string& subjectName) {
  std::optional<std::string> icon;
  for (const auto& entry : kIcons)
    if (subjectName.find(entry.name) != std::string::npos) icon = entry.picture;
  return icon;
}

void NewWrongQuestionViewController::viewDidLoad() {
  const Rect screen = Screen::mainScreen().bounds();
  view()->setBackgroundColor(Color::rgb255(236, 236, 236));
  navView = std::make_shared<NavHeaderView>();
  navView->titleLabel->text = "错题本";
  navView->leftButton->setImage(Picture::named("back_n"));
  // The button belongs to a view this controller owns, so a strong capture in its handler would
  // keep the controller alive for good. shared_from_this also requires that a shared_ptr already
  // owns the controller when the view loads.
  std::weak_ptr<NewWrongQuestionViewController> weak =
      std::static_pointer_cast<NewWrongQuestionViewController>(shared_from_this());
  navView->leftButton->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->backVC();
      },
      ControlEventTouchUpInside);
  view()->addSubview(navView);
  listTableView =
      std::make_shared<TableView>(Rect{0, 49, screen.width(), screen.height() - 49}, TableViewStyle::Grouped);
  listTableView->setBackgroundColor(Color::rgb255(241, 241, 241));
  auto self = std::static_pointer_cast<NewWrongQuestionViewController>(shared_from_this());
  listTableView->dataSource = std::static_pointer_cast<TableViewDataSource>(self);
  listTableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
  // The table goes beneath the header, which was added first, so the header stays on top where the
  // two meet.
  view()->insertSubviewBelow(listTableView, *navView);
}

void NewWrongQuestionViewController::viewWillAppear(bool) {
  if (auto bar = Single::sharedSingle().mainTabBar) bar->hideBar();
  loadRows();
}

void NewWrongQuestionViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }

void NewWrongQuestionViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

void NewWrongQuestionViewController::backVC() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Can run again before an earlier read has ended. Each result replaces the whole array, so the one
// that reaches the main queue last is shown.
void NewWrongQuestionViewController::loadRows() {
  std::weak_ptr<NewWrongQuestionViewController> weak =
      std::static_pointer_cast<NewWrongQuestionViewController>(shared_from_this());
  // The grade is read here, on the calling thread, and travels into the job as a copy; a later
  // change of user does not affect a read already queued.
  dispatchGlobal(QueuePriority::High, [weak, gradeID = currentUserGradeID()] {
    auto rows = Subject::GetErrorQuestionFromExamSubjectArrayByGradeID(gradeID);
    // The array changes only on the main queue and the reload follows at once, so the row count
    // and the cells come from the same list. The lambda is mutable because it moves the rows out
    // of its capture.
    dispatchMain([weak, rows = std::move(rows)]() mutable {
      auto me = weak.lock();
      if (!me) return;
      me->subjectArray = std::move(rows);
      if (me->listTableView) me->listTableView->reloadData();
    });
  });
}

long NewWrongQuestionViewController::numberOfRowsInSection(TableView&, long) {
  return static_cast<long>(subjectArray.size());
}

std::shared_ptr<TableViewCell> NewWrongQuestionViewController::cellForRowAtIndexPath(TableView& table,
                                                                                     IndexPath indexPath) {
  // Registration precedes the dequeue, which needs a maker for this identifier. It is repeated for
  // each cell requested, with the same maker every time.
  table.registerCellForReuseIdentifier(
      [](const std::string& identifier) { return NewHomeWorkTableViewCell::fromLayout(identifier); },
      kCellIdentifier);
  auto cell = std::dynamic_pointer_cast<NewHomeWorkTableViewCell>(
      table.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
  if (!cell) return nullptr;
  const double width = Screen::mainScreen().bounds().width();
  // Replaces the background that awakeFromNib sized to the 320-wide layout with one as wide as the
  // screen.
  auto selected = std::make_shared<View>(Rect{0, 0, width, 40});
  selected->setBackgroundColor(NewHomeWorkTableViewCell::selectedBackgroundColor());
  cell->setSelectedBackgroundView(selected);
  if (text::doubleValue(Device::currentDevice().systemVersion) >= 7) table.separatorInset = {0, 70, 0, 0};

  // at() throws for a row outside the array, a negative one included, since the cast turns it into
  // a huge index.
  const auto& subject = subjectArray.at(static_cast<std::size_t>(indexPath.row));
  if (auto title = cell->tittleLabel.lock()) {
    title->text = subject->SubjectName;
    // The subtitle is emptied below, so the title is centred alone: 15 plus half of 30 is 30, the
    // middle of the 60-high row.
    title->setFrame({75, 15, 170, 30});
  }
  // A name of no entry shows the layout's own icon, never one a reused row left.
  if (auto icon = cell->subectIV.lock())
    icon->setImage(Picture::named(
        iconForSubjectName(subject->SubjectName).value_or(NewHomeWorkTableViewCell::kDefaultIcon)));
  if (auto subtitle = cell->SubTittleLabel.lock()) subtitle->text.clear();
  if (auto count = cell->timeLabel.lock()) {
    count->textColor = Color::rgb255(153, 153, 153);
    count->text = subject->errorSubjectQuestionCount + "道";
  }
  return cell;
}

// The highlight is removed before the range check, so even a row that is no longer in the array
// does not stay selected. A count of "1" or more opens the outlines; "0" goes on to offerPractice.
void NewWrongQuestionViewController::didSelectRowAtIndexPath(TableView& table, IndexPath indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(subjectArray.size())) return;
  auto subject = subjectArray[static_cast<std::size_t>(indexPath.row)];
  if (text::intValue(subject->errorSubjectQuestionCount) >= 1) {
    auto outlines = std::make_shared<NewErrorQuestionViewController>();
    outlines->currentSubject = subject;
    if (auto nav = navigationController()) nav->pushViewController(outlines, true);
    return;
  }
  offerPractice(subject);
}

void NewWrongQuestionViewController::offerPractice(const std::shared_ptr<Subject>& subject) {
  auto alert = std::make_shared<SIAlertView>("温馨提示", kNoWrongAnswersMessage, 300);
  auto header = std::make_shared<ImageView>(Rect{0, 0, 300, 44});
  header->setImage(Picture::named("pingceheader.png"));
  alert->setupImage(header);
  alert->addButtonWithTitle("知道了", 0, [](SIAlertView&) {});
  std::weak_ptr<NewWrongQuestionViewController> weak =
      std::static_pointer_cast<NewWrongQuestionViewController>(shared_from_this());
  // shownAlert keeps the dialog and the dialog keeps this handler, so the controller is captured
  // weakly to avoid a cycle. The subject is captured strongly and stays valid even if a reload
  // replaces subjectArray while the dialog is open.
  alert->addButtonWithTitle("练几个", 0, [weak, subject](SIAlertView&) {
    auto me = weak.lock();
    if (!me) return;
    const long long subjectID = text::integerValue(subject->SubjectID);
    // The choice is saved before the new screen is made, so a screen that reads the saved subject
    // while being built finds this one.
    if (auto config = Single::sharedSingle().systemConfig())
      config->saveOldselectedBtnTagWithSubject(subjectID);
    if (!me->newExamViewControllerFactory) return;
    auto exam = me->newExamViewControllerFactory(subjectID);
    if (auto nav = me->navigationController(); nav && exam) nav->pushViewController(exam, true);
  });
  shownAlert = alert;
  alert->show();
}

}  // namespace zorbe
