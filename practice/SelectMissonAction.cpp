/*
 * Opens whatever a tapped record leads to: a stored paper, a recommended paper made by the
 * service, or a message notice. Both paper paths do their requests and store access on background
 * queues and return to the main queue for the screen, ending in openAnsweringScreen or
 * showFailure, and these two clear working_. The jobs hold this object strongly, so it lives until
 * they finish. All screens go through push, which needs a living owner inside a navigation
 * controller.
 */
#include "practice/SelectMissonAction.h"

#include "answering/PaperViewController.h"
#include "app/BookView.h"
#include "app/CustomTabBar.h"
#include "app/SIAlertView.h"
#include "app/ServiceEndpoints.h"
#include "app/Single.h"
#include "content/CurrentUser.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/text/Text.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ProgressHUD.h"
#include "social/NoticeViewController.h"

namespace zorbe {

using nlohmann::ordered_json;
using platform::QueuePriority;
namespace text = platform::text;

namespace {

// A question without a record counts as unfinished. A compound one is finished only when its own
// result is "完成"; its parts are not looked at. For others an answer is not enough: result "A" with
// isRight "-1" is still unfinished, while "A" with "0" is finished.
bool isUnfinished(const Question& question) {
  const auto* record = question.userAttributes.get();
  const std::string result = record ? record->userResult : std::string();
  if (question.parentTopic == Question::kCompound) return result != "完成";
  return result.empty() || (record && text::intValue(record->isRight) == -1);
}

// The recommended paper of a reply: a JSON object with a well-formed "PaperID" and question ids.
bool isRecommendedPaper(const ServiceOutcome& outcome) {
  // The order matters: the reply must be known to be an object holding the key before
  // json["PaperID"] is read, because indexing a constant JSON object by an absent key is
  // undefined.
  const auto& json = outcome.json;
  if (!outcome.succeeded || !json.is_object() || !json.contains("PaperID")) return false;
  if (!platform::Url::isWellFormedId(text::valueText(json["PaperID"]))) return false;
  return json.contains("QuestionIDs") && json["QuestionIDs"].is_array() && !json["QuestionIDs"].empty();
}

void hideTabBar() {
  if (auto bar = Single::sharedSingle().mainTabBar) bar->hideBar();
}

}  // namespace

// Decides where a paper opens and as what, without changing it; the caller does the storing. No
// questions gives nullopt. With questionCount "10" and ten loaded, the third being the first
// unfinished, scan stops at 2 and the paper opens there. If all ten are finished, scan is 10 and
// finishesNow is set. With eight loaded and all finished, scan is 8, below 10, so the paper opens
// as history without being marked finished.
std::optional<SelectMissonAction::Opening> SelectMissonAction::openingOf(const Paper& paper) {
  const auto& questions = paper.questionArray;
  if (questions.empty()) return std::nullopt;
  long long scan = 0;
  while (scan < static_cast<long long>(questions.size()) && !isUnfinished(*questions[scan])) ++scan;
  Opening opening;
  opening.lastPageType =
      static_cast<int>(paper.teacherName.empty() ? LastPageType::Unfinished : LastPageType::Homework);
  const int history = static_cast<int>(LastPageType::History);
  // Tested before the scan result, so a paper already marked complete opens as history even when
  // some of its questions have no answer.
  if (text::intValue(paper.isComplete) == 1) {
    opening.lastPageType = history;
  } else if (scan >= text::intValue(paper.questionCount)) {
    opening.finishesNow = true;
    opening.lastPageType = history;
  } else if (scan >= static_cast<long long>(questions.size())) {
    // Fewer questions loaded than the paper has, every loaded one answered: the paper is shown from
    // the start as a finished one, but not stored as finished.
    opening.lastPageType = history;
  } else {
    opening.index = scan;
  }
  return opening;
}

void SelectMissonAction::selectMissonWithModel(const MissionRecord& record) {
  // A null paper is ignored. An empty paperID marks a placeholder for which the service must first
  // make a paper; one with an id is opened from the local store.
  if (const auto* paper = std::get_if<std::shared_ptr<Paper>>(&record)) {
    if (!*paper) return;
    if (!(*paper)->paperID.empty())
      toPaperViewControllerWithPaper(*paper);
    else
      getPaperFormSever(*paper);
    return;
  }
  toMessageNoticeNextViewControllerWithMessageNotice(std::get<MessageNotice>(record));
}

void SelectMissonAction::toPaperViewControllerWithPaper(const std::shared_ptr<Paper>& tilePaper) {
  // Stays set until openAnsweringScreen or showFailure runs, so every path out of the background
  // work has to reach one of them.
  working_ = true;
  auto self = shared_from_this();
  platform::dispatchGlobal(QueuePriority::Default, [self, tilePaper] {
    // The tile's copy may be older than the stored paper (answers given since the list was read).
    std::shared_ptr<Paper> paper = tilePaper;
    auto stored = Paper::GetPaperArrayFromSQLFrom(
        {{"paperID", tilePaper->paperID}, {"userID", tilePaper->userID}}, false);
    if (!stored.empty()) paper = stored.front();
    // Questions are loaded before openingOf, which judges the paper by them and would return
    // nullopt for an empty list.
    paper->questionArray = Question::GetQuestionArrayFromSQLFromPaperID(paper->paperID, paper->questionIDs);
    auto opening = openingOf(*paper);
    if (opening && opening->finishesNow) {
      // The object is changed along with the stored row because this same object is handed to the
      // answering screen.
      paper->isComplete = "1";
      paper->unFinishCount = "0";
      // Only the two columns: what an upload wrote meanwhile (isCommit) stays.
      Paper::UpdatePaperToSQLFormDictionary({{"isComplete", "1"}, {"unFinishCount", "0"}}, paper->paperID,
                                            paper->userID);
    }
    platform::dispatchMain([self, paper, opening] {
      if (!opening) {
        self->showFailure();
        return;
      }
      self->openAnsweringScreen(paper, opening->index, opening->lastPageType);
    });
  });
}

// Runs in stages: request the paper, check and store it, fetch its questions, then pass to
// storeRecommendedQuestions. The book view is shown from the start and hidden on success or
// failure. Of the placeholder only the subject id is used; the paper opened is a new object.
void SelectMissonAction::getPaperFormSever(const std::shared_ptr<Paper>& placeholder) {
  working_ = true;
  if (bookView) bookView->setAlpha(1);
  auto self = shared_from_this();
  const std::string subjectID = placeholder->subjectID;
  platform::dispatchGlobal(QueuePriority::Default, [self, subjectID] {
    auto outcome = ServiceRequest(endpoints::exam_makedaypracticepaperbyerrorquestions_m)
                       .field("subjectid", subjectID)
                       .field("date", "")
                       .runSynchronous();
    if (!isRecommendedPaper(outcome)) {
      platform::dispatchMain([self] { self->showFailure(); });
      return;
    }
    auto paper = Paper::initWithDictionary(outcome.json, currentUserID(), currentUserGradeID(), "", "", "");
    paper->examType = "21";
    platform::log::info("生成试卷成功");
    // A paper already stored for this user is not added again, which leaves its row and the
    // progress in it alone.
    if (!Paper::IsPaperSQLFormUserID(paper->userID, paper->paperID))
      Paper::AddPaperToSQLFormUserID(paper->userID, *paper);
    self->paperModel = paper;
    platform::dispatchMain([self, paper] {
      if (self->bookView) {
        self->bookView->setResponselength(0);
        if (self->bookView->processPaper) self->bookView->processPaper->setProgress(0);
      }
      // Held in a member so that the model outlives this block while the fetch runs; it is
      // released on a reported failure or just before the screen opens.
      self->questionModel = std::make_shared<Question>();
      std::weak_ptr<SelectMissonAction> weak = self;
      self->questionModel->GetCreatePaperQuestionsFromAPIwithPaper(
          paper, ServiceRequest::currentAccessToken(),
          [self, paper](const Question::QuestionList* received) {
            // The received list is used only for this log line, with null logged as 0. The
            // questions themselves are read back from the store afterwards.
            platform::log::info("获取试题 {}", received ? received->size() : 0);
            // Whatever thread reports, the loading and storing run in the background.
            platform::dispatchGlobal(QueuePriority::Default,
                                     [self, paper] { self->storeRecommendedQuestions(paper); });
          },
          [self](const std::string&) {
            platform::dispatchMain([self] {
              self->questionModel.reset();
              self->showFailure();
            });
          },
          [weak](const std::shared_ptr<platform::HttpRequest>& request, const std::string& data) {
            // Progress holds this object weakly, unlike the two outcomes: a report that arrives
            // after the object is gone is dropped.
            platform::dispatchMain([weak, request, data] {
              auto me = weak.lock();
              if (me && me->bookView && request) me->bookView->setProcessRequest(*request, data);
            });
          });
    });
  });
}

// Runs on a background queue after the fetch. It gives each question and each part a new answer
// record, completes the paper's row and then schedules the opening.
void SelectMissonAction::storeRecommendedQuestions(const std::shared_ptr<Paper>& paper) {
  paper->questionArray = Question::GetQuestionArrayFromSQLFromPaperID(paper->paperID, paper->questionIDs);
  long long all = 0;
  for (const auto& question : paper->questionArray) {
    auto attach = [&](Question& item) {
      auto record =
          QuestionUserAttributes::initWithCreatePaper(paper->paperID, item.questionID, item.parentID);
      item.userAttributes = record;
      QuestionUserAttributes::AddQuestionUserAttributes(*record);
    };
    attach(*question);
    for (const auto& part : question->smallQuestionArray) attach(*part);
    // A question with parts counts as its parts, not as one more: three plain questions and one
    // with four parts make 7.
    all += question->smallQuestionArray.empty() ? 1
                                                : static_cast<long long>(question->smallQuestionArray.size());
  }
  auto self = shared_from_this();
  if (paper->questionArray.empty()) {
    platform::dispatchMain([self] { self->showFailure(); });
    return;
  }
  paper->allQuestionCount = std::to_string(all);
  paper->hasQuestion = "1";
  paper->hasAllQues = "1";
  // Only these three: the progress of a paper stored earlier stays.
  Paper::UpdatePaperToSQLFormDictionary(
      {{"hasQuestion", "1"}, {"hasAllQues", "1"}, {"allQuestionCount", paper->allQuestionCount}},
      paper->paperID, paper->userID);
  // The delegate is set before the download starts, so it is in place for whatever the download
  // reports. The opening below waits for a fixed delay, not for such a report.
  paper->delegate = std::static_pointer_cast<downloadPictureDelegate>(self);
  paper->downLoadWebViewPicture();
  platform::dispatchMainAfter(platform::durationFromSeconds(kOpenDelaySeconds), [self, paper] {
    self->questionModel.reset();
    self->openAnsweringScreen(paper, 0, static_cast<int>(LastPageType::Unfinished));
    self->hideBook();
  });
}

// The notice is taken by value, so marking it read changes this copy and not the caller's record.
// Types without a case do nothing.
void SelectMissonAction::toMessageNoticeNextViewControllerWithMessageNotice(MessageNotice notice) {
  auto markRead = [&notice] {
    notice.IsRead = "1";
    // The job copies the notice after IsRead is set; a reference would dangle once this function
    // returns.
    platform::dispatchGlobal(QueuePriority::Default,
                             [notice] { MessageNotice::UpdateMessageNotice(notice); });
  };
  switch (text::intValue(notice.TypeID)) {
    case 1:
      markRead();
      platform::ProgressHUD::showError(kUpgradeText, 1.0);
      return;
    case 2:
      if (screens.webPage) push(screens.webPage(notice.linkAddress(ServiceRequest::currentAccessToken())));
      return;
    case 3:
      markRead();
      // Without a page maker nothing opens, though the notice has already been marked read.
      if (screens.htmlPage) push(screens.htmlPage(notice.Body));
      return;
    case 9999: {
      markRead();
      auto page = std::make_shared<NoticeViewController>();
      page->setTitle(notice.Title);
      page->setDetail("    " + notice.Note);
      push(page);
      return;
    }
    default:
      return;
  }
}

void SelectMissonAction::openAnsweringScreen(const std::shared_ptr<Paper>& paper, long long index,
                                             int lastPageType) {
  // The fields are filled before the push, so the screen has its paper and position by the time it
  // is shown. working_ is cleared even if push finds no navigation controller.
  auto screen = std::make_shared<PaperViewController>();
  screen->indexOfCurrentBigQuestion = index;
  screen->lastPageType = lastPageType;
  screen->currentPaper = paper;
  push(screen);
  working_ = false;
}

void SelectMissonAction::push(const std::shared_ptr<platform::ViewController>& screen) {
  auto owner = viewController.lock();
  // Checked before the tab bar is hidden; otherwise a push that cannot happen would leave the
  // current screen without its bar.
  if (!screen || !owner || !owner->navigationController()) return;
  hideTabBar();
  owner->navigationController()->pushViewController(screen, true);
}

void SelectMissonAction::hideBook() {
  if (bookView) bookView->setAlpha(0);
}

// Touches views, so callers on background queues reach it through dispatchMain.
void SelectMissonAction::showFailure() {
  hideBook();
  working_ = false;
  auto alert = std::make_shared<SIAlertView>("温馨提示", kFailureText, 300);
  auto header = std::make_shared<platform::ImageView>(platform::Rect{0, 0, 300, 44});
  header->setImage(platform::Picture::named("pingceheader.png"));
  alert->setupImage(header);
  // The handler gets the book view itself rather than this object, which keeps the alert in
  // shownAlert; capturing this object strongly would close a cycle.
  auto book = bookView;
  alert->addButtonWithTitle("确认", 0, [book](SIAlertView&) {
    if (book) book->setAlpha(0);
  });
  shownAlert = alert;
  alert->show();
}

}  // namespace zorbe
