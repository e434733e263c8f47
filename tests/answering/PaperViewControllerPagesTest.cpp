/*
 * Replays recorded page conversations against the answering screen and checks that it posts the
 * same messages in the same order. A JSON fixture is turned into a paper with the question at its
 * recorded position, the screen is opened on it, and the walk then alternates between comparing
 * posts, acting as the pupil and sending the page's replies. Further cases check the body page's
 * text size, the reading of answer texts into option numbers, and which tapped links open the
 * movie player.
 */
#include <filesystem>

#include "answering/MoviePlayerViewController.h"
#include "content/QuestionExpand.h"
#include "content/QuestionItem.h"
#include "content/QuestionResources.h"
#include "platform/ui/HeadlessPageHost.h"
#include "tests/answering/AnsweringFixture.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;
namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(ZORBE_SOURCE_DIR) / "tests" / "pages" / "fixtures";

ordered_json readFixture(const std::string& name) {
  auto text = platform::readFile((kFixtures / (name + ".json")).string());
  // An unreadable file becomes JSON null, which the fixture walk catches with its is_object check;
  // malformed JSON throws here instead.
  return ordered_json::parse(text.value_or("null"));
}

std::string field(const ordered_json& object, const char* key) {
  return platform::text::valueText(object, key);
}

// A question (with its answer record and note) as a fixture's "question" describes it.
std::shared_ptr<Question> questionOf(const ordered_json& q, const std::string& id) {
  auto question = std::make_shared<Question>();
  question->questionID = id;
  // Every question starts as an ordinary one; paperOf changes this afterwards for a compound
  // parent.
  question->parentTopic = Question::kOrdinary;
  question->templateID = field(q, "templateID");
  question->questionType = field(q, "questionType");
  question->questionBody = field(q, "questionBody");
  question->answer = field(q, "answer");
  question->comment = field(q, "comment");
  question->ding = field(q, "ding");
  question->cai = field(q, "cai");
  // The counter runs on from the options into the resources: with four options their ids end in -1
  // to -4 and the first resource is r5.
  int n = 0;
  for (const auto& option : q.value("options", ordered_json::array())) {
    question->questionItemArray.push_back(QuestionItem::initWithItemID(
        id + "-" + std::to_string(++n), id, field(option, "itemValue"), field(option, "itemContent")));
  }
  for (const auto& resource : q.value("resources", ordered_json::array())) {
    auto r = std::make_shared<QuestionResources>();
    r->resourcesID = "r" + std::to_string(++n);
    r->resourcesVideoURL = field(resource, "resourcesVideoURL");
    r->resourcesTitle = field(resource, "resourcesTitle");
    question->questionResourcesArray.push_back(r);
  }
  auto record = std::make_shared<QuestionUserAttributes>();
  record->questionID = id;
  // The paper and user ids must stay equal to those paperOf gives the paper, so that record and
  // paper belong together.
  record->paperID = "900";
  record->userID = "7";
  record->userResult = field(q, "userResult");
  record->isRight = field(q, "isRight");
  record->isDingCai = field(q, "isDingCai");
  auto note = std::make_shared<QuestionExpand>();
  note->beizhuContent = field(q, "beizhuContent");
  note->pizhuContent = field(q, "pizhuContent");
  QuestionUserAttributes::attachNote(*record, note);
  question->userAttributes = record;
  return question;
}

// A paper holding the fixture's question at its position: plain questions before it, and for a
// sub-question a compound parent with parts before it.
std::shared_ptr<Paper> paperOf(const ordered_json& q, long long& big, long long& small) {
  auto paper = std::make_shared<Paper>();
  paper->paperID = "900";
  paper->userID = "7";
  // Both positions are results for the caller and stay 0 when the fixture names none.
  big = 0;
  small = 0;
  if (q.contains("position")) {
    big = q["position"][0].get<long long>();
    small = q["position"][1].get<long long>();
  }
  // With position [2, 1] the questions f0 and f1 come first, which puts the tested one at index 2.
  for (long long i = 0; i < big; ++i) {
    paper->questionArray.push_back(
        questionOf({{"templateID", "1"}, {"answer", "A"}}, "f" + std::to_string(i)));
  }
  auto question = questionOf(q, "q");
  if (q.contains("parent")) {
    auto parent = questionOf(q["parent"], "p");
    parent->parentTopic = Question::kCompound;
    // The parts fill the places before the tested one: for small = 1 the parent holds s0 and then
    // the question at index 1.
    for (long long j = 0; j < small; ++j) {
      parent->smallQuestionArray.push_back(
          questionOf({{"templateID", "1"}, {"answer", "A"}}, "s" + std::to_string(j)));
    }
    parent->smallQuestionArray.push_back(question);
    paper->questionArray.push_back(parent);
  } else {
    paper->questionArray.push_back(question);
  }
  // Counted before the closing question is added, hence the + 1: f0, f1 and the tested question
  // give "4". The extra question keeps the tested one from being the last of the paper. A compound
  // parent counts once, whatever its number of parts.
  paper->questionCount = std::to_string(paper->questionArray.size() + 1);
  paper->questionArray.push_back(questionOf({{"templateID", "1"}, {"answer", "A"}}, "last"));
  // The whole paper counts as unfinished, even when the fixture's question already carries an
  // answer.
  paper->unFinishCount = paper->questionCount;
  return paper;
}

class PaperViewControllerPagesTest : public AnsweringTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::shared_ptr<PaperViewController> openOnFixture(const ordered_json& fixture) {
    const auto& steps = fixture["steps"];
    for (const auto& step : steps) {
      // The first changeFontSize in the fixture gives the text size the screen must already have
      // when it opens, so it is put into the config before the screen is made.
      if (step.value("post", "") == "changeFontSize") {
        Single::sharedSingle().systemConfig()->setFontSize(step["value"]["addSize"].get<long long>());
        break;
      }
    }
    long long big = 0, small = 0;
    auto paper = paperOf(fixture["question"], big, small);
    auto screen = std::make_shared<PaperViewController>();
    // The paper, both positions and the page type are set before the push, because the screen
    // posts its opening messages from them.
    screen->currentPaper = paper;
    screen->indexOfCurrentBigQuestion = big;
    screen->indexOfCurrentSmallQuestion = small;
    screen->lastPageType = 1;
    nav->pushViewController(screen, false);
    settle(*screen);
    return screen;
  }
};

// The screen's side of every question-page conversation: its opening messages equal the posts
// before the page loads, and what it posts when the pupil submits, gives up, writes a part or a
// note, or the page replies, equals the later posts. Posts that later screens' actions make (text
// size, ratings) end the walk.
TEST_P(PaperViewControllerPagesTest, TheScreenPostsWhatTheFixtureSays) {
  const std::string name = GetParam();
  const auto fixture = readFixture(name);
  ASSERT_TRUE(fixture.is_object()) << name;
  auto screen = openOnFixture(fixture);
  auto* host = screen->paperWebView->headlessPageHost();
  ASSERT_TRUE(host);
  // This must stay a reference to the host's own list: the walk relies on seeing it grow as the
  // screen posts.
  const auto& messages = host->messages();
  const auto& steps = fixture["steps"];

  // step walks the fixture and cursor walks the posted messages; they drift apart because a step
  // without a post uses up no message.
  std::size_t step = 0, cursor = 0;
  // 0 means the opening lasts until the first step that is not a post. held_before_ready has
  // further posts right behind its opening, so it is cut at five.
  const std::size_t opening = name == "held_before_ready" ? 5 : 0;
  for (; step < steps.size() && steps[step].contains("post"); ++step) {
    if (opening && step == opening) break;
    ASSERT_LT(cursor, messages.size()) << "step " << step;
    EXPECT_EQ(messages[cursor].name, steps[step]["post"]) << "step " << step;
    EXPECT_EQ(messages[cursor].value, steps[step].value("value", ordered_json())) << "step " << step;
    ++cursor;
  }
  // The opening has the same length in every fixture, so a fixture that ends early fails here.
  EXPECT_EQ(cursor, 5u) << "the opening messages";
  if (opening) return;  // the rest are the test's own posts to a page that is not ready

  // Pending work runs after each reply, so the screen has handled one before the next arrives. A
  // failed ASSERT leaves only this lambda, not the test.
  auto deliver = [&](const ordered_json& s) {
    for (const auto& reply : s.value("replies", ordered_json::array())) {
      ASSERT_TRUE(host->sendToNative(reply["name"], reply.value("value", ordered_json())));
      runPending();
    }
  };
  bool walked = true;
  for (; step < steps.size(); ++step) {
    const auto& s = steps[step];
    // A step without a post carries only what the page sends by itself.
    if (!s.contains("post")) {
      deliver(s);
      continue;
    }
    const std::string post = s["post"];
    const auto value = s.value("value", ordered_json());
    // No unread message is left, so the next post needs an action by the pupil, chosen from the
    // post the fixture expects. When messages are waiting, an earlier action or reply has already
    // caused them and they are only compared.
    if (cursor == messages.size()) {
      if (post == "getUserAnswers") {
        // Submitting only asks the page for its selection; the answer is handled once the replies
        // of this step are delivered.
        screen->submit();
      } else if (post == "initExamDone" ||
                 (post == "initExamDoneAnswerQuestion" && value.contains("isRight"))) {
        screen->lookContent();
      } else if (post == "initExamDoneAnswerQuestion") {
        // Reached only when the value has no isRight, which marks a part coming back from the
        // editor; with isRight the same post belongs to a reveal.
        screen->GetTextAndImageUrls(value["userResult"], {}, value["selectIndex"]);
      } else if (post == "showBeizhu") {
        screen->showBeizhuWithBeizhuString(value["divBeizhu"]);
      } else {
        // No action here leads to this post, so the walk ends and the check for surplus messages
        // is skipped.
        walked = false;
        break;
      }
    }
    ASSERT_LT(cursor, messages.size()) << "step " << step << " " << post;
    EXPECT_EQ(messages[cursor].name, post) << "step " << step;
    EXPECT_EQ(messages[cursor].value, value) << "step " << step << " " << post;
    ++cursor;
    // The replies answer this post, so they go out after it was compared; whatever the screen
    // posts in return is met by the next steps.
    deliver(s);
  }
  // compound_sub_question stops before the reveal that follows its answer.
  if (walked && name != "compound_sub_question") {
    EXPECT_EQ(cursor, messages.size()) << "the screen posted more than the fixture says";
  }
}

// Each name is a fixture file without its .json. held_before_ready and compound_sub_question are
// also compared by name in the test body, so renaming them needs a change there too.
INSTANTIATE_TEST_SUITE_P(Fixtures, PaperViewControllerPagesTest,
                         ::testing::Values("single_choice", "multiple_choice", "true_false", "multi_part",
                                           "multi_part_answered", "subjective", "compound_sub_question",
                                           "give_up", "answered_again", "note_and_comment", "font_sizes",
                                           "ratings", "held_before_ready"));

TEST_F(AnsweringTest, TheBodyPageOfACompoundQuestionGetsItsTextAtTheTextSize) {
  const auto fixture = readFixture("compound_body");
  const auto& first = fixture["steps"][0];
  for (long long step : {0LL, -1LL, 1LL}) {
    SCOPED_TRACE(step);
    Single::sharedSingle().systemConfig()->setFontSize(step);
    // The fixture's title becomes the body of a compound parent at index 0, with the tested
    // question as its first part. The positions come back as 0, so they are not handed to the
    // screen.
    ordered_json q = {{"templateID", "1"},
                      {"answer", "A"},
                      {"position", {0, 0}},
                      {"parent", {{"questionBody", first["value"]["title"]}, {"ding", "0"}, {"cai", "0"}}}};
    long long big = 0, small = 0;
    auto screen = std::make_shared<PaperViewController>();
    screen->currentPaper = paperOf(q, big, small);
    screen->lastPageType = 1;
    nav->pushViewController(screen, false);
    settle(*screen);
    const auto& messages = screen->bigQuestionBodyWebView->headlessPageHost()->messages();
    // The text must arrive once, already at the right size, and not be sent again with a
    // correction.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].name, "showBody");
    auto expected = first["value"];
    // The fixture holds one size only, so it is replaced for each step: 0, -1 and 1 give 14px,
    // 13px and 15px.
    expected["fontSize"] = std::to_string(14 + step) + "px";
    EXPECT_EQ(messages[0].value, expected);
    nav->popViewControllerAnimated(false);
  }
}

TEST_F(AnsweringTest, OptionNumbersOfAnswerTexts) {
  // Letters map to their place from 1, so "A,C" gives 1 and 3, while true or false maps Y to 1 and
  // N to 2. Empty pieces are skipped without shifting the rest: ",A,,D" still gives 1 and 4. A
  // text that is no known answer, such as "yes", gives nothing.
  struct Case {
    const char* answer;
    bool trueOrFalse;
    std::vector<std::string> numbers;
  } cases[] = {
      {"B", false, {"2"}}, {"A,C", false, {"1", "3"}},   {"N", true, {"2"}}, {"Y,", true, {"1"}},
      {"yes", true, {}},   {",A,,D", false, {"1", "4"}}, {"", false, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PaperViewController::optionNumbers(c.answer, c.trueOrFalse), c.numbers) << c.answer;
  }
}

TEST_F(AnsweringTest, AStoredAnswerHoldingNullBecomesABlankAndSelectsNothing) {
  auto screen = open(storedPaper({kSingle}), 1);
  // Taken as a changeable reference because the call below rewrites the stored answer as well as
  // reading it.
  auto& question = *screen->currentBigQuestion;
  question.userAttributes->userResult = "(null)";
  EXPECT_TRUE(screen->getCurrentQuestionUserResultIndex(question).empty());
  EXPECT_EQ(question.userAttributes->userResult, " ");
  question.userAttributes->userResult = "B,D";
  EXPECT_EQ(screen->getCurrentQuestionUserResultIndex(question), (std::vector<std::string>{"2", "4"}));
  // The same numbers are also kept on the screen, not just returned.
  EXPECT_EQ(screen->userSelectIndexArray, (std::vector<std::string>{"2", "4"}));
}

TEST_F(AnsweringTest, OnlyVideoLinksOpenThePlayerAndThePageLoadsNothingElse) {
  auto screen = open(storedPaper({kSingle}), 1);
  const auto page = screen->paperWebView->request().url;
  // Each tap returns false, so the web view follows none of the links, not even the one that opens
  // the player. The ending is matched by case: .mp4 counts and .MP4 does not.
  EXPECT_FALSE(screen->paperWebView->tapLink("http://download.zorbe.test/video/5002.mp4"));
  EXPECT_FALSE(screen->paperWebView->tapLink("http://download.zorbe.test/video/5001.MP4"));
  EXPECT_FALSE(screen->paperWebView->tapLink("http://www.zorbe.test/about.html"));
  EXPECT_EQ(screen->paperWebView->request().url, page);
  // Only the first opened a player, on the picture host, with the lesson's id and the screen as
  // its delegate; the screen's container presents it.
  auto player = std::dynamic_pointer_cast<MoviePlayerViewController>(nav->presentedViewController());
  ASSERT_TRUE(player);
  // Only the host changes from download to pic; the path /video/5002.mp4 stays, and its file name
  // without the ending gives the videoID 5002.
  EXPECT_EQ(player->movieURL(), "http://pic.zorbe.test/video/5002.mp4");
  EXPECT_EQ(player->movieURLList(), (std::vector<std::string>{"http://pic.zorbe.test/video/5002.mp4"}));
  EXPECT_EQ(player->movieTitle(), "");
  EXPECT_EQ(player->videoID, "5002");
  EXPECT_EQ(player->mode, 0);
  EXPECT_EQ(player->delegate.lock().get(), static_cast<MoviePlayerViewControllerDelegate*>(screen.get()));
}

}  // namespace
}  // namespace zorbe::test
