// The answering screen's marking: the page's replies, choice marking, self-marking of written
// answers, giving up and skipping, the progress bookkeeping of the paper and the hand-over of every
// stored answer to the upload ("SubmitQuestionAnswer").
#include <algorithm>
#include <any>
#include <functional>
#include <vector>

#include "answering/ImageBrowser.h"
#include "answering/PaperViewController.h"
#include "answering/PartAnswerHtml.h"
#include "app/CustomURLCache.h"
#include "app/DataBase.h"
#include "app/NavHeaderView.h"
#include "app/SIAlertView.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/AnswerSubmission.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionExpand.h"
#include "content/QuestionItem.h"
#include "content/QuestionUserAttributes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Log.h"
#include "platform/text/Regex.h"
#include "platform/text/Text.h"
#include "platform/time/Time.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "reports/ReportResultViewController.h"

namespace zorbe {

using nlohmann::ordered_json;
namespace text = platform::text;

namespace {

// Settles the outcome of an answered, given-up or skipped item: it is written to the item's
// userAttributes, stored with the paper's counts in one transaction, shown in the page and posted
// for upload. submit asks the page for its answers; the reply reaches receiveUserAnswers, which
// marks a choice at once but only reveals a written answer, whose mark comes later through
// nextOrDone and selfMark. storeFailed_ carries a failed write from the storing helpers to
// storeTogether, which then rolls back. The progress methods read userResult, so it has to be set
// before they run.
constexpr const char* kGaveUp = "不会";
constexpr const char* kFinished = "完成";
constexpr const char* kNotAnswered = "未作答";

int kindOf(const Question& question) { return text::intValue(question.templateID); }

// Empty, "-1" and "(null)" count as unmarked. "0" is a mark like "1", so an answer judged wrong or
// given up does not bring up the self-marking question again.
bool isMarked(const QuestionUserAttributes& record) {
  const auto& mark = record.isRight;
  return !(mark.empty() || mark == "-1" || mark == "(null)");
}

// The paper's unfinished count lowered by one, never below zero.
void lowerUnfinished(Paper& paper) {
  // The count is kept as text, so it is parsed, lowered and written back: "3" becomes "2" and "0"
  // stays "0".
  paper.unFinishCount = std::to_string(std::max(0, text::intValue(paper.unFinishCount) - 1));
}

}  // namespace

// Does nothing, and reports no failure, when the mode stores no answers or the question has no
// record. A failed write raises storeFailed_ and a later success does not clear it, so one failure
// among several writes is still known when storeTogether decides on the commit.
void PaperViewController::storeRecord(const Question& question) const {
  if (storesAnswers() && question.userAttributes &&
      !QuestionUserAttributes::UpdateQuestionUserAttributesToSQLFormUserAttributes(
          *question.userAttributes)) {
    storeFailed_ = true;
  }
}

// Leaving early for ReportWrong does not raise storeFailed_, so a transaction that also holds
// answer records can still commit.
void PaperViewController::storePaper() const {
  // The wrong questions of a finished paper carry its id but not its counts, name and questions:
  // their answer records are stored, the paper row is not.
  if (lastPageType == static_cast<int>(LastPageType::ReportWrong)) return;
  if (storesAnswers() && !Paper::UpdatePaperToSQLFormPaper(*currentPaper)) storeFailed_ = true;
}

// Expects userResult and isRight to be set already. The record and the paper's changed counts
// share one transaction, because an answer stored beside an old unfinished count would leave the
// two at odds.
void PaperViewController::storeAnswerWithPaper(const Question& question) {
  if (!storesAnswers() || !question.userAttributes) {
    // Nothing of the answer is to be stored, but the counts held in memory still have to move on.
    updateQuestionAndPaperToSql();
    return;
  }
  storeTogether({question.userAttributes}, [&] {
    storeRecord(question);
    updateQuestionAndPaperToSql();
  });
}

// Runs writes in one transaction and tells whether all of them reached the database. It learns of
// a failure only through storeFailed_, so a callback has to use the storing helpers or raise the
// flag itself. The rollback covers the database alone: records and counts changed in memory keep
// their new values. The answers list serves the log and does not decide what is written.
bool PaperViewController::storeTogether(const std::vector<std::shared_ptr<QuestionUserAttributes>>& answers,
                                        const std::function<void()>& writes) {
  DataBase::Transaction transaction(DataBase::openDB());
  // A write made outside a transaction, such as the one for a written answer in
  // receiveUserAnswers, may have left the flag raised; it must not count against this one.
  storeFailed_ = false;
  writes();
  // A failed write leaves none of them: the transaction is rolled back.
  const bool stored = !storeFailed_ && transaction.commit();
  storeFailed_ = false;
  // Only the answers of a code that stores and uploads them are reported.
  if (!storesAnswers()) return stored;
  for (const auto& record : answers) {
    if (!record) continue;
    if (stored) {
      platform::log::info("试卷{}试题{}的作答已保存", record->paperID, record->questionID);
    } else {
      platform::log::error("试卷{}试题{}的作答未能保存", record->paperID, record->questionID);
    }
  }
  return stored;
}

// Takes the question and the last-item flag from the screen's current position, not from a
// parameter. A caller therefore has to post before moving on, or move the position to the item
// first as skipCurrentQuestion does.
ordered_json PaperViewController::uploadQuestionAnswer(const std::string& answer,
                                                       const std::string& isRight) const {
  return AnswerSubmission::answerBody(*answeredQuestion(), *currentPaper, answer, isRight, isLastItem());
}

// The question passed in has to be the one answeredQuestion() returns, since the body is built
// from the latter. Modes that store no answers upload none either.
void PaperViewController::postSubmitQuestionAnswer(const std::shared_ptr<Question>& question,
                                                   const std::string& answer, const std::string& isRight) {
  if (!storesAnswers()) return;
  AnswerSubmission{question, uploadQuestionAnswer(answer, isRight), currentPaper}.post();
}

// Uploads a given-up item: the answer goes out empty instead of as the stored kGaveUp text, and a
// missing record counts as wrong ("0").
void PaperViewController::submitQuesiton(const std::shared_ptr<Question>& question) {
  postSubmitQuestionAnswer(question, "", question->userAttributes ? question->userAttributes->isRight : "0");
}

// Passing true lets the last part of a compound question finish its parent as well.
void PaperViewController::updateQuestionAndPaperToSql() { progress(true); }

// Moves the paper's counts after one item. A compound question counts once, not per part: with
// four parts, indexes 0 to 2 leave the count alone, and index 3 (3 + 1 == 4) finishes the parent
// and lowers it. The kFinished test keeps a second pass over the last part from lowering it twice.
// With finishCompound false the parent and the count are left to the caller.
void PaperViewController::progress(bool finishCompound) {
  auto& paper = *currentPaper;
  if (isCompound()) {
    const auto count = static_cast<long long>(currentBigQuestion->smallQuestionArray.size());
    auto& parent = currentBigQuestion->userAttributes;
    if (finishCompound && count == indexOfCurrentSmallQuestion + 1 && parent &&
        parent->userResult != kFinished) {
      parent->userResult = kFinished;
      storeRecord(*currentBigQuestion);
      lowerUnfinished(paper);
      storePaper();
    }
  } else {
    lowerUnfinished(paper);
    storePaper();
  }
  completeIfAllAnswered();
}

// Looks at the top-level questions only, so a compound one holds the paper open until its parent
// record has a result, even if its parts are all answered. A question without a record holds it
// open too, and then nothing is changed or stored.
void PaperViewController::completeIfAllAnswered() {
  auto& paper = *currentPaper;
  for (const auto& question : paper.questionArray) {
    if (!question->userAttributes || question->userAttributes->userResult.empty()) return;
  }
  // The running count enters the paper only here, so callers have to raise currentPaperRightCount
  // before they store the answer that may complete the paper.
  paper.rightCount = std::to_string(currentPaperRightCount);
  paper.isComplete = "1";
  paper.unFinishCount = "0";
  paper.submitTime = platform::time::format(platform::time::now(), "yyyy-MM-dd HH:mm:ss");
  storePaper();
}

// Gives up what is still open in the current question and leaves existing answers as they are. A
// compound question is treated as a whole: its open parts are changed in memory, then stored in
// one transaction, then uploaded one by one. A question that already has its result returns early,
// so the unfinished count is not lowered for it again.
void PaperViewController::skipCurrentQuestion() {
  if (isCompound()) {
    auto& parent = currentBigQuestion->userAttributes;
    if (parent && parent->userResult == kFinished) return;
    const auto shown = indexOfCurrentSmallQuestion;
    // The list is copied but its pointers lead to the same questions, so results set through it
    // reach the paper.
    const auto parts = currentBigQuestion->smallQuestionArray;
    std::vector<std::size_t> givenUp;
    std::vector<std::shared_ptr<QuestionUserAttributes>> records;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      auto& record = parts[i]->userAttributes;
      if (!record || !record->userResult.empty()) continue;
      record->userResult = kGaveUp;
      record->isRight = "0";
      givenUp.push_back(i);
      records.push_back(record);
    }
    // The given-up parts, the compound question finished and the paper's counts: all or none.
    storeTogether(records, [&] {
      for (const auto i : givenUp) {
        storeRecord(*parts[i]);
        // With true, a shown last part would finish the parent and lower the count here, and the
        // lines below would lower it a second time.
        progress(false);
      }
      if (parent) {
        parent->userResult = kFinished;
        storeRecord(*currentBigQuestion);
      }
      lowerUnfinished(*currentPaper);
      storePaper();
      // The skipped question may have been the last one open.
      completeIfAllAnswered();
    });
    // Each part goes to the upload as the shown item, as when it is given up on its own.
    for (const auto i : givenUp) {
      indexOfCurrentSmallQuestion = static_cast<long long>(i);
      currentSmallQuestion = parts[i];
      submitQuesiton(parts[i]);
    }
    // The uploads moved the index and the part together while the screen kept showing the earlier
    // part, so both have to go back to it.
    indexOfCurrentSmallQuestion = shown;
    currentSmallQuestion = parts.at(static_cast<std::size_t>(shown));
    return;
  }
  auto& record = currentBigQuestion->userAttributes;
  if (!record || !record->userResult.empty()) return;
  record->userResult = kGaveUp;
  record->isRight = "0";
  if (storesAnswers()) {
    storeAnswerWithPaper(*currentBigQuestion);
    submitQuesiton(currentBigQuestion);
  }
}

// --- the buttons ---

void PaperViewController::submit() { paperWebView->postMessage("getUserAnswers"); }

// Reveals the answer without an attempt, which counts as given up and wrong. The record has to be
// filled in first: storing reads it, and showContent picks its messages for given-up written items
// by the kGaveUp text.
void PaperViewController::lookContent() {
  auto item = answeredQuestion();
  if (!item || !item->userAttributes) return;
  item->userAttributes->userResult = kGaveUp;
  item->userAttributes->isRight = "0";
  storeAnswerWithPaper(*item);
  showContent(*item);
  submitQuesiton(item);
  userSelectIndexArray.clear();
}

// Leaves the shown item for the next one, for the screen before or for the report. A written item
// without a mark stops at the self-marking alert, whose buttons carry on from there through
// zhuguantiClickLuoji. On the last item doneCloses is tested first, so such a screen closes
// without asking for a mark.
void PaperViewController::nextOrDone() {
  hiddenBottomViewTwo(*navView->rightButon);
  auto item = answeredQuestion();
  const bool needsSelfMarking =
      item && item->isWrittenKind() && item->userAttributes && !isMarked(*item->userAttributes);
  if (!isLastItem()) {
    if (needsSelfMarking) {
      showSelfMarking();
      return;
    }
    moveOn();
    return;
  }
  if (lastPageTypeTraits(lastPageType).doneCloses) {
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
    return;
  }
  if (needsSelfMarking) {
    showSelfMarking();
    return;
  }
  finish();
}

// Goes to the next part, or from the last part to the next question: with three parts, index 1 is
// below 2 and moves to index 2, from where nextBigQuestion follows. That call has no range check
// here, so callers come in only when isLastItem() is false. The sizes are made signed before 1 is
// taken off, so an empty list gives -1 and does not wrap round.
void PaperViewController::moveOn() {
  if (isCompound()) {
    if (indexOfCurrentSmallQuestion <
        static_cast<long long>(currentBigQuestion->smallQuestionArray.size()) - 1) {
      nextSmallQuestion();
    } else {
      nextBigQuestion();
    }
  } else if (indexOfCurrentBigQuestion < static_cast<long long>(currentPaper->questionArray.size()) - 1) {
    nextBigQuestion();
  }
}

// The report receives currentPaper as it stands, so marks and counts have to be settled before
// this call. Without a navigation controller no report appears.
void PaperViewController::finish() {
  auto result = std::make_shared<ReportResultViewController>();
  result->currentPaper = currentPaper;
  result->lastPageType = lastPageType;
  auto config = Single::sharedSingle().systemConfig();
  config->setFinishPaperCount(static_cast<float>(config->getFinishPaperCount()));
  if (auto* navigation = navigationController()) navigation->pushViewController(result, true);
}

// Returns as soon as the alert is up; marking and moving on happen in the button callbacks. These
// hold the screen weakly because the screen keeps the alert in shownAlert, and a strong pointer
// would make the two keep each other alive.
void PaperViewController::showSelfMarking() {
  auto alert =
      std::make_shared<SIAlertView>("", "        根据对比题目给出的答案\n    请选择您的作答结果正确与否");
  // The message is laid out with leading spaces and a line break, so it gets a left-aligned label
  // of its own.
  auto label = std::make_shared<platform::Label>();
  label->text = alert->message();
  label->textAlignment = platform::TextAlignment::Left;
  alert->setMsglabel(label);
  std::weak_ptr<PaperViewController> weak = self();
  alert->addButtonWithTitle("答对了", 0, [weak](SIAlertView&) {
    if (auto me = weak.lock()) me->selfMark(true);
  });
  alert->addButtonWithTitle("答错了", 0, [weak](SIAlertView&) {
    if (auto me = weak.lock()) me->selfMark(false);
  });
  shownAlert = alert;
  alert->show();
}

// Raises the right count before storing, because the same pass may complete the paper and copy the
// count into it. The check for an item and its record also covers zhuguantiClickLuoji, which uses
// both without testing them.
void PaperViewController::selfMark(bool right) {
  auto item = answeredQuestion();
  if (!item || !item->userAttributes) return;
  item->userAttributes->isRight = right ? "1" : "0";
  if (right) ++currentPaperRightCount;
  zhuguantiClickLuoji();
}

void PaperViewController::zhuguantiClickLuoji() {
  auto item = answeredQuestion();
  // The self-marking outcome (written in every mode) with the paper's counts: both or neither.
  storeTogether({item->userAttributes}, [&] {
    // storeRecord would skip this write in a mode that stores no answers, so the storage is called
    // directly and a failure has to be flagged by hand.
    if (!QuestionUserAttributes::UpdateQuestionUserAttributesToSQLFormUserAttributes(*item->userAttributes))
      storeFailed_ = true;
    updateQuestionAndPaperToSql();
  });
  // Has to come before moveOn, since the upload body is built from the item shown at this moment.
  postSubmitQuestionAnswer(item, item->userAttributes->userResult, item->userAttributes->isRight);
  if (!isLastItem()) {
    moveOn();
    return;
  }
  // The paper's last item ends as done does.
  if (lastPageTypeTraits(lastPageType).doneCloses) {
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
    return;
  }
  finish();
}

// --- revealing ---

void PaperViewController::showContent(const Question& question) {
  updateButtonUI();
  auto& page = *paperWebView;
  const int kind = kindOf(question);
  // An empty record for questions that have none, so the fields below can be read without a test
  // at each use.
  static const QuestionUserAttributes none;
  const auto& record = question.userAttributes ? *question.userAttributes : none;
  const auto itemCount = question.questionItemArray.size();
  if (!question.isWrittenKind()) {
    // Sends the current selection, so callers clear userSelectIndexArray only after this method
    // has returned.
    page.postMessage("initExamDone",
                     {{"selectAnswers", userSelectIndexArray}, {"rightAnswers", answerIndexArray}});
  } else if (kind == 5 && record.userResult == kGaveUp) {
    // Kind 5 has a single answer field, hence the fixed index 1. Parts that were really answered
    // are not sent here, as GetTextAndImageUrls puts them into the page when they are edited.
    page.postMessage("initExamDoneAnswerQuestion", {{"userResult", kNotAnswered},
                                                    {"selectIndex", "1"},
                                                    {"isRight", record.isRight},
                                                    {"itemCount", itemCount},
                                                    {"testType", kind}});
    page.postMessage("clearClick");
  } else if (kind == 4 && record.userResult == kGaveUp) {
    // Kind 4 has one answer field per item, numbered from 1: three items are sent as "1", "2" and
    // "3".
    for (std::size_t i = 1; i <= itemCount; ++i) {
      page.postMessage("initExamDoneAnswerQuestion", {{"selectIndex", std::to_string(i)},
                                                      {"testType", kind},
                                                      {"isRight", record.isRight},
                                                      {"itemCount", itemCount},
                                                      {"userResult", kNotAnswered}});
      page.postMessage("clearClick");
    }
  }
  page.postMessage("toOptions");
  std::string answer;
  if (kind == 5) {
    answer = "正确答案：<p>" + question.answer + "</p>";
  } else if (kind == 4) {
    answer = answerPiece(question);
  } else {
    answer = "正确答案：<b class=\"green\">" + question.answer + "</b>  你的答案：" + record.userResult;
  }
  page.postMessage("showAnswer", {{"divAnswer", answer}, {"isRight", record.isRight}});
  // A record without notes sends empty strings for both note areas.
  const auto note = record.questionExpand;
  page.postMessage("showContent", {{"divContent", question.comment},
                                   {"divMovie", videoListPiece(question, false)},
                                   {"divBeizhu", note ? note->beizhuContent : std::string()},
                                   {"divPizhu", note ? note->pizhuContent : std::string()}});
  page.postMessage("addClick", {{"testType", kind}});
}

void PaperViewController::showBeizhuWithBeizhuString(const std::string& html) {
  paperWebView->postMessage("showBeizhu", {{"divBeizhu", html}});
}

// Takes an edited part back from the editor, shows it in the page and rebuilds the whole
// userResult from partAnswers_, so the other parts are kept. This changes memory only; the record
// is stored when the answer is submitted or marked.
void PaperViewController::GetTextAndImageUrls(const std::string& partHtml, const std::vector<std::string>&,
                                              const std::string& index) {
  auto item = answeredQuestion();
  if (!item || !item->userAttributes) return;
  paperWebView->postMessage("initExamDoneAnswerQuestion", {{"selectIndex", index},
                                                           {"userResult", partHtml},
                                                           {"itemCount", item->questionItemArray.size()},
                                                           {"testType", item->templateID}});
  // Keeps one entry per index. A part edited again moves to the end: after parts 1 and 2, a new
  // text for part 1 gives the order 2, 1.
  std::erase_if(partAnswers_,
                [&](const QuestionUserAttributes::PartAnswer& part) { return part.index == index; });
  partAnswers_.push_back({index, partHtml});
  item->userAttributes->userResult = QuestionUserAttributes::QuestionUserResultFormatToString(partAnswers_);
}

// --- the page's replies ---

void PaperViewController::webViewDidReceiveMessage(platform::WebView&, const std::string& name,
                                                   const ordered_json& value) {
  // A name that matches none of the branches is ignored.
  if (name == "clickOptions") {
    submitButton->setImage(platform::Picture::named("dh_tijiao_jt.png"), platform::ControlStateNormal);
  } else if (name == "getUserAnswers") {
    receiveUserAnswers(value);
  } else if (name == "beginAnswer") {
    // Opening a part takes two messages: this one names the part's index, the request below asks
    // for its html, and the getHtml reply then opens the editor. The shape is checked first
    // because the first entry is read without a further test.
    if (value.is_object() && value.contains("beginAnswer") && value["beginAnswer"].is_array() &&
        !value["beginAnswer"].empty()) {
      paperWebView->postMessage("getHtml", {{"index", value["beginAnswer"][0]}});
    }
  } else if (name == "getHtml") {
    receivePartHtml(value);
  } else if (name == "doDing" || name == "doCai") {
    submitQuestionDingCai(name == "doDing", answeredQuestion(), isCompound() ? currentBigQuestion : nullptr);
  } else if (name == "jiuCuo") {
    auto form = std::make_shared<CorrectViewController>();
    form->delegate = std::static_pointer_cast<PaperViewController>(shared_from_this());
    presentViewController(form, true);
  } else if (name == "tankuang") {
    platform::ProgressHUD::showText("您已操作成功,请勿重复提交", 1);
  } else if (name == "clickImage") {
    if (!value.is_string()) return;
    const std::string url = value.get<std::string>();
    if (!text::hasPrefix(url, "file:")) showImageBrowser(url);
  }
}

// The browser is built on first use and kept, so later calls only change its address. The address
// is set before loadImage, which takes no argument of its own.
void PaperViewController::showImageBrowser(const std::string& url) {
  if (!imageBrowser_) {
    const auto screen = platform::Screen::mainScreen().bounds();
    imageBrowser_ = ImageBrowser::initWithFrame({0, 0, screen.size.width, screen.size.height + 20});
    imageBrowser_->setUp();
  }
  imageBrowser_->bigImageURL = url;
  imageBrowser_->loadImage();
  platform::Application::shared().statusBarHidden = true;
  for (const auto& window : platform::Application::shared().windows()) {
    if (window->tag != 0) continue;
    window->addSubview(imageBrowser_);
    window->makeKeyAndVisible();
  }
}

// Opens the editor for one part, filled with what the page now shows there. For a part still
// showing its button picture, contents stays unset, which differs from contents with no text and
// no photos.
void PaperViewController::receivePartHtml(const ordered_json& value) {
  if (!value.is_object()) return;
  const std::string html = text::valueText(value, "html");
  const std::string index = text::valueText(value, "index");
  std::optional<MultiAnswerViewController::Contents> contents;
  // Compared as exact text, so a change of the picture's name, size or spacing on the page has to
  // be made here too; otherwise the button would be read as an answer.
  if (html != "<img src=\"exam_btn_ksdt.png\" width=\"105\" height=\"35\">") {
    contents.emplace();
    const auto part = PartAnswerHtml::read(html);
    if (!part.text.empty()) contents->text = part.text;
    // A photo the picture cache lacks keeps its place and address (an empty slot).
    for (const auto& photo : part.photos) {
      auto picture = platform::Image::readFile(CustomURLCache::folderFor(photo.url) / "data");
      // The three arrays grow in step, so one position means the same photo in each. Skipping an
      // unreadable picture would shift the later ones against their addresses and sizes.
      contents->imageArray.push_back(picture.value_or(platform::Image()));
      contents->imageUrlArray.push_back(photo.url);
      contents->imageSizeArray.push_back(photo.size);
    }
  }
  auto editor = std::make_shared<MultiAnswerViewController>();
  editor->delegate = std::static_pointer_cast<PaperViewController>(shared_from_this());
  editor->index = index;
  editor->contectDic = std::move(contents);
  presentViewController(editor, true);
}

// An empty selection brings up an alert and changes no record. A written answer is stored and
// revealed but neither counted nor uploaded, since its mark is still open. A choice is marked,
// stored with the counts, revealed and uploaded in one go.
void PaperViewController::receiveUserAnswers(const ordered_json& value) {
  auto item = answeredQuestion();
  if (!item || !item->userAttributes) return;
  userSelectIndexArray.clear();
  if (value.is_object() && value.contains("userAnswers") && value["userAnswers"].is_array()) {
    for (const auto& entry : value["userAnswers"]) userSelectIndexArray.push_back(text::valueText(entry));
  }
  auto& record = *item->userAttributes;
  if (userSelectIndexArray.empty()) {
    const bool written = item->isWrittenKind() && record.userResult.empty();
    auto alert = std::make_shared<platform::AlertView>(written ? "请输入答案" : "请选择选项", "",
                                                       written && isCompound() ? "确定" : "OK");
    alert->show();
    return;
  }
  if (item->isWrittenKind()) {
    // The counts are left alone here; selfMark moves them and uploads once the mark is known.
    storeRecord(*item);
    updateButtonUI();
    paperWebView->postMessage("clearClick");
    showContent(*item);
    userSelectIndexArray.clear();
    return;
  }
  // Marked in option order, whatever order the page sent them in.
  std::stable_sort(
      userSelectIndexArray.begin(), userSelectIndexArray.end(),
      [](const std::string& a, const std::string& b) { return text::intValue(a) < text::intValue(b); });
  std::string answer;
  const bool trueOrFalse = item->templateID == "3";
  for (const auto& entry : userSelectIndexArray) {
    if (entry.empty()) continue;
    if (trueOrFalse) {
      // For true-or-false questions option 1 stands for Y and option 2 for N; other entries add
      // nothing.
      if (entry == "1") answer += "Y,";
      if (entry == "2") answer += "N,";
    } else {
      // Option numbers become letters: 1 + 64 is 65, the code of A. The entries 1 and 3 build
      // "A,C,".
      answer += text::toUtf8(std::u16string(1, static_cast<char16_t>(text::intValue(entry) + 64))) + ",";
    }
  }
  // Drops the last comma, so "A,C," becomes "A,C". The test is needed because pop_back on an empty
  // string is undefined.
  if (!answer.empty()) answer.pop_back();
  record.userResult = answer;
  // An exact text comparison: the stored answer has to use the same letters, order and commas,
  // which is why the selection was sorted first.
  record.isRight = answer == item->answer ? "1" : "0";
  // Raised before the store below, which may complete the paper and copy this count into it.
  if (userSelectIndexArray == answerIndexArray) ++currentPaperRightCount;
  storeAnswerWithPaper(*item);
  updateButtonUI();
  showContent(*item);
  postSubmitQuestionAnswer(item, answer, record.isRight);
  // Cleared only now, because showContent has sent the selection to the page.
  userSelectIndexArray.clear();
}

}  // namespace zorbe
