/*
 * Plays lessons without any real media: a factory hands the player scripted items, and the tests
 * decide when an item is ready or has failed and move time forward by hand. The fixture signs in a
 * user, presents the player from a root controller and collects in recorders what the player
 * reports to its opener and its share sheet. Stored positions link one opening to the next,
 * because closing writes a record that the following opening reads. The last test instead opens
 * the player from a link on the answering screen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "answering/DatabaseManager.h"
#include "answering/MoviePlayerViewController.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/User.h"
#include "platform/kits/MediaSettings.h"
#include "platform/log/Log.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "tests/answering/AnsweringFixture.h"
#include "tests/support/TestSandbox.h"
#include "tests/support/UiTest.h"

namespace zorbe::test {
namespace {

using platform::PlayerItem;
using platform::Point;

// Stands in for the screen that opened the player. One recorder serves all players of a test, so
// the size of finished also shows whether a player reported its closing more than once.
class RecordingOpener : public MoviePlayerViewControllerDelegate {
 public:
  void movieFinished(double value) override { finished.push_back(value); }
  void shareMovieToMyFriendWithDictionary(nlohmann::ordered_json& dictionary) override {
    // The dictionary arrives by reference and is copied here, so it can be examined after the
    // player has closed.
    shared.push_back(dictionary);
  }
  std::vector<double> finished;
  std::vector<nlohmann::ordered_json> shared;
};

class RecordingSheet : public MoviePlayerShareSheet {
 public:
  void show() override { shown = true; }
  void dismiss() override { shown = false; }
  void shareWithTitle(const std::string& title, const std::string& content, const std::string& icon,
                      const std::string& url, int type) override {
    shares.push_back({title, content, icon, url, std::to_string(type)});
  }
  // Starts as true on purpose: the opening test expects false, which holds only if the player
  // itself dismisses the sheet.
  bool shown = true;
  std::vector<std::vector<std::string>> shares;
};

class MoviePlayerTest : public UiTest {
 protected:
  MoviePlayerTest() {
    // The reset comes before the token and the user are set, so each test starts from the same
    // signed-in state whatever ran earlier.
    Single::sharedSingle().resetForTesting();
    config->setAccessToken("token-1");
    Single::sharedSingle().setSystemConfig(config);
    auto user = std::make_shared<User>();
    user->userID = "77";
    Single::sharedSingle().setUserInfo(user);
    platform::MediaSettings::shared().resetForTesting();
    // Items are filed by address. Opening the same lesson again replaces the entry, so
    // items.at(kLesson) is the item of the newest player.
    MoviePlayerViewController::itemFactory = [this](const std::string& url) {
      auto item = PlayerItem::scriptedItem(url);
      items[url] = item;
      return item;
    };
    MoviePlayerViewController::shareSheetFactory = [this](MoviePlayerViewController&) { return sheet; };
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }
  ~MoviePlayerTest() override {
    // The factories are static and their lambdas capture this fixture, so they must be cleared
    // before it is destroyed or a later player would call into a dead object.
    MoviePlayerViewController::itemFactory = nullptr;
    MoviePlayerViewController::shareSheetFactory = nullptr;
    platform::MediaSettings::shared().resetForTesting();
    Single::sharedSingle().resetForTesting();
  }

  // A player of one address presented as the answering screen does; the guide already seen unless
  // told otherwise.
  std::shared_ptr<MoviePlayerViewController> open(const std::string& url = kLesson, bool guideSeen = true) {
    // Whatever the key's name suggests, true means that the player has been opened before and the
    // guide is not to be shown.
    if (guideSeen) platform::UserDefaults::standard().setBool("isFirstOpenMoviePlayerViewController", true);
    auto player = MoviePlayerViewController::initNetworkMoviePlayerViewControllerWithURL(url, "一元一次方程");
    // The video ID and the delegate are set before presenting. The ID is also the key under which
    // the position is stored and looked up.
    player->videoID = "5004";
    player->delegate = opener;
    root->presentViewController(player, true);
    advance(0.4);
    return player;
  }
  // The player of a 100 s lesson that has become ready.
  std::shared_ptr<MoviePlayerViewController> ready(double seconds = 100) {
    auto player = open();
    // Readiness is signalled only after the player is on screen, and runPending lets the player
    // react to it before the test goes on.
    items.at(kLesson)->markReadyToPlay(seconds);
    runPending();
    return player;
  }
  static constexpr const char* kLesson = "http://pic.zorbe.test/video/5004.mp4";

  TestSandbox sandbox;
  std::shared_ptr<SystemConfig> config = std::make_shared<SystemConfig>();
  std::map<std::string, std::shared_ptr<PlayerItem>> items;
  std::shared_ptr<RecordingSheet> sheet = std::make_shared<RecordingSheet>();
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
  std::shared_ptr<platform::ViewController> root = std::make_shared<platform::ViewController>();
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
};

TEST_F(MoviePlayerTest, OpensLandscapeWithItsBarsAndTheLoadingOverlayUntilReady) {
  auto player = open();
  EXPECT_EQ(platform::Application::shared().orientation, platform::InterfaceOrientation::LandscapeRight);
  EXPECT_TRUE(platform::Application::shared().statusBarHidden);
  EXPECT_EQ(platform::MediaSettings::shared().audioCategory(), "AVAudioSessionCategoryPlayback");
  EXPECT_EQ(player->titleLable->text, "一元一次方程");
  EXPECT_EQ(player->topView->frame(), (platform::Rect{0, 0, 568, 44}));
  // The turned screen is 568 x 320, so a bar of height 72 at the bottom edge starts at y = 248.
  EXPECT_EQ(player->bottomView->frame(), (platform::Rect{0, 320 - 72, 568, 72}));
  EXPECT_TRUE(player->view()->findByText("返回"));
  EXPECT_TRUE(player->view()->findByText("分享"));
  EXPECT_FALSE(sheet->shown) << "the share sheet starts hidden";
  auto hud = platform::ProgressHUD::HUDForView(*player->view());
  ASSERT_TRUE(hud);
  // Five seconds without readiness separate two timers: the bars hide after their delay, while the
  // overlay waits for the item however long that takes.
  advance(5);
  EXPECT_TRUE(platform::ProgressHUD::HUDForView(*player->view())) << "shown until readiness";
  EXPECT_TRUE(player->controlBarHidden()) << "the bars hide on time while the lesson loads";
  EXPECT_EQ(player->movieLength, 0);
  items.at(kLesson)->markReadyToPlay(100);
  advance(1);
  EXPECT_FALSE(platform::ProgressHUD::HUDForView(*player->view()));
  EXPECT_EQ(player->itemTimeList, std::vector<double>{100});
  EXPECT_EQ(player->movieLength, 100);
}

TEST_F(MoviePlayerTest, ResumesAtTheStoredPositionUnlessNearEitherEnd) {
  struct Row {
    double stored, startsAt;
  };
  // A position is stored as a fraction of the length, so 0.5 of 100 s resumes at 50 s. The store
  // reads 0.03 and 0.95 as 0, being too near the start and the end.
  const Row rows[] = {{0.03, 0}, {0.5, 50}, {0.95, 0}};
  for (const auto& row : rows) {
    DatabaseManager::defaultDatabaseManager().addPlayRecordWithIdentifier("5004", row.stored);
    auto player = ready();
    EXPECT_TRUE(player->isFirstOpenPlayer);
    EXPECT_DOUBLE_EQ(player->player->currentTime(), row.startsAt) << row.stored;
    // Closing stores a record under the same key, but the next row adds its own afterwards, and
    // the newest one counts.
    player->popView();
    advance(1);
  }
}

TEST_F(MoviePlayerTest, TicksShowTheElapsedAndTheRemainingTime) {
  auto player = ready();
  // The extra 0.05 s keeps the checks away from a tick's exact moment. Twelve of 100 s give a
  // slider value of 0.12, and the remaining 88 s read as -01:28.
  advance(12.05);
  EXPECT_NEAR(player->movieProgressSlider->value(), 0.12, 0.002);
  EXPECT_EQ(player->currentLable->text, "00:12");
  EXPECT_EQ(player->remainingTimeLable->text, "-01:28");

  struct Row {
    double seconds;
    const char* text;
  };
  // Fractions are cut off, not rounded, so 59.9 gives 00:59. From 3600 s on an unpadded hour is
  // put in front: 3725 s is 1 h, 2 min and 5 s. Negative and NaN input give 00:00.
  const Row rows[] = {{0, "00:00"},           {59.9, "00:59"},   {61, "01:01"},
                      {3599, "59:59"},        {3600, "1:00:00"}, {3725, "1:02:05"},
                      {13 * 3600, "1:00:00"}, {-4, "00:00"},     {std::nan(""), "00:00"}};
  for (const auto& row : rows)
    EXPECT_EQ(MoviePlayerViewController::timeText(row.seconds), row.text) << row.seconds;
}

TEST_F(MoviePlayerTest, SkipsMoveFiveSecondsAndStopAtTheStart) {
  auto player = ready();
  advance(3);
  platform::Button back(platform::Rect{}), other(platform::Rect{});
  // The button's tag selects the action: 1 skips back, while 3 is no skip at all and must leave
  // the position near 3 s.
  back.tag = 1;
  other.tag = 3;
  player->fastAction(other);
  runPending();
  EXPECT_NEAR(player->player->currentTime(), 3, 0.11);
  // Three seconds minus five would be -2, so the target is held at 0.
  player->fastAction(back);
  runPending();
  EXPECT_EQ(player->movieProgressSlider->value(), 0);
  EXPECT_NEAR(player->player->currentTime(), 0, 1e-9);
  // Both taps come before the loop runs and still have to add up: 0 + 5 + 5 = 10 s.
  player->fastForeardBtn->tapFromUser();
  player->fastForeardBtn->tapFromUser();
  runPending();
  EXPECT_NEAR(player->player->currentTime(), 10, 1e-9);
}

TEST_F(MoviePlayerTest, DraggingTheSliderShowsTheChangeAndSeeksAtRelease) {
  auto player = ready();
  advance(10.05);
  // Touch down opens the drag: the indicator appears, and ticks stop moving the thumb until the
  // release.
  player->movieProgressSlider->sendActionsForControlEvents(platform::ControlEventTouchDown);
  EXPECT_FALSE(player->progressTimeView->isHidden());
  player->movieProgressSlider->setValue(0.2f);
  advance(0.5);
  EXPECT_FLOAT_EQ(player->movieProgressSlider->value(), 0.2f) << "ticks leave the thumb alone";
  player->touchesMoved({300, 100});  // a finger on the picture while dragging: nothing reaches it
  player->movieProgressSlider->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  // The release at 0.2 of 100 s means 20 s. The drag began at about 10 s, so the change reads +
  // 00:10. The labels keep their text although their view is hidden again.
  EXPECT_EQ(player->progressTimeLable_bottom->text, "[+ 00:10]");
  EXPECT_EQ(player->progressTimeLable_top->text, "00:20");
  EXPECT_TRUE(player->progressTimeView->isHidden());
  runPending();
  EXPECT_DOUBLE_EQ(player->player->currentTime(), 20);
}

TEST_F(MoviePlayerTest, FingerMovesChangeVolumeBrightnessOrPosition) {
  auto player = ready();
  auto& media = platform::MediaSettings::shared();
  const double L = 568;
  // Volume at the right edge: the first move only records.
  player->touchesBegan({0.9 * L, 200});
  player->touchesMoved({0.9 * L, 200});
  // A gesture type of 0 means undecided. The moves that follow settle it as 1 for volume or 3 for
  // a seek, and lifting the finger sets it back to 0.
  EXPECT_EQ(player->gestureType, 0);
  EXPECT_DOUBLE_EQ(media.volume(), 0.5);
  for (double y : {190, 180, 170}) player->touchesMoved({0.9 * L, y});
  EXPECT_EQ(player->gestureType, 1);
  // Three upward moves after the recording one raise the volume by 0.02 each: 0.5 + 0.06 = 0.56.
  EXPECT_NEAR(media.volume(), 0.56, 1e-9);
  player->touchesEnded({0.9 * L, 170});
  EXPECT_EQ(player->gestureType, 0);

  // Brightness at the left edge, with its indicator that fades after the touch.
  player->touchesBegan({0.1 * L, 100});
  for (double y : {100, 110, 120}) player->touchesMoved({0.1 * L, y});
  // The first of the three points only records, so two downward moves remain: 0.5 - 2 x 0.02 =
  // 0.46.
  EXPECT_NEAR(media.brightness(), 0.46, 1e-9);
  EXPECT_EQ(player->brightnessView->alpha(), 1);
  EXPECT_NEAR(player->brightnessProgress->progress(), 0.46, 1e-9);
  player->touchesEnded({0.1 * L, 120});
  advance(1.1);
  EXPECT_EQ(player->brightnessView->alpha(), 0);

  // A horizontal move decided as a seek keeps seeking; its vertical parts are ignored; one seek at
  // the release.
  const float before = player->movieProgressSlider->value();
  player->touchesBegan({250, 150});
  player->touchesMoved({250, 150});
  player->touchesMoved({260, 150});
  player->touchesMoved({270, 151});
  player->touchesMoved({270, 190});  // vertical: ignored
  EXPECT_EQ(player->gestureType, 3);
  EXPECT_FALSE(player->progressTimeView->isHidden());
  // The two horizontal moves together advance the slider by 0.01. The vertical move adds nothing,
  // and the volume checked next has not changed either.
  EXPECT_NEAR(player->movieProgressSlider->value(), before + 0.01, 1e-6);
  EXPECT_NEAR(media.volume(), 0.56, 1e-9);
  player->touchesEnded({270, 190});
  runPending();
  // The seek goes to a whole second, the slider's fraction of 100 s rounded down, which is why the
  // expected value uses floor.
  EXPECT_DOUBLE_EQ(player->player->currentTime(), std::floor(100 * player->movieProgressSlider->value()));
}

// The same moves as a person makes them through the shell: fingers on the turned screen reach the
// player's view, and a slider let go away from its track still seeks.
TEST_F(MoviePlayerTest, PansOnThePlayerReachItsFingerMovesAndTheSliderLetsGoOutside) {
  auto player = ready();
  auto& media = platform::MediaSettings::shared();
  ASSERT_EQ(window->bounds(), (platform::Rect{0, 0, 568, 320}));
  // Up along the right edge (from the remaining time's label): louder.
  ASSERT_TRUE(driver.pan(*player->remainingTimeLable, {0, -60}));
  // The change depends on the number of moves and not on the distance: this pan of 60 points and
  // the next one of 50 both make nine steps of 0.02, giving 0.68 here and 0.32 for the brightness.
  EXPECT_NEAR(media.volume(), 0.5 + 9 * 0.02, 1e-9);
  EXPECT_EQ(player->gestureType, 0);
  // Down along the left edge (from the elapsed time's label): darker.
  ASSERT_TRUE(driver.pan(*player->currentLable, {0, 50}));
  EXPECT_NEAR(media.brightness(), 0.5 - 9 * 0.02, 1e-9);
  // Across the middle of the picture: a seek at the release.
  const float before = player->movieProgressSlider->value();
  ASSERT_TRUE(driver.pan(*player->view(), {100, 0}));
  EXPECT_GT(player->movieProgressSlider->value(), before + 0.03);
  runPending();
  EXPECT_DOUBLE_EQ(player->player->currentTime(), std::floor(100 * player->movieProgressSlider->value()));
  // The thumb dragged and let go far below the slider: the indicator hides and the lesson seeks.
  ASSERT_TRUE(
      driver.pan(*player->movieProgressSlider, {0.3 * player->movieProgressSlider->bounds().width(), 200}));
  EXPECT_TRUE(player->progressTimeView->isHidden());
  runPending();
  EXPECT_DOUBLE_EQ(player->player->currentTime(), std::floor(100 * player->movieProgressSlider->value()));
  EXPECT_GT(player->player->currentTime(), 30);
}

TEST_F(MoviePlayerTest, TapsOnThePictureToggleTheBarsAndTapsOnABarDoNot) {
  auto player = ready();
  EXPECT_FALSE(player->controlBarHidden());
  // A touch that begins and ends without a move between is taken as a tap. The 0.3 s afterwards
  // let the bars finish moving.
  player->touchesBegan({300, 150});
  player->touchesEnded({300, 150});
  advance(0.3);
  EXPECT_TRUE(player->controlBarHidden());
  player->touchesBegan({300, 150});
  player->touchesEnded({300, 150});
  advance(0.3);
  EXPECT_FALSE(player->controlBarHidden());
  advance(3);
  EXPECT_TRUE(player->controlBarHidden()) << "hidden again 3 s after showing";

  player->popView();
  advance(1);
  auto second = ready();
  // A height of 20 lies inside the 44-point top bar. The second player is fresh, with its bars
  // showing, so a wrong toggle would hide them.
  second->touchesBegan({300, 20});  // the top bar's empty part
  second->touchesEnded({300, 20});
  advance(0.3);
  EXPECT_FALSE(second->controlBarHidden());
}

TEST_F(MoviePlayerTest, TheEndOfTheLastItemClosesAndTheNextOpeningStartsAtZero) {
  auto player = ready();
  // Playing 101 s runs past the end of the 100 s lesson, and the player closes without any call
  // from the test.
  advance(101);
  EXPECT_TRUE(player->isClosed());
  advance(1);
  ASSERT_EQ(opener->finished.size(), 1u);
  EXPECT_NEAR(opener->finished[0], 1, 0.01);
  EXPECT_EQ(platform::Application::shared().orientation, platform::InterfaceOrientation::Portrait);
  auto again = ready();
  // The finished lesson was stored at nearly 1. The store reads positions that close to the end as
  // 0, so the lesson starts over.
  EXPECT_EQ(again->player->currentTime(), 0);
}

TEST_F(MoviePlayerTest, ResigningPausesAPlayingLessonAndReturningPlaysOnlyThat) {
  auto player = ready();
  platform::MediaSettings::postWillResignActive();
  EXPECT_FALSE(player->isPlaying);
  EXPECT_EQ(player->player->rate(), 0);
  // Returning resumes only what resigning had paused. The second half pauses by hand first, and
  // the same pair of notifications must then start nothing.
  platform::MediaSettings::postDidBecomeActive();
  EXPECT_TRUE(player->isPlaying);
  EXPECT_EQ(player->playBtn->imageForState(platform::ControlStateNormal).name(), "pause_nor.png");

  player->playBtn->tapFromUser();
  EXPECT_FALSE(player->isPlaying);
  platform::MediaSettings::postWillResignActive();
  platform::MediaSettings::postDidBecomeActive();
  EXPECT_FALSE(player->isPlaying) << "a paused lesson stays paused";
  EXPECT_EQ(player->player->rate(), 0);
}

TEST_F(MoviePlayerTest, AnUnknownLengthShowsZeroAndSkipsDoNothing) {
  auto player = open();
  // Ready but with length 0: a position divided by this length would be NaN, so the slider, the
  // labels and the value reported at closing must come out as 0 instead.
  items.at(kLesson)->markReadyToPlay(0);
  advance(2);
  EXPECT_EQ(player->movieProgressSlider->value(), 0);
  EXPECT_EQ(player->currentLable->text, "00:00");
  EXPECT_EQ(player->remainingTimeLable->text, "-00:00");
  player->fastForeardBtn->tapFromUser();
  player->popView();
  advance(1);
  ASSERT_EQ(opener->finished.size(), 1u);
  EXPECT_FALSE(std::isnan(opener->finished[0]));
  EXPECT_EQ(opener->finished[0], 0);
}

TEST_F(MoviePlayerTest, AFailedItemKeepsTheOverlayAndReturnStillClosesAndStores) {
  auto player = open();
  items.at(kLesson)->markFailed("404");
  advance(2);
  EXPECT_TRUE(platform::ProgressHUD::HUDForView(*player->view()));
  // No readiness ever comes, so the return button is the way out. Closing must work without a
  // length and still write the record.
  player->returnBtn->tapFromUser();
  advance(1);
  EXPECT_EQ(opener->finished.size(), 1u);
  EXPECT_EQ(platform::Application::shared().orientation, platform::InterfaceOrientation::Portrait);
  EXPECT_TRUE(std::filesystem::exists(DatabaseManager::pathOfArchiveFile()));
}

TEST_F(MoviePlayerTest, ClosingEndsEveryObservationAndRestoresTheBrightnessAfterTheDismissal) {
  // Set before the player opens, so 0.8 is the value it has to restore. Lowering by 0.3 gives the
  // 0.5 seen until the dismissal ends.
  platform::MediaSettings::shared().setBrightness(0.8);
  auto player = ready();
  player->brightnessAdd(-0.3);
  player->popView();
  EXPECT_NEAR(platform::MediaSettings::shared().brightness(), 0.5, 1e-9)
      << "restored only after the dismissal";
  advance(1);
  EXPECT_NEAR(platform::MediaSettings::shared().brightness(), 0.8, 1e-9);
  // The closed controller is still held by the test, so its label would show any tick that
  // survived. Notifications and a second popView must have no effect on it either.
  const auto label = player->currentLable->text;
  platform::MediaSettings::postWillResignActive();
  platform::MediaSettings::postDidBecomeActive();
  player->popView();
  advance(5);
  EXPECT_EQ(player->currentLable->text, label) << "no tick after closing";
  EXPECT_EQ(opener->finished.size(), 1u) << "closes once";
  EXPECT_FALSE(player->player);
}

TEST_F(MoviePlayerTest, TheGuideShowsOnlyOnTheFirstOpening) {
  auto first = open(kLesson, false);
  ASSERT_TRUE(first->guideButton);
  EXPECT_EQ(first->guideButton->superview(), first->view().get());
  EXPECT_EQ(first->guideButton->imageForState(platform::ControlStateNormal).name(), "player_guide_1136.png");
  first->popView();
  advance(1);
  // The flag is again not set by the helper, so a missing guide means that the first opening
  // stored it.
  auto second = open(kLesson, false);
  EXPECT_FALSE(second->guideButton) << "the flag was set when the guide was shown";
}

TEST_F(MoviePlayerTest, SharingToAPlatformOrToAFriend) {
  auto player = ready();
  player->shareBtn->tapFromUser();
  EXPECT_TRUE(sheet->shown);
  player->shareToNormal(22);
  ASSERT_EQ(sheet->shares.size(), 1u);
  // The address is built from the user ID 77, the video ID 5004 and a final 3, the value also sent
  // as ResourceType to a friend. The number 22 is handed through as the sheet's type.
  EXPECT_EQ(sheet->shares[0], (std::vector<std::string>{
                                  "e卓禾-移动学习利器！", "我在e卓禾给你分享了一个微课程，快来一起学习吧！",
                                  "icon", "http://www.zorbe.test/share/77-5004-3.html", "22"}));
  player->videoID.clear();
  player->shareToNormal(1);
  // An empty video ID leaves its place in the address empty and the dashes remain.
  EXPECT_EQ(sheet->shares[1][3], "http://www.zorbe.test/share/77--3.html");

  player->videoID = "5004";
  player->shareToMyFriend();
  EXPECT_FALSE(sheet->shown);
  ASSERT_EQ(opener->shared.size(), 1u);
  // The comparison is textual and so fixes the order of the keys too, which ordered_json keeps as
  // inserted.
  EXPECT_EQ(opener->shared[0].dump(),
            R"({"accessToken":"token-1","TargetResourceID":"0","ResourceID":"5004","ResourceType":"3"})");
  EXPECT_TRUE(player->isClosed());
}

TEST_F(MoviePlayerTest, TwoItemsMakeOneTimelineAndSeeksStayWithinIt) {
  auto player = MoviePlayerViewController::initLocalMoviePlayerViewControllerWithURLList(
      {kLesson, "http://pic.zorbe.test/video/5005.mp4"}, "");
  platform::UserDefaults::standard().setBool("isFirstOpenMoviePlayerViewController", true);
  root->presentViewController(player, false);
  items.at(kLesson)->markReadyToPlay(60);
  items.at("http://pic.zorbe.test/video/5005.mp4")->markReadyToPlay(40);
  runPending();
  // The two lengths add up to one timeline: 60 + 40 = 100 s.
  EXPECT_EQ(player->movieLength, 100);
  player->movieProgressSlider->setValue(0.75f);
  player->scrubberIsScrolling();
  runPending();
  EXPECT_EQ(player->currentPlayingItem, 1u);
  EXPECT_EQ(player->player->currentItem()->url(), "http://pic.zorbe.test/video/5005.mp4");
  // A slider value of 0.75 means 75 s. The first item covers 60 of them, which leaves 15 s into
  // the second.
  EXPECT_DOUBLE_EQ(player->player->currentTime(), 15);
  player->movieProgressSlider->setValue(1.0f);
  player->scrubberIsScrolling();
  runPending();
  EXPECT_EQ(player->currentPlayingItem, 1u) << "the walk stops at the last item";
  // A value of 1 means 100 s, exactly the end: 60 s are taken off for the first item and the
  // remaining 40 s stay within the last one.
  EXPECT_DOUBLE_EQ(player->player->currentTime(), 40);
}

class MoviePlayerOpenerTest : public AnsweringTest {};

TEST_F(MoviePlayerOpenerTest, ALinkThatIsNoNetworkAddressOpensNothing) {
  auto screen = open(storedPaper({kSingle}), 1);
  // A file address has to be refused before any player is created, so nothing is presented.
  screen->todoLinkClick("file:///etc/lesson.mp4");
  EXPECT_FALSE(nav->presentedViewController());
  screen->todoLinkClick("http://download.zorbe.test/video/5002.mp4");
  auto player = std::dynamic_pointer_cast<MoviePlayerViewController>(nav->presentedViewController());
  ASSERT_TRUE(player);
  // The player does not use the link's host as written: the download host has been replaced by the
  // picture host, and the path is unchanged.
  EXPECT_EQ(player->movieURL(), "http://pic.zorbe.test/video/5002.mp4");
  EXPECT_EQ(player->playRecordKey(), "5002") << "keyed by the lesson, not by the empty title";
  player->videoID.clear();
  // Without a video ID the address itself becomes the key, so positions can still be kept apart.
  EXPECT_EQ(player->playRecordKey(), "http://pic.zorbe.test/video/5002.mp4");
}

}  // namespace
}  // namespace zorbe::test
