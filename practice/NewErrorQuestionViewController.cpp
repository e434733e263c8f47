/*
 * Lists a subject's wrongly answered questions by outline and turns a tapped row into a paper
 * built in memory. The row query and the paper build run on a background queue in static functions
 * that get plain values, and the results return to the screen on the main queue through a weak
 * pointer, so a screen closed meanwhile is skipped. The built paper waits in temporaryPaper until
 * a dialog button opens it, either whole or cut down to a drill. currentSubject must be set before
 * the screen appears, because without it neither loading nor a tap does anything.
 */
#include "practice/NewErrorQuestionViewController.h"

#include <algorithm>

#include "answering/PaperViewController.h"
#include "app/ApplicationFont.h"
#include "app/CustomTabBar.h"
#include "app/NavHeaderView.h"
#include "app/PageViewLog.h"
#include "app/SIAlertView.h"
#include "app/Single.h"
#include "content/CurrentUser.h"
#include "content/OutLineInfo.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "content/Subject.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/text/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"

namespace zorbe {

using namespace platform;

namespace {

constexpr const char* kRowIdentifier = "cell";

// shared_from_this gives the base type, so the cast restores the screen's own type. The screen
// must already be owned by a shared_ptr, which rules out a call from its constructor.
std::shared_ptr<NewErrorQuestionViewController> selfOf(NewErrorQuestionViewController& screen) {
  return std::static_pointer_cast<NewErrorQuestionViewController>(screen.shared_from_this());
}

}  // namespace

// Joins two queries: the counts by outline, and one total for compound questions that is appended
// after the sort and so stays last whatever the ids are. Outlines 12 and 7 with a compound total
// of "3" give the rows 7, 12, 复合题.
std::vector<std::shared_ptr<OutLineInfo>> NewErrorQuestionViewController::outlineRows(
    const std::string& subjectID) {
  const std::string userID = currentUserID();
  auto rows = QuestionUserAttributes::GetErrorQuestionUserAttributesOutLineCountFormUserID(userID, subjectID);
  // The query leaves the order open: ascending outline id.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    // The ids are text, so they are compared as numbers: 9 comes before 10, where a text
    // comparison would put "10" first.
    return text::integerValue(a->OutLineID) < text::integerValue(b->OutLineID);
  });
  const std::string compound =
      QuestionUserAttributes::GetFuHeErrorQuestionUserAttributesCountFormUserID(userID, subjectID);
  if (text::intValue(compound) > 0) {
    auto row = std::make_shared<OutLineInfo>();
    // The name is what marks this row: buildTemporaryPaper compares against the same constant to
    // choose its query, and no outline id is set here.
    row->OutLineName = kCompoundRowName;
    row->errorOutlineQuestionCount = compound;
    rows.push_back(std::move(row));
  }
  return rows;
}

// Chooses the query by the row's name, then derives the counts and the subject from the questions
// it loaded. A row that loads nothing still gives a paper, with both counts "0", and
// didSelectRowAtIndexPath tests for that before it offers the dialog.
std::shared_ptr<Paper> NewErrorQuestionViewController::buildTemporaryPaper(const OutLineInfo& row,
                                                                           const std::string& subjectID) {
  auto paper = std::make_shared<Paper>();
  const std::string userID = currentUserID();
  if (row.OutLineName == kCompoundRowName) {
    for (const auto& pair : Question::GetBigErrorQuestionIDandPaperIDFromUserID(userID, subjectID)) {
      auto compound = Question::GetQuestionArrayFromSQLFromPaperIDQuestionID(pair.at("paperIDKey"),
                                                                             pair.at("parentIDKey"));
      // A question that cannot be loaded is left out, so the paper can hold fewer questions than
      // the row's count, or none.
      if (compound) paper->questionArray.push_back(std::move(compound));
    }
  } else {
    paper->questionArray = Question::GetErrorQuestionFromUserID(userID, row.OutLineID, subjectID, "0");
  }
  countQuestions(*paper);
  // The paper takes the subject of its first question; the test keeps front() from being called on
  // an empty list.
  if (!paper->questionArray.empty()) paper->subjectID = paper->questionArray.front()->subjectID;
  paper->gradeID = currentUserGradeID();
  return paper;
}

// Three questions, two without parts and one with four, give questionCount "3" and
// allQuestionCount "6". The counts do not follow the list by themselves, so this has to run again
// whenever questionArray is replaced.
void NewErrorQuestionViewController::countQuestions(Paper& paper) {
  std::size_t all = 0;
  for (const auto& question : paper.questionArray)
    all += question->smallQuestionArray.empty() ? 1 : question->smallQuestionArray.size();
  paper.allQuestionCount = std::to_string(all);
  paper.questionCount = std::to_string(paper.questionArray.size());
}

// The list is taken by value, so erasing from it leaves the caller's list whole, though both point
// to the same questions. From eight questions the five draws are made among 8, 7, 6, 5 and 4. A
// list of five or fewer comes back in its old order without using the random source.
std::vector<std::shared_ptr<Question>> NewErrorQuestionViewController::drawDrill(
    std::vector<std::shared_ptr<Question>> list, RandomSource& random) {
  if (list.size() <= kDrillSize) return list;
  std::vector<std::shared_ptr<Question>> drill;
  while (drill.size() < kDrillSize) {
    const auto at = random.below(static_cast<std::uint32_t>(list.size()));
    drill.push_back(list[at]);
    // Removing the drawn entry is what keeps a question from appearing twice in one drill.
    list.erase(list.begin() + at);
  }
  return drill;
}

// Replaces the records in the question objects themselves, so every list that points to the same
// questions sees the new records too. Parts carry records of their own and need the same treatment
// as the question.
void NewErrorQuestionViewController::giveFreshAnswerRecords(Question& question) {
  question.userAttributes =
      QuestionUserAttributes::initWithCreatePaper(kDrillPaperID, question.questionID, question.parentID);
  for (const auto& part : question.smallQuestionArray)
    part->userAttributes =
        QuestionUserAttributes::initWithCreatePaper(kDrillPaperID, part->questionID, part->parentID);
}

void NewErrorQuestionViewController::viewDidLoad() {
  const Rect screen = Screen::mainScreen().bounds();
  view()->setBackgroundColor(Color::white());
  navView = std::make_shared<NavHeaderView>();
  navView->titleLabel->text = "错题本";
  navView->leftButton->setImage(Picture::named("back_n"));
  // The screen owns the bar and the bar owns its button, so a strong pointer in the handler would
  // form a cycle and the screen would never be freed.
  std::weak_ptr<NewErrorQuestionViewController> weak = selfOf(*this);
  navView->leftButton->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->backVC();
      },
      ControlEventTouchUpInside);
  view()->addSubview(navView);
  listTableView =
      std::make_shared<TableView>(Rect{0, 49, screen.width(), screen.height() - 49}, TableViewStyle::Grouped);
  listTableView->setBackgroundColor(Color::rgb255(241, 241, 241));
  auto self = selfOf(*this);
  listTableView->dataSource = std::static_pointer_cast<TableViewDataSource>(self);
  listTableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
  // The table goes below the bar in the view order, so the bar stays on top wherever the two meet.
  view()->insertSubviewBelow(listTableView, *navView);
}

// Loading on each appearance, not once in viewDidLoad, brings the counts up to date after the
// pupil returns from the answering screen.
void NewErrorQuestionViewController::viewWillAppear(bool) {
  if (auto bar = Single::sharedSingle().mainTabBar) bar->hideBar();
  loadRows();
}

void NewErrorQuestionViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }

void NewErrorQuestionViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

void NewErrorQuestionViewController::backVC() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void NewErrorQuestionViewController::loadRows() {
  if (!currentSubject) return;
  std::weak_ptr<NewErrorQuestionViewController> weak = selfOf(*this);
  // The subject id is copied into the task, so the background thread never reads the screen's
  // members. The finished rows and the reload share one main queue step, which keeps the table's
  // row count in step with outlineArray.
  dispatchGlobal(QueuePriority::High, [weak, subjectID = currentSubject->SubjectID] {
    auto rows = outlineRows(subjectID);
    dispatchMain([weak, rows = std::move(rows)]() mutable {
      auto me = weak.lock();
      if (!me) return;
      me->outlineArray = std::move(rows);
      if (me->listTableView) me->listTableView->reloadData();
    });
  });
}

long NewErrorQuestionViewController::numberOfRowsInSection(TableView&, long) {
  return static_cast<long>(outlineArray.size());
}

std::shared_ptr<TableViewCell> NewErrorQuestionViewController::cellForRowAtIndexPath(TableView& table,
                                                                                     IndexPath indexPath) {
  auto cell = table.dequeueReusableCellWithIdentifier(kRowIdentifier);
  if (!cell) {
    cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, kRowIdentifier);
    cell->setBackgroundColor(Color::white());
  }
  const double width = Screen::mainScreen().bounds().width();
  auto selected = std::make_shared<View>(Rect{0, 0, width, 60});
  selected->setBackgroundColor(Color::rgb255(255, 251, 234));
  cell->setSelectedBackgroundView(selected);
  cell->accessoryType = TableViewCellAccessory::DisclosureIndicator;
  // A reused cell still holds the labels of the row it showed before; they are removed first, or
  // the new text would be drawn over the old.
  auto content = cell->contentView();
  while (!content->subviews().empty()) content->subviews().back()->removeFromSuperview();
  content->addSubview(customCell(indexPath));
  return cell;
}

std::shared_ptr<View> NewErrorQuestionViewController::customCell(IndexPath indexPath) {
  const double width = Screen::mainScreen().bounds().width();
  auto row = std::make_shared<View>(Rect{0, 0, width, 40});
  row->setBackgroundColor(Color::clear());
  // An index outside the list gives an empty row view instead of a read past the end of
  // outlineArray.
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(outlineArray.size())) return row;
  const auto& outline = outlineArray[static_cast<std::size_t>(indexPath.row)];
  auto name = std::make_shared<Label>(Rect{25, 0, 200, 50});
  name->text = outline->OutLineName;
  name->textColor = Color::rgb255(51, 51, 51);
  name->font = applicationFont(17);
  name->numberOfLines = 2;
  // The label spans x 80 to 280 and is right aligned, so counts of different lengths end at the
  // same edge.
  auto count = std::make_shared<Label>(Rect{80, 0, 200, 50});
  count->text = outline->errorOutlineQuestionCount + " 道";
  count->textColor = Color::rgb255(153, 153, 153);
  count->textAlignment = TextAlignment::Right;
  count->font = applicationFont(15);
  row->addSubview(name);
  row->addSubview(count);
  return row;
}

void NewErrorQuestionViewController::didSelectRowAtIndexPath(TableView& table, IndexPath indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  // One paper is built at a time: a second tap during the build would otherwise end in a second
  // dialog and replace temporaryPaper under the first.
  if (building_ || !currentSubject) return;
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(outlineArray.size())) return;
  selectOutLine = outlineArray[static_cast<std::size_t>(indexPath.row)];
  building_ = true;
  std::weak_ptr<NewErrorQuestionViewController> weak = selfOf(*this);
  // The row is copied by value, so the task keeps its own data even if a reload replaces
  // outlineArray while the paper is being built.
  dispatchGlobal(QueuePriority::High, [weak, row = *selectOutLine, subjectID = currentSubject->SubjectID] {
    auto paper = buildTemporaryPaper(row, subjectID);
    dispatchMain([weak, paper = std::move(paper)]() mutable {
      auto me = weak.lock();
      if (!me) return;
      // Cleared before the empty test, so a row without questions does not leave the screen
      // refusing further taps.
      me->building_ = false;
      if (paper->questionArray.empty()) {
        // Its compound questions are missing from the store: there is nothing to open.
        ProgressHUD::showText(kNoDataText, 1);
        return;
      }
      me->offerChoice(std::move(paper));
    });
  });
}

// Stores the paper before the dialog shows, because both button handlers read it from
// temporaryPaper. The handlers hold the screen weakly, since the screen keeps the dialog in
// shownAlert and a strong pointer would close a cycle.
void NewErrorQuestionViewController::offerChoice(std::shared_ptr<Paper> paper) {
  temporaryPaper = std::move(paper);
  auto alert = std::make_shared<SIAlertView>("", kChoiceMessage, 280);
  auto message = std::make_shared<Label>();
  message->textAlignment = TextAlignment::Center;
  alert->setMsglabel(message);
  std::weak_ptr<NewErrorQuestionViewController> weak = selfOf(*this);
  alert->addButtonWithTitle("查看错题", 0, [weak](SIAlertView&) {
    if (auto me = weak.lock()) me->reviewWrongQuestions();
  });
  alert->addButtonWithTitle("错题强化", 0, [weak](SIAlertView&) {
    if (auto me = weak.lock()) me->drillWrongQuestions();
  });
  shownAlert = alert;
  alert->show();
}

void NewErrorQuestionViewController::reviewWrongQuestions() {
  if (temporaryPaper) openPaper(temporaryPaper);
}

// Draws first, so only the chosen questions get fresh records, then puts the drill into the paper
// in place of the full list. From twelve questions without parts, both counts change from "12" to
// "5".
void NewErrorQuestionViewController::drillWrongQuestions() {
  if (!temporaryPaper) return;
  auto drill = drawDrill(temporaryPaper->questionArray, *randomSource);
  for (const auto& question : drill) giveFreshAnswerRecords(*question);
  temporaryPaper->questionArray = std::move(drill);
  // The counts still describe the full list at this point and must be taken again before the paper
  // is opened.
  countQuestions(*temporaryPaper);
  openPaper(temporaryPaper);
}

// The paper, the start index and the origin are set before the push, because pushing can already
// load the new screen's view.
void NewErrorQuestionViewController::openPaper(std::shared_ptr<Paper> paper) {
  auto screen = std::make_shared<PaperViewController>();
  screen->lastPageType = static_cast<int>(LastPageType::WrongBook);
  screen->currentPaper = std::move(paper);
  screen->indexOfCurrentBigQuestion = 0;
  if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

}  // namespace zorbe
