#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "answering/CorrectViewController.h"
#include "answering/MoviePlayerViewController.h"
#include "answering/MultiAnswerViewController.h"
#include "app/ShareSheet.h"
#include "content/QuestionUserAttributes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/image/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace zorbe {

class BookView;
class ImageBrowser;
class NavHeaderView;
class NoteSupport;
class Paper;
class Question;
class QuestionFeedbackRequests;
class SIAlertView;

// Where the answering screen was opened from; the values are the system's origin codes.
enum class LastPageType : int {
  Homework = 0,     // a teacher's paper not yet finished
  Unfinished = 1,   // an own paper not yet finished
  History = 2,      // a finished paper opened again
  Shake = 3,        // no opener passes it
  WrongBook = 4,    // the wrong-question book
  Practice = 5,     // no opener passes it
  Generated = 6,    // a paper new practice just generated
  ReportWrong = 7,  // the wrong questions of a finished paper, from the result screen
  MockExam = 8,     // nothing opens it
};

// What each origin code switches on or off.
struct LastPageTypeTraits {
  const char* pageName;  // the page-view name, null for none
  bool stores;           // answers are written to the database and handed to the upload
  bool backAsks;         // back asks before leaving
  bool doneCloses;       // done closes the screen instead of opening the result screen
};
// The traits of a code; a code outside 0..8 behaves as 2 (stores, no dialog, result screen).
const LastPageTypeTraits& lastPageTypeTraits(int code);

// For every answer it stores (not for codes 4 and 5) the screen posts an AnswerSubmission
// ("SubmitQuestionAnswer", content/AnswerSubmission.h); the relay of the start-up observes it.

// What the answering screen says when it is opened on a paper without questions.
inline constexpr const char* kNoQuestionsText = "本试卷暂无试题";

// The answering screen: one question of a paper at a time as a question page ("index2"), the text
// of a compound question in a body page ("bigQuestionBody") above it, the answer bar, the tool bar,
// the floating menu. The opener creates it, sets currentPaper (questions loaded with their answer
// records), indexOfCurrentBigQuestion and lastPageType before its view loads, and pushes it. A paper
// without questions shows nothing to answer: the screen tells the pupil so (kNoQuestionsText) and
// closes itself once it has appeared. Main thread only.
class PaperViewController : public platform::ViewController,
                            public platform::WebViewDelegate,
                            public platform::WebViewMessageHandler,
                            public MoviePlayerViewControllerDelegate,
                            public MultiAnswerDelegate,
                            public CorrectViewDlegate,
                            public ShareDelegate {
 public:
  PaperViewController();
  ~PaperViewController() override;
  std::string typeName() const override { return "PaperViewController"; }

  // --- set by the opener ---
  std::shared_ptr<Paper> currentPaper;
  long long indexOfCurrentBigQuestion = 0;
  int lastPageType = 0;

  // The share sheet of the friends' folder, made when the view loads (shown over the screen's
  // view); defaultShareViewFactory unless the opener sets another. None: the share button opens
  // nothing.
  std::function<std::shared_ptr<ShareSheet>()> shareViewFactory;
  // The friend list of the friends' folder, opened with a share payload ("postDic") and
  // "fromShare"; defaultMyFriendControllerFactory unless the opener sets another. None: nothing
  // opens.
  std::function<std::shared_ptr<platform::ViewController>(const nlohmann::ordered_json& postDic,
                                                          bool fromShare)>
      myFriendControllerFactory;
  // What every new answering screen starts with in the two factories above: its openers live in
  // several folders, so the start-up sets these once.
  static inline std::function<std::shared_ptr<ShareSheet>()> defaultShareViewFactory;
  static inline std::function<std::shared_ptr<platform::ViewController>(const nlohmann::ordered_json& postDic,
                                                                        bool fromShare)>
      defaultMyFriendControllerFactory;

  // Whether the screen's pages on a headless host (no browser) are played by QuestionPageModel, so
  // that they show and answer as the templates do (the program's case). Tests of the screen's own
  // side of a page conversation play the pages themselves and turn it off.
  static inline bool modelsHeadlessPages = true;

  // --- the screen's own state ---
  long long indexOfCurrentSmallQuestion = 0;
  std::shared_ptr<Question> currentBigQuestion, currentSmallQuestion;
  long long currentPaperRightCount = 0;
  std::vector<std::string> answerIndexArray;      // the shown item's right option numbers
  std::vector<std::string> userSelectIndexArray;  // the pupil's option numbers of the latest reply

  // --- views ---
  std::shared_ptr<NavHeaderView> navView;
  std::shared_ptr<platform::View> bottomViewOne;  // the answer bar
  std::shared_ptr<platform::View> bottomViewTwo;  // the tool bar under the header
  std::shared_ptr<platform::Button> lastButton, submitButton, lianOrLookContentButton, nextOrDoneButton;
  std::shared_ptr<platform::Button> fontDownButton, fontUpButton, nightButton, skipButton;
  std::shared_ptr<platform::View> BigQuestionBodyView;
  std::shared_ptr<platform::WebView> bigQuestionBodyWebView;
  std::shared_ptr<platform::Button> downButton;  // the divider
  std::shared_ptr<platform::WebView> paperWebView, paperWebViewTwo;
  std::shared_ptr<platform::Button> menuBtn, tipBtn, shareBtn;
  bool menuClosed = true;
  std::shared_ptr<platform::View> moonView;
  std::shared_ptr<platform::ImageView> nightImageView;
  std::shared_ptr<BookView> bookView;
  // The swipe recognisers of the question pages and of the body page, and the divider's pan.
  std::shared_ptr<platform::SwipeGestureRecognizer> pageSwipeLeft, pageSwipeRight, bodySwipeLeft,
      bodySwipeRight;
  std::shared_ptr<platform::PanGestureRecognizer> downPan;
  // The last dialog the screen showed (back, skip), for whoever needs to answer it.
  std::shared_ptr<SIAlertView> shownAlert;

  // --- life cycle ---
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // --- layout and bars ---
  void addUI();
  void updateButtonUI();
  void back();
  void more(platform::Button& sender);
  void showBottomViewTwo(platform::Button& sender);
  void hiddenBottomViewTwo(platform::Button& sender);
  void menuBtnClick();
  void lastQuestion();
  void jumpQuestion();
  // Night mode on or off (the night button), animated over 2 s during which the button does not
  // respond; the setting is stored at the end.
  void changeNight();
  // The text-size step one down (tag 101) or up (any other tag) within -1..1, stored and sent to the
  // pages; at a limit the screen says so for 0.5 s and sends nothing.
  void changeFont(platform::Button& sender);
  // Feedback by the pupil's setting `voiceOrShake` (its integer value): 1 the system sound, 2 a
  // vibration, 3 both (the sound first), anything else nothing.
  void RunAudioServices(std::uint32_t systemSoundID);
  // The screen's title for the shown position.
  std::string titleText() const;

  // --- question pages ---
  void getCurrentQuestion();
  void changeWebView();
  void loadWebView(const Question& question, const Question* bigQuestion);
  // The pupil's option numbers of the question's stored answer (also left in userSelectIndexArray).
  std::vector<std::string> getCurrentQuestionUserResultIndex(Question& question);
  // The "init" value of a question's page (`bigQuestion` is the compound parent of a sub-question).
  nlohmann::ordered_json initMessage(Question& question, const Question* bigQuestion);
  void todoLinkClick(const std::string& link);
  // The item the answer bar and the marking act on: the shown sub-question, else the question.
  std::shared_ptr<Question> answeredQuestion() const;
  bool isCompound() const;
  bool isLastItem() const;

  // --- marking and progress ---
  // Whether this code writes answers and hands them to the upload.
  bool storesAnswers() const { return lastPageTypeTraits(lastPageType).stores; }
  // The bookkeeping after every answer, give-up, skip and self-marking.
  void updateQuestionAndPaperToSql();
  // Hands a given-up question on for upload with the empty answer and its record's mark.
  void submitQuesiton(const std::shared_ptr<Question>& question);
  // The "/exam/answer" body of the answered item with the given answer text and mark.
  nlohmann::ordered_json uploadQuestionAnswer(const std::string& answer, const std::string& isRight) const;
  // Posts "SubmitQuestionAnswer" for the item (nothing for codes 4 and 5).
  void postSubmitQuestionAnswer(const std::shared_ptr<Question>& question, const std::string& answer,
                                const std::string& isRight);

  // The buttons of the answer bar: ask the page for the answer, give up, move on or finish.
  void submit();
  void lookContent();
  void nextOrDone();
  // What follows a self-marking choice: the mark stored with the progress (both or neither), the
  // upload, moving on.
  void zhuguantiClickLuoji();
  // Reveals the marked question in its page.
  void showContent(const Question& question);
  void showBeizhuWithBeizhuString(const std::string& html);
  // The part editor's result: the part's HTML (text a person typed arrives HTML-escaped), its photo
  // pieces (not used) and index.
  void GetTextAndImageUrls(const std::string& partHtml, const std::vector<std::string>& imageUrls,
                           const std::string& index) override;
  // --- notes and sharing (PaperViewControllerNotes.cpp) ---
  std::shared_ptr<platform::Button> bgView;     // the dimming button behind the note panel
  std::shared_ptr<platform::View> inputBgView;  // the note panel
  std::shared_ptr<platform::TextView> inputTextView;
  std::shared_ptr<platform::ImageView> beizhuPic;  // the photo preview, while a photo is picked
  std::string imageName, imageURL;                 // the picked photo's upload name and address
  std::shared_ptr<ShareSheet> shareView;
  // Opens the note panel on the answered item (refused for an unanswered item or a stored note).
  void tipBtnClick();
  void takePhotoBtnClick();
  void pictureBtnClick();
  void deleteBtnClick();
  // Publishes the note: stored, shown and queued at once; its photo cached and uploaded before it.
  void sentBtnClick();
  void bgViewClick();
  void keyboardWillChangeFrame(const platform::Notification& notification);
  // A photo picked for the note, with the picker's info.
  void pickNotePhoto(const platform::Image& photo, const nlohmann::ordered_json& info);
  void showShareView();
  void shareToNormal(int platformType) override;
  void shareToMyFriend() override;
  // The share page of the shown question (the compound one for a sub-question).
  std::string sharePageAddress() const;

  // --- ratings and error reports (PaperViewControllerRatings.cpp) ---
  // Rates the question up or down; for a sub-question the compound question `bigQuestion` is the
  // one rated. A rated question is not rated again.
  void submitQuestionDingCai(bool ding, const std::shared_ptr<Question>& question,
                             const std::shared_ptr<Question>& bigQuestion);
  // The error-report form's result: sends the report on the shown (compound) question.
  void storeBtnClickedWithchosenResult(const std::string& chosenResult, const std::string& remarks) override;
  // The video player's share: the payload gains the paper's subject and goes to the friend list.
  void shareMovieToMyFriendWithDictionary(nlohmann::ordered_json& dictionary) override;
  // The ratings and reports in flight (made at the first one).
  std::shared_ptr<QuestionFeedbackRequests> feedbackRequests();

  // The picture browser of the screen, made at the first picture tapped (null before).
  std::shared_ptr<ImageBrowser> imageBrowser() const { return imageBrowser_; }

  // --- page turns ---
  void nextBigQuestion();
  void lastBigQuestion();
  void nextSmallQuestion();
  void lastSamllQuestion();
  void animationDidStop();
  void handleSwipeFrom(platform::SwipeGestureRecognizer& recognizer);
  void moveDownButton(platform::PanGestureRecognizer& recognizer);
  // The page-curl turn's time.
  static constexpr double kTurnDuration = 1.0;

  // Page pieces: the options, the video list, the answer line, the rating pieces.
  static std::string optionsPiece(const Question& question);
  static std::string videoListPiece(const Question& question, bool blankBeforeSlash);
  static std::string answerPiece(const Question& question);
  static std::string dingPiece(const std::string& count);
  static std::string caiPiece(const std::string& count);
  // Option numbers of an answer text: "A,C" gives {"1","3"}; for true or false "Y" "1", "N" "2".
  static std::vector<std::string> optionNumbers(const std::string& answer, bool trueOrFalse);

  // WebViewDelegate and WebViewMessageHandler.
  bool shouldStartLoadWithRequest(platform::WebView& webView, const platform::URLRequest& request,
                                  platform::WebViewNavigationType navigationType) override;
  void webViewDidReceiveMessage(platform::WebView& webView, const std::string& name,
                                const nlohmann::ordered_json& value) override;

 private:
  // This screen as the web views' delegate and message handler (sharing its ownership).
  std::shared_ptr<PaperViewController> self();
  void layOutCompound(platform::WebView& page);
  // The night overlay and its picture (moon or sun, at rest), not yet on the screen.
  void makeNightOverlay(bool moon);
  void turn(bool forward);
  // Skip: the unanswered item (or each unanswered sub-question) given up and stored.
  void skipCurrentQuestion();
  void storeRecord(const Question& question) const;
  void storePaper() const;
  // The answer record and the paper's counts in one transaction: both stored or neither; logs
  // "作答已保存" once they are.
  void storeAnswerWithPaper(const Question& question);
  // Runs `writes` (answer records and the paper row, through storeRecord and storePaper) in one
  // transaction: all stored or none; true when stored. For a code that stores answers, logs
  // "作答已保存" (or "作答未能保存") for each of `answers`.
  bool storeTogether(const std::vector<std::shared_ptr<QuestionUserAttributes>>& answers,
                     const std::function<void()>& writes);
  mutable bool storeFailed_ = false;  // a write of the transaction under way failed
  // The bookkeeping; a skip's per-part steps leave the compound question to the skip.
  void progress(bool finishCompound);
  // Completes the paper (right count, flags, time) once no top-level question is unanswered.
  void completeIfAllAnswered();
  void receiveUserAnswers(const nlohmann::ordered_json& value);
  void receivePartHtml(const nlohmann::ordered_json& value);
  void showImageBrowser(const std::string& url);
  void moveOn();
  void finish();
  void showSelfMarking();
  void selfMark(bool right);
  std::vector<QuestionUserAttributes::PartAnswer> partAnswers_;
  std::shared_ptr<ImageBrowser> imageBrowser_;
  std::shared_ptr<QuestionFeedbackRequests> feedbackRequests_;
  // Sets up the note and share buttons, the keyboard observer and the share sheet (at load).
  void setUpNotesAndSharing();
  std::shared_ptr<NoteSupport> noteSupport_;
  platform::Image notePhoto_;
  bool turning_ = false;
};

}  // namespace zorbe
