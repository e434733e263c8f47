// The answering screen's question pages: making and filling a page, the value conventions of the
// messages (tests/pages/README.md is the contract), and what a link in a page does.
#include <cmath>

#include "answering/PaperViewController.h"
#include "answering/QuestionPageModel.h"
#include "app/AppSettings.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionExpand.h"
#include "content/QuestionItem.h"
#include "content/QuestionResources.h"
#include "content/QuestionUserAttributes.h"
#include "platform/net/Url.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"

namespace zorbe {

using nlohmann::ordered_json;
using platform::Rect;
namespace text = platform::text;

namespace {

// The four picture names used in these pieces are also listed in isPagePicture of
// PartAnswerHtml.cpp, which keeps them out of the photos read from an answer; a renamed picture
// has to change in both places.
constexpr const char* kStartButton = "<img src=\"exam_btn_ksdt.png\" WIDTH=\"105\" HEIGHT=\"35\"/ >";
constexpr const char* kNotAnswered = "未作答";
// Compared with the whole userResult. A match gives no selected options and makes a kind 5
// question show kNotAnswered instead of this text.
constexpr const char* kGaveUp = "不会";

int kindOf(const Question& question) { return text::intValue(question.templateID); }

// Lets callers read fields without a null test: a question with no record yields one shared empty
// record. It is static so that the returned reference stays valid, and it must stay read-only.
const QuestionUserAttributes& recordOf(const Question& question) {
  static const QuestionUserAttributes empty;
  return question.userAttributes ? *question.userAttributes : empty;
}

// The pointer to member picks which note is read, so one function serves both beizhuContent and
// pizhuContent. A missing record and a missing questionExpand both give an empty string.
std::string noteText(const Question& question, std::string QuestionExpand::*field) {
  const auto& record = recordOf(question);
  return record.questionExpand ? (*record.questionExpand).*field : std::string();
}

std::string fileAddress(const std::string& name, const std::string& extension) {
  return "file://" + platform::Sandbox::pathForResource(name, extension).string();
}

}  // namespace

// --- pieces ---

std::vector<std::string> PaperViewController::optionNumbers(const std::string& answer, bool trueOrFalse) {
  // Turns an answer into option numbers counted from 1, the same numbers optionsPiece puts in its
  // element ids. "A,C" gives "1" and "3"; a true-or-false "N" gives "2", and there a part other
  // than Y or N is dropped.
  std::vector<std::string> numbers;
  for (const auto& part : text::split(answer, ",")) {
    if (part.empty()) continue;
    if (trueOrFalse) {
      if (part == "Y") numbers.push_back("1");
      if (part == "N") numbers.push_back("2");
      continue;
    }
    const auto units = text::toUtf16(part);
    // Just the first UTF-16 unit counts. 'A' is 65, so subtracting 64 makes it 1 and 'D' 4; the
    // letters are expected in upper case.
    numbers.push_back(std::to_string(static_cast<int>(units.front()) - 64));
  }
  return numbers;
}

// Ids run from dl_1, dt_1 and dd_1 in the order of questionItemArray, so reordering the items
// changes which option an answer number points to.
std::string PaperViewController::optionsPiece(const Question& question) {
  const bool multiPart = kindOf(question) == 4;
  const bool answered = !recordOf(question).userResult.empty();
  std::string out;
  int n = 0;
  for (const auto& item : question.questionItemArray) {
    const auto number = std::to_string(++n);
    // For kind 4 itemContent is the right answer, as answerPiece prints it, so it must not appear
    // here. The part shows the start button until a result is stored, then kNotAnswered; the
    // stored parts themselves travel in the userResult of initMessage.
    const std::string content = multiPart ? (answered ? kNotAnswered : kStartButton) : item->itemContent;
    out += "<dl id=\"dl_" + number + "\"><dt id=\"dt_" + number + "\" class=\"d\">" + item->itemValue +
           "</dt><dd id=\"dd_" + number + "\">" + content + "</dd></dl>";
  }
  return out;
}

std::string PaperViewController::videoListPiece(const Question& question, bool blankBeforeSlash) {
  // Without resources the page gets an empty string, not an empty list element.
  if (question.questionResourcesArray.empty()) return "";
  const std::string close = blankBeforeSlash ? " />" : "/>";
  std::string out = "<ul>";
  for (const auto& resource : question.questionResourcesArray) {
    out += "<li><img src=\"wkc_li.png\" WIDTH=\"15\" HEIGHT=\"15\"" + close + "<a style href=\"" +
           resource->resourcesVideoURL + "\">" + resource->resourcesTitle + "</a></li>";
  }
  return out + "</ul>";
}

// Kind 4 lists the right answer of each part, kind 5 shows one answer as a paragraph, and the
// remaining kinds put the right answer beside the user's stored result, which is blank when there
// is no record.
std::string PaperViewController::answerPiece(const Question& question) {
  switch (kindOf(question)) {
    case 4: {
      std::string out = "正确答案：";
      for (const auto& item : question.questionItemArray) {
        out += "<p>" + item->itemValue + ":" + item->itemContent + "</p>";
      }
      return out;
    }
    case 5:
      return "正确答案：<p>" + question.answer + "</p>";
    default:
      return "正确答案：<b class=\"green\">" + question.answer + "</b> 你的答案：" +
             recordOf(question).userResult;
  }
}

std::string PaperViewController::dingPiece(const std::string& count) {
  return "<img src=\"icon_ding.png\" WIDTH=\"15\" HEIGHT=\"15\"/> " + count;
}

std::string PaperViewController::caiPiece(const std::string& count) {
  return "<img src=\"icon_cai.png\" WIDTH=\"15\" HEIGHT=\"15\"/> " + count;
}

// Refills the member userSelectIndexArray and returns a copy. Clearing comes first so that the
// early exits (no record, given up, written kind) return an empty list and not the selection of
// the question shown before.
std::vector<std::string> PaperViewController::getCurrentQuestionUserResultIndex(Question& question) {
  userSelectIndexArray.clear();
  if (!question.userAttributes) return userSelectIndexArray;
  auto& record = *question.userAttributes;
  if (record.userResult == kGaveUp || question.isWrittenKind()) return userSelectIndexArray;
  if (text::contains(record.userResult, "null")) {
    // This changes the record itself. A space is not empty, so tests for an empty userResult, such
    // as the one in handleSwipeFrom, still count the question as answered.
    record.userResult = " ";
    return userSelectIndexArray;
  }
  userSelectIndexArray = optionNumbers(record.userResult, question.templateID == "3");
  return userSelectIndexArray;
}

// Collects what the page needs to draw one question. It also sets the member answerIndexArray and,
// for an answered question, userSelectIndexArray, so calling it for a question other than the one
// on screen would leave both describing the wrong one.
ordered_json PaperViewController::initMessage(Question& question, const Question* bigQuestion) {
  const int kind = kindOf(question);
  const bool done = !recordOf(question).userResult.empty();
  answerIndexArray = optionNumbers(question.answer, question.templateID == "3");

  ordered_json init = ordered_json::object();
  init["isDone"] = done;
  // Must run before the pieces below are built: it can rewrite userResult, which answerPiece then
  // prints. The key is left out for an unanswered question.
  if (done) init["selectAnswers"] = getCurrentQuestionUserResultIndex(question);
  init["testType"] = kind;
  init["rightAnswers"] = answerIndexArray;
  init["options"] = optionsPiece(question);
  init["testTitle"] = question.questionBody;
  if (bigQuestion) {
    // Both indices count from 0, so big question 2 with sub-question 0 is shown as "3-1" after the
    // type.
    init["questionType"] = question.questionType + " " + std::to_string(indexOfCurrentBigQuestion + 1) + "-" +
                           std::to_string(indexOfCurrentSmallQuestion + 1) + " ";
  } else {
    init["questionType"] = question.questionType;
  }
  init["divContent"] = question.comment;
  init["divMovie"] = videoListPiece(question, true);
  init["divAnswer"] = answerPiece(question);
  const auto& userResult = recordOf(question).userResult;
  if (kind == 4) {
    ordered_json parts = ordered_json::array();
    for (const auto& part : QuestionUserAttributes::QuestionUserResultFormatToArray(userResult)) {
      parts.push_back({{"index", part.index}, {"value", part.value}});
    }
    // Sent as a string holding a JSON array of index and value pairs, not as an array, so the
    // receiver has to parse it once more.
    init["userResult"] = parts.dump();
    init["itemCount"] = question.questionItemArray.size();
  } else if (kind == 5) {
    if (userResult == kGaveUp) {
      init["userResult"] = kNotAnswered;
    } else {
      auto parts = QuestionUserAttributes::QuestionUserResultFormatToArray(userResult);
      // When the stored result yields no parts, the userResult key stays absent instead of being
      // sent empty.
      if (!parts.empty()) init["userResult"] = parts.front().value;
    }
    init["selectIndex"] = "1";
  }
  init["isRight"] = recordOf(question).isRight;
  init["divBeizhu"] = noteText(question, &QuestionExpand::beizhuContent);
  init["divPizhu"] = noteText(question, &QuestionExpand::pizhuContent);
  return init;
}

// --- making and filling pages ---

void PaperViewController::changeWebView() {
  // Makes a new page view for the question about to be shown and keeps the present one in
  // paperWebViewTwo, so that both exist during the page turn. animationDidStop drops the old one.
  // On the first call there is no old page, and the new one gets a taller frame: 519 against 465
  // on a screen 568 high.
  const Rect screen = platform::Screen::mainScreen().bounds();
  const double W = screen.width(), H = screen.height();
  paperWebViewTwo = paperWebView;
  const bool first = !paperWebViewTwo;
  paperWebView =
      std::make_shared<platform::WebView>(first ? Rect{0, 59, W, H - 49} : Rect{0, 59, W, H - 103});
  paperWebView->setBackgroundColor(platform::Color::clear());
  // At index 0 the new page lies beneath everything and the old page, if it was lowest, moves to
  // index 1. turn relies on these two positions.
  view()->insertSubview(paperWebView, 0);
  // The aliasing constructor shares ownership with self() while pointing at the interface part of
  // this object; a pointer made from this alone would start a second owner and delete the screen
  // twice.
  paperWebView->delegate = std::shared_ptr<platform::WebViewDelegate>(self(), this);
  paperWebView->setMessageHandler(std::shared_ptr<platform::WebViewMessageHandler>(self(), this));
  paperWebView->addGestureRecognizer(pageSwipeLeft);
  paperWebView->addGestureRecognizer(pageSwipeRight);
  if (auto* host = paperWebView->headlessPageHost(); host && modelsHeadlessPages)
    host->setScript(std::make_shared<QuestionPageModel>(QuestionPageModel::Page::Question));
}

void PaperViewController::layOutCompound(platform::WebView& page) {
  const Rect screen = platform::Screen::mainScreen().bounds();
  const double W = screen.width(), H = screen.height();
  // Later sub-questions take over the frame of the page they replace, so a divider the user has
  // dragged stays where it is. Just sub-question 0 lays the screen out afresh.
  if (indexOfCurrentSmallQuestion > 0) {
    if (paperWebViewTwo) page.setFrame(paperWebViewTwo->frame());
    return;
  }
  // On a screen 568 high A is 153: the body starts at 64 and is 306 high, the divider sits at 276
  // inside it, and the sub-question's page starts at 353 with a height of 223.
  const double A = std::floor((H - 64 - 44) / 3);
  BigQuestionBodyView->setFrame({0, 64, W, 2 * A});
  downButton->setFrame({0, 2 * A - 30, W, 30});
  bigQuestionBodyWebView->setFrame({0, 0, W, 2 * A - 30});
  page.setFrame({0, 64 + 2 * A - 17, W, A + 70});
}

// Shows the question named by the two current indices, which callers set first; at() throws for an
// index out of range. The new view must be made before anything else, because the layout and the
// messages go to paperWebView.
void PaperViewController::getCurrentQuestion() {
  changeWebView();
  currentBigQuestion = currentPaper->questionArray.at(static_cast<std::size_t>(indexOfCurrentBigQuestion));
  if (isCompound()) {
    BigQuestionBodyView->setHidden(false);
    currentSmallQuestion =
        currentBigQuestion->smallQuestionArray.at(static_cast<std::size_t>(indexOfCurrentSmallQuestion));
    layOutCompound(*paperWebView);
  } else {
    BigQuestionBodyView->setHidden(true);
    currentSmallQuestion = nullptr;
  }
  updateButtonUI();
  if (isCompound()) {
    loadWebView(*currentSmallQuestion, currentBigQuestion.get());
    const auto step = Single::sharedSingle().systemConfig()->fontSize();
    // The body page is sent the full size, 14 plus the step, so a step of 2 means 16; the question
    // page gets the step alone as addSize.
    bigQuestionBodyWebView->postMessage("showBody", {{"fontSize", std::to_string(14 + step) + "px"},
                                                     {"title", currentBigQuestion->questionBody}});
  } else {
    loadWebView(*currentBigQuestion, nullptr);
  }
  paperWebView->loadRequest(fileAddress("index2", "html"));
}

void PaperViewController::loadWebView(const Question& question, const Question* bigQuestion) {
  auto& page = *paperWebView;
  // The const_cast is needed because initMessage may rewrite a stored result containing "null";
  // the question passed in must therefore not be a truly constant object.
  page.postMessage("init", initMessage(const_cast<Question&>(question), bigQuestion));
  page.postMessage("addClick", {{"testType", kindOf(question)}});
  // Ratings belong to the big question of a compound one, in line with submitQuestionDingCai, so
  // its sub-questions share one count.
  const Question& rated = bigQuestion ? *bigQuestion : question;
  const auto& isDingCai = recordOf(rated).isDingCai;
  page.postMessage("showDing", {{"num", dingPiece(rated.ding)}, {"isDingCai", isDingCai}});
  page.postMessage("showCai", {{"num", caiPiece(rated.cai)}, {"isDingCai", isDingCai}});
  page.postMessage("changeFontSize", {{"addSize", Single::sharedSingle().systemConfig()->fontSize()}});
}

// --- links ---

bool PaperViewController::shouldStartLoadWithRequest(platform::WebView&, const platform::URLRequest& request,
                                                     platform::WebViewNavigationType navigationType) {
  if (navigationType == platform::WebViewNavigationType::Other) return true;
  if (navigationType == platform::WebViewNavigationType::LinkClicked) {
    todoLinkClick(request.mainDocumentURL.empty() ? request.url : request.mainDocumentURL);
  }
  return false;
}

void PaperViewController::todoLinkClick(const std::string& link) {
  if (!text::hasSuffix(link, ".mp4")) return;
  std::string address = link;
  const auto cloud = platform::Url::host(AppSettings::shared().downloadHost());
  const auto pictures = platform::Url::host(AppSettings::shared().pictureHost());
  // Both hosts must be known: there is nothing to search for without the first, and an empty
  // second would cut the host out of the address.
  if (!cloud.empty() && !pictures.empty()) address = text::replaceAll(address, cloud, pictures);
  // The player plays network addresses only.
  if (!text::hasPrefix(address, "http://") && !text::hasPrefix(address, "https://")) return;
  const auto item = answeredQuestion();
  std::string videoID;
  if (item) {
    for (const auto& resource : item->questionResourcesArray) {
      // Compared with the original link, since address may already carry the other host. If
      // several resources share the address the last one wins; with no match the player gets no
      // videoID.
      if (resource->resourcesVideoURL == link) videoID = resource->resourcesID;
    }
  }
  auto player = MoviePlayerViewController::initNetworkMoviePlayerViewControllerWithURL(address, "");
  player->delegate = std::static_pointer_cast<PaperViewController>(shared_from_this());
  if (!videoID.empty()) player->videoID = videoID;
  presentViewController(player, true);
}

}  // namespace zorbe
