/*
 * Lets the pupil choose a subject and an outline, has a paper generated for it and opens that
 * paper for answering. Choosing a subject reloads the outlines from the store and starts a
 * background refresh of their ranks. Tapping an outline opens a settings dialog; its start button
 * leads through CreatePaperWithSubjectID, which fetches the paper and its questions, to
 * storeAndOpen, which stores the answer records and pushes the answering screen. Views are touched
 * on the main queue, and bookView covers the screen while a paper is being made. One data source
 * serves both tables, which are told apart by comparing with subjectTable.
 */
#include "practice/NewExamViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "answering/PaperViewController.h"
#include "app/ApplicationFont.h"
#include "app/BookView.h"
#include "app/NavHeaderView.h"
#include "app/SIAlertView.h"
#include "app/ServiceEndpoints.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "app/Util.h"
#include "app/VBTitleButton.h"
#include "content/CurrentUser.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "content/UserPrInfoWithOutLine.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "practice/ExamViewExtSeetingView.h"
#include "practice/NewExamCell.h"

namespace zorbe {

using nlohmann::ordered_json;
using platform::Color;
using platform::QueuePriority;
using platform::Rect;
namespace text = platform::text;

namespace {

// The outline ranks of a reply: an array whose every item names its outline ("id"). Anything else,
// also a list holding other things, ranks nothing and changes nothing.
bool isRankList(const ordered_json& reply) {
  if (!reply.is_array()) return false;
  // One bad item rejects the whole reply, so the store is never updated from part of it. The tests
  // must keep this order, because reading a missing key of a const json object is undefined. An
  // empty array passes.
  return std::all_of(reply.begin(), reply.end(), [](const ordered_json& item) {
    return item.is_object() && item.contains("id") &&
           platform::Url::isWellFormedId(text::valueText(item["id"]));
  });
}

}  // namespace

// The two pictures also serve as state: subjectBtnClick compares their names to tell whether the
// subject list is open.
NewExamViewController::NewExamViewController() {
  arrowDown = platform::Picture::named("nav_-unfold");
  arrowUp = platform::Picture::named("nav_fold");
}

// An asked subject counts only if the grade has it too; otherwise the grade's second subject is
// taken, or its only one. With subjects 3, 5 and 8, asking for 8 gives 8, while 0 or 9 gives 5. A
// grade without subjects gives null, which callers must allow for.
std::shared_ptr<Subject> NewExamViewController::subjectToShow(
    int subjectId, const std::vector<std::shared_ptr<Subject>>& grade) {
  if (grade.empty()) return nullptr;
  if (subjectId != 0) {
    auto asked = Subject::GetExamSubjectBySubjectIDnoGradeID(std::to_string(subjectId));
    if (asked)
      for (const auto& subject : grade)
        if (text::intValue(subject->SubjectID) == text::intValue(asked->SubjectID)) return asked;
  }
  return grade.size() >= 2 ? grade[1] : grade.front();
}

void NewExamViewController::viewDidLoad() {
  platform::log::info("self.currentSubjectId = {}", currentSubjectId);
  auto config = Single::sharedSingle().systemConfig();
  // An id set before the view loads wins; 0 means none was given, and the choice saved by
  // viewWillDisappear is used.
  if (currentSubjectId == 0 && config)
    currentSubjectId = static_cast<int>(config->getOldselectedBtnTagWithSubject());
  subjectData = Subject::GetExamSubjectArrayByGradeID(currentUserGradeID());
  currentSubject = subjectToShow(currentSubjectId, subjectData);
  const Rect screen = platform::Screen::mainScreen().bounds();
  view()->setBackgroundColor(Color::white());
  bookView = std::make_shared<BookView>(Rect{0, 0, screen.width(), screen.height()});
  // The overlay exists from the start but is invisible. It is added before the table and so lies
  // beneath it until CreatePaperWithSubjectID brings it forward.
  bookView->setAlpha(0);
  view()->addSubview(bookView);
  // These outlines come from the store alone, with the ranks saved there; this method does not ask
  // the server for newer ones.
  if (currentSubject) outLineData = OutLineInfo::SelectOutLineInfoArray(currentSubject->SubjectID, false);

  auto self = std::static_pointer_cast<NewExamViewController>(shared_from_this());
  outLineTable = std::make_shared<platform::TableView>(Rect{0, 64, screen.width(), screen.height() - 64});
  outLineTable->separatorNone = true;
  outLineTable->dataSource = std::shared_ptr<platform::TableViewDataSource>(self);
  outLineTable->setDelegate(self);
  view()->addSubview(outLineTable);
  // Comes last because the title needs currentSubject and the bar has to lie above the table.
  setupNav();
}

void NewExamViewController::setupNav() {
  // The screen owns the bar and its buttons, so the handlers hold the screen weakly to avoid a
  // cycle.
  std::weak_ptr<NewExamViewController> weak =
      std::static_pointer_cast<NewExamViewController>(shared_from_this());
  navView = std::make_shared<NavHeaderView>();
  navView->titleLabel->text = "";
  navView->setBackgroundColor(Color::clear());
  navView->leftButton->setBackgroundImage(platform::Picture::named("back_n"));
  navView->leftButton->addTarget(
      [weak](platform::Control&) {
        if (auto me = weak.lock()) me->back();
      },
      platform::ControlEventTouchUpInside);
  subjectChoiceBtn = VBTitleButton::titleButton();
  subjectChoiceBtn->setTitle(currentSubject ? currentSubject->SubjectName : "");
  subjectChoiceBtn->setImage(arrowDown);
  subjectChoiceBtn->setBounds({0, -10, 100, 44});
  subjectChoiceBtn->setCenter(navView->center());
  subjectChoiceBtn->addTarget(
      [weak](platform::Control&) {
        if (auto me = weak.lock()) me->subjectBtnClick();
      },
      platform::ControlEventTouchUpInside);
  navView->addSubview(subjectChoiceBtn);
  view()->addSubview(navView);
}

void NewExamViewController::subjectBtnClick() {
  platform::log::info("按钮被点击,currentImage = {}", subjectChoiceBtn->currentImage().name());
  // An up arrow together with an existing list means open, so the tap closes it. In any other
  // state the tap goes on to build the list.
  if (subjectChoiceBtn->currentImage().name() == arrowUp.name() && subjectTable) {
    closeSubjectList();
    return;
  }
  subjectChoiceBtn->setImage(arrowUp);
  const Rect screen = platform::Screen::mainScreen().bounds();
  const double W = screen.width(), H = screen.height();
  std::weak_ptr<NewExamViewController> weak =
      std::static_pointer_cast<NewExamViewController>(shared_from_this());
  auto cover = std::make_shared<platform::Button>(Rect{0, 64, W, H - 64});
  cover->setBackgroundColor(Color{1 / 255.0, 1 / 255.0, 1 / 255.0, 0.7});
  cover->addTarget(
      [weak](platform::Control&) {
        if (auto me = weak.lock()) me->bgCoverBtnClick();
      },
      platform::ControlEventTouchUpInside);
  view()->addSubview(cover);
  bgCover = cover;
  // Each subject takes 44 points, and the visible height is capped at the space below the bar. On
  // a screen 568 high, 6 subjects give 264 and 20 subjects give 504 instead of 880.
  subjectTabelH = static_cast<double>(subjectData.size()) * 44;
  const double t = std::min(subjectTabelH, H - 64);
  // The list starts hidden above y 64, at -200 for a height of 264, and the animation moves it
  // down by its own height to end at y 64.
  subjectTable = std::make_shared<platform::TableView>(Rect{0, 64 - t, W, t});
  auto self = std::static_pointer_cast<NewExamViewController>(shared_from_this());
  subjectTable->dataSource = std::shared_ptr<platform::TableViewDataSource>(self);
  subjectTable->setDelegate(self);
  view()->addSubview(subjectTable);
  // The list was added last and would slide across the bar; with the bar in front it comes out
  // from behind it.
  view()->bringSubviewToFront(*navView);
  auto list = subjectTable;
  platform::View::animate(0.3,
                          [list, t] { list->setTransform(platform::AffineTransform::translation(0, t)); });
}

// The members are reset at once while the animations go on, so the next tap can already build a
// new list. The copies held by the animation blocks keep the old views alive until they are
// removed. Calling this with nothing open only sets the arrow.
void NewExamViewController::closeSubjectList() {
  subjectChoiceBtn->setImage(arrowDown);
  auto list = subjectTable;
  auto cover = bgCover;
  const double height = subjectTabelH;
  if (list)
    platform::View::animate(
        0.3, [list, height] { list->setTransform(platform::AffineTransform::translation(0, -height)); },
        [list](bool) { list->removeFromSuperview(); });
  if (cover)
    platform::View::animate(
        0.4, [cover] { cover->setAlpha(0); }, [cover](bool) { cover->removeFromSuperview(); });
  subjectTable.reset();
  bgCover.reset();
}

void NewExamViewController::chooseSubject(const std::shared_ptr<Subject>& subject) {
  currentSubject = subject;
  subjectChoiceBtn->setImage(arrowDown);
  subjectChoiceBtn->setTitle(subject->SubjectName);
  // The outlines must be replaced before updatePrInterfaceWithTap runs, because it copies the list
  // as it stands at that moment.
  outLineData = OutLineInfo::SelectOutLineInfoArray(subject->SubjectID, false);
  outLineTable->reloadData();
  updatePrInterfaceWithTap();
  closeSubjectList();
}

// Works in stages: fetch the ranks and write them to the rank table, copy them into the outline
// table, then reread the outlines and show them. A failed request or an unfit reply stops before
// anything is written, and the table keeps what it shows.
void NewExamViewController::updatePrInterfaceWithTap() {
  if (!currentSubject || text::intValue(currentSubject->SubjectID) == 0) return;
  const std::string subjectID = currentSubject->SubjectID;
  // The shown outlines as they are now: the background never reads the list the table shows.
  std::vector<OutLineInfo> shown;
  for (const auto& outline : outLineData) shown.push_back(*outline);
  // Numbers the refreshes so that only the newest may change the table. If subject A starts number
  // 1 and subject B number 2, a late reply for A still updates the store but finds 2 here and
  // leaves the display alone.
  const unsigned long generation = ++rankGeneration_;
  std::weak_ptr<NewExamViewController> weak =
      std::static_pointer_cast<NewExamViewController>(shared_from_this());
  platform::dispatchGlobal(QueuePriority::Default, [weak, subjectID, shown, generation] {
    // The call blocks until the reply is there, so it has to stay off the main queue.
    auto outcome = ServiceRequest(endpoints::question_outlinepr_m).pathId(subjectID).runSynchronous();
    if (!outcome.succeeded || !isRankList(outcome.json)) return;
    // The user id is read once and passed on to the next stage, so ranks are written and read back
    // for the same user even if the login changes in between.
    const std::string userID = currentUserID();
    for (const auto& item : outcome.json) {
      UserPrInfoWithOutLine record(item, userID);
      // Updating a rank that already exists, instead of inserting it again, keeps one record for
      // each user and outline.
      if (UserPrInfoWithOutLine::IsUserPrSQLFormUserID(userID, record.OutLineID))
        UserPrInfoWithOutLine::UpdateUserPrInfoWithOutLinePrValue(record.Pr, record.OutLineID, userID);
      else
        UserPrInfoWithOutLine::InserIntoUserPrInfoWithOutLine(record);
    }
    // Queued only after the loop has written every rank, so the query below finds the new values.
    platform::dispatchGlobal(QueuePriority::Default, [weak, subjectID, shown, userID, generation] {
      const auto ranks = UserPrInfoWithOutLine::SelectUserPrInfoWithOutLineArrayWithUserID(userID, subjectID);
      for (const auto& outline : shown)
        for (const auto& rank : ranks)
          if (text::intValue(rank->OutLineID) == text::intValue(outline.OutLineID)) {
            // Works on a copy, as shown is const, and moves the former rank to oldPr before
            // overwriting it: Pr "30" with a new rank "45" is stored as oldPr "30" and Pr "45".
            // Outlines without a rank are not written.
            OutLineInfo updated = outline;
            updated.oldPr = outline.Pr;
            updated.Pr = rank->Pr;
            OutLineInfo::UpdateOutLineInfo(updated);
          }
      auto fresh = OutLineInfo::SelectOutLineInfoArray(subjectID, false);
      platform::dispatchMain([weak, fresh = std::move(fresh), subjectID, generation]() mutable {
        auto me = weak.lock();
        // The number alone is not enough: choosing a subject whose id reads as 0 starts no refresh
        // and leaves the number unchanged, so the subject is compared as well.
        if (!me || generation != me->rankGeneration_ || !me->currentSubject ||
            me->currentSubject->SubjectID != subjectID)
          return;
        me->outLineData = std::move(fresh);
        me->outLineTable->reloadData();
      });
    });
  });
}

long NewExamViewController::numberOfRowsInSection(platform::TableView& table, long) {
  // With the list closed subjectTable is null and matches no table, so the answer is then the
  // number of outlines.
  return static_cast<long>(&table == subjectTable.get() ? subjectData.size() : outLineData.size());
}

std::shared_ptr<platform::TableViewCell> NewExamViewController::cellForRowAtIndexPath(
    platform::TableView& table, platform::IndexPath path) {
  if (&table == subjectTable.get()) {
    auto cell = std::make_shared<platform::TableViewCell>();
    cell->textLabel()->text = subjectData[path.row]->SubjectName;
    cell->textLabel()->font = applicationFont(18);
    return cell;
  }
  auto cell = NewExamCell::cellWithTableView(table);
  cell->setOutLineInfo(outLineData[path.row]);
  return cell;
}

// The subject list is handled first and returns, because its row numbers index subjectData and
// would pick an unrelated outline below.
void NewExamViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  if (&table == subjectTable.get()) {
    if (path.row < static_cast<long>(subjectData.size())) chooseSubject(subjectData[path.row]);
    return;
  }
  if (path.row < static_cast<long>(outLineData.size())) outlineTableViewCellClick(outLineData[path.row]);
}

void NewExamViewController::outlineTableViewCellClick(const std::shared_ptr<OutLineInfo>& outline) {
  auto alert = std::make_shared<SIAlertView>("测评提示", outline->OutLineName, 280);
  auto message = std::make_shared<platform::Label>();
  message->textAlignment = platform::TextAlignment::Center;
  alert->setMsglabel(message);
  auto panel = std::make_shared<ExamViewExtSeetingView>();
  panel->setFrame({0, 0, 280, 100});
  panel->setBackgroundColor(Color::white());
  alert->setupSettingView(panel);
  std::weak_ptr<NewExamViewController> weak =
      std::static_pointer_cast<NewExamViewController>(shared_from_this());
  // The dialog is given the panel and also keeps this handler, so the panel is held weakly here to
  // avoid a cycle through the dialog.
  std::weak_ptr<ExamViewExtSeetingView> weakPanel = panel;
  alert->addButtonWithTitle("开始测评", 0, [weak, weakPanel, outline](SIAlertView&) {
    auto me = weak.lock();
    auto shownPanel = weakPanel.lock();
    if (!me || !shownPanel) return;
    // The cast cuts off the fraction, so a slider at 3.7 asks for 3 questions, and 0.9 compound
    // questions count as none.
    const int compound = static_cast<int>(shownPanel->FuHeSlider->value());
    const int choice = static_cast<int>(shownPanel->XuanZeSlider->value());
    // A compound count of 1 or more overrides the other slider: 2 and 10 ask for "2" questions of
    // templates "4,5,6", while 0 and 10 ask for "10" of "1,2,3". The two groups are never mixed in
    // one paper.
    const bool isCompound = compound >= 1;
    const std::string n = std::to_string(isCompound ? compound : choice);
    ordered_json setting = {{"tiliang", n},
                            {"fuxi", "0"},
                            {"danxuan", isCompound ? "0" : "1"},
                            {"duoxuan", isCompound ? "0" : "1"},
                            {"panduan", isCompound ? "0" : "1"},
                            {"fuhe", isCompound ? "1" : "0"},
                            {"zhuguan", isCompound ? "1" : "0"}};
    // Saved before the request starts, so the choice is kept even when no paper can be made.
    if (auto config = Single::sharedSingle().systemConfig()) config->saveExamSetting(setting);
    me->CreatePaperWithSubjectID(outline->subjectID, outline->OutLineID, "", "0", n,
                                 isCompound ? "4,5,6" : "1,2,3");
  });
  alert->addButtonWithTitle("取消测评", 0, [](SIAlertView&) {});
  shownAlert = alert;
  alert->show();
}

// Runs two requests in a row, first the paper and then its questions, with bookView showing the
// progress. The callbacks hold the screen weakly, so leaving it ends the chain at the next
// callback.
void NewExamViewController::CreatePaperWithSubjectID(const std::string& subjectID,
                                                     const std::string& outLineID,
                                                     const std::string& pointIDs,
                                                     const std::string& usedPercent, const std::string& count,
                                                     const std::string& templateIDs) {
  // The table was added after the overlay and covers it, so making it visible is not enough; it
  // must also come to the front.
  view()->bringSubviewToFront(*bookView);
  bookView->setAlpha(1);
  if (!Util::reachable()) {
    showFailure(kOfflineText);
    return;
  }
  std::weak_ptr<NewExamViewController> weak =
      std::static_pointer_cast<NewExamViewController>(shared_from_this());
  papermodel = std::make_shared<Paper>();
  papermodel->CreatePaperFromAPIWithSubjectID(
      subjectID, outLineID, pointIDs, usedPercent, count, templateIDs, ServiceRequest::currentAccessToken(),
      [weak](const std::shared_ptr<Paper>& paper) {
        auto me = weak.lock();
        if (!me) return;
        me->papermodel = paper;
        platform::log::info("生成试卷成功");
        // The paper may already be stored for this user; the test avoids a second record and
        // leaves the stored one as it is.
        if (!Paper::IsPaperSQLFormUserID(currentUserID(), paper->paperID))
          Paper::AddPaperToSQLFormUserID(currentUserID(), *paper);
        me->questionModel = std::make_shared<Question>();
        // The second request reports its own progress, so the display starts again from zero.
        me->bookView->setResponselength(0);
        me->bookView->processPaper->setProgress(0);
        // The list handed to the success callback is not used; storeAndOpen reads the questions
        // back from the store by the paper's ids.
        me->questionModel->GetCreatePaperQuestionsFromAPIwithPaper(
            paper, ServiceRequest::currentAccessToken(),
            [weak, paper](const Question::QuestionList*) {
              platform::log::info("获取试题并添加数据库成功");
              auto me = weak.lock();
              if (!me) return;
              // Here the screen is captured strongly, so it lives until storeAndOpen has finished
              // on the background queue.
              platform::dispatchGlobal(QueuePriority::Default, [me, paper]() mutable {
                me->storeAndOpen(paper);
                // The screen is let go on the main thread, where its views live.
                platform::dispatchMain([me = std::move(me)] {});
              });
            },
            [weak](const std::string& code) {
              platform::dispatchMain([weak, code] {
                auto me = weak.lock();
                if (!me) return;
                me->bookView->setAlpha(0);
                // Every code hides the overlay, but only one that reads as 0 also brings up the
                // failure dialog.
                if (text::intValue(code) == 0) me->showFailure(kFailureText);
              });
            },
            [weak](const std::shared_ptr<platform::HttpRequest>& request, const std::string& data) {
              platform::dispatchMain([weak, request, data] {
                auto me = weak.lock();
                if (me && request) me->bookView->setProcessRequest(*request, data);
              });
            });
      },
      [weak](const std::string& code) {
        auto me = weak.lock();
        if (!me) return;
        // A code other than 0 is shown as a lack of questions, while 0 is shown as a general
        // failure.
        me->showFailure(text::intValue(code) != 0 ? kNoQuestionsText : kFailureText);
      });
  bookView->setResponselength(0);
  bookView->processPaper->setProgress(0);
}

// Runs on a background queue and does all store work before it hops to the main queue to open the
// paper. The order matters: the answering screen gets the same Paper object, so its questions,
// records and counts have to be complete by then.
void NewExamViewController::storeAndOpen(const std::shared_ptr<Paper>& paper) {
  paper->questionArray = Question::GetQuestionArrayFromSQLFromPaperID(paper->paperID, paper->questionIDs);
  long long all = 0;
  for (const auto& question : paper->questionArray) {
    // The question and its record are linked in memory and the record is stored as well. Parts get
    // records of their own, so a question with three parts adds four records but counts as 3 in
    // the total.
    auto attach = [&](Question& item) {
      auto record =
          QuestionUserAttributes::initWithCreatePaper(paper->paperID, item.questionID, item.parentID);
      item.userAttributes = record;
      QuestionUserAttributes::AddQuestionUserAttributes(*record);
    };
    attach(*question);
    for (const auto& part : question->smallQuestionArray) attach(*part);
    all += question->smallQuestionArray.empty() ? 1
                                                : static_cast<long long>(question->smallQuestionArray.size());
  }
  std::weak_ptr<NewExamViewController> weak =
      std::static_pointer_cast<NewExamViewController>(shared_from_this());
  // Without questions the paper is not opened and not marked as complete; the failure dialog also
  // takes the overlay away.
  if (paper->questionArray.empty()) {
    platform::dispatchMain([weak] {
      if (auto me = weak.lock()) me->showFailure(kFailureText);
    });
    return;
  }
  // The count and both flags are set on the object and then written to the store, so the opened
  // paper and its stored record agree.
  paper->allQuestionCount = std::to_string(all);
  paper->hasQuestion = "1";
  paper->hasAllQues = "1";
  // Only these three: a paper stored earlier keeps its progress.
  Paper::UpdatePaperToSQLFormDictionary(
      {{"hasQuestion", "1"}, {"hasAllQues", "1"}, {"allQuestionCount", paper->allQuestionCount}},
      paper->paperID, currentUserID());
  paper->downLoadWebViewPicture();
  platform::log::info("推试卷");
  platform::dispatchMain([weak, paper] {
    auto me = weak.lock();
    if (!me) return;
    auto screen = std::make_shared<PaperViewController>();
    screen->indexOfCurrentBigQuestion = 0;
    screen->lastPageType = static_cast<int>(LastPageType::Generated);
    screen->currentPaper = paper;
    if (auto nav = me->navigationController()) nav->pushViewController(screen, true);
    // Hidden after the push, and also when there is no navigation controller, so the overlay
    // cannot stay behind and block the list.
    me->bookView->setAlpha(0);
  });
}

void NewExamViewController::showFailure(const std::string& message) {
  // Offline, the overlay stays until the pupil confirms; every other failure hides it at once.
  if (message != kOfflineText) bookView->setAlpha(0);
  auto alert = std::make_shared<SIAlertView>("温馨提示", message, 300);
  auto header = std::make_shared<platform::ImageView>(Rect{0, 0, 300, 44});
  header->setImage(platform::Picture::named("pingceheader.png"));
  alert->setupImage(header);
  // The button handler captures only the overlay, so it works without the screen and does not tie
  // the screen to the dialog kept in shownAlert.
  auto book = bookView;
  alert->addButtonWithTitle("确认", 0, [book](SIAlertView&) { book->setAlpha(0); });
  shownAlert = alert;
  alert->show();
}

// Also runs when the answering screen is pushed, not just on leaving. With no subject shown
// nothing is saved, which keeps the earlier choice.
void NewExamViewController::viewWillDisappear(bool) {
  auto config = Single::sharedSingle().systemConfig();
  if (config && currentSubject)
    config->saveOldselectedBtnTagWithSubject(text::intValue(currentSubject->SubjectID));
}

void NewExamViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
