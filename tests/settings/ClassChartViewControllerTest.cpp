#include <gtest/gtest.h>

#include "app/ServiceRequest.h"
#include "app/SystemConfig.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/text/Base64.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "settings/ClassChartViewController.h"
#include "standin/StandinAccounts.h"
#include "standin/handlers/StandinEndpoints.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TimeZoneGuard.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;
using platform::Base64;
using standin::StandinLessons;
using standin::StandinScript;

std::string codeOf(const std::string& json) { return Base64::encode(json); }

// The code counts only if the Base64 decodes to valid UTF-8 JSON, the JSON is an object, and its
// "T" is the text "09". The number 9 or an array around the right object is refused.
TEST(LessonCodes, OnlyBase64OfAJsonObjectWithTheTextT09IsALessonCode) {
  const struct {
    const char* name;
    std::string text;
    bool lesson;
  } rows[] = {
      {"T 09", codeOf(R"({"T":"09","LessonID":5})"), true},
      {"T 08", codeOf(R"({"T":"08","LessonID":5})"), false},
      {"number 9", codeOf(R"({"T":9})"), false},
      {"no T", codeOf(R"({"LessonID":5})"), false},
      {"not Base64", "这不是二维码", false},
      {"Base64 without padding", "eyJUIjoiMDkifQ", false},
      {"no JSON", codeOf("T=09"), false},
      {"array", codeOf(R"([{"T":"09"}])"), false},
      {"not UTF-8", codeOf("{\"T\":\"09\",\"x\":\"\xff\xfe\"}"), false},
      {"empty", "", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ClassChartViewController::isLessonCode(row.text), row.lesson) << row.name;
  // Ten bytes encode to sixteen characters with two padding signs. The row without padding holds
  // this same text less the "==", so it is refused for the missing padding alone.
  EXPECT_EQ(codeOf(R"({"T":"09"})"), "eyJUIjoiMDkifQ==");
}

// A lesson from 08:30 to 10:00 on 2 March 2015 (UTC+8).
TEST(LessonCodes, TheLessonsDateAndTimeRows) {
  // The expected texts are local times, so the zone is fixed first. 1425256200 seconds is 00:30
  // UTC, which is 08:30 at UTC+8; the end lies 5400 seconds later, at 10:00.
  test::TimeZoneGuard zone;
  const ordered_json lesson = {{"StartTime", "/Date(1425256200000+0800)/"},
                               {"EndTime", "/Date(1425261600000+0800)/"}};
  EXPECT_EQ(AlertMsgView::dateText(lesson), "2015-03-02");
  EXPECT_EQ(AlertMsgView::timeText(lesson), "08:30~10:00");
}

// The timetable pushed on a stack, with the demo pupil's token at the stand-in.
class ClassChartViewControllerTest : public test::UiTest {
 protected:
  // The token is issued from the server's own store, and it is set before the push because the
  // page's address contains it. The members are already initialised when this body runs, so the
  // window and stack exist.
  ClassChartViewControllerTest() {
    database.config()->setAccessToken(
        standin::StandinAccounts::issueToken(standin.server().store(), "10001"));
    nav->pushViewController(screen, false);
    settle();
  }
  // Popups, overlay and the forced network state outlive the fixture. A test that switches the
  // network off relies on this to switch it on again.
  ~ClassChartViewControllerTest() override {
    platform::ButtonPopup::dismissAllForTesting();
    platform::ProgressHUD::dismiss();
    platform::Reachability::setForcedOff(false);
  }
  void settle() {
    // A screen without a web view has nothing to load, so it counts as loaded.
    platform::RunLoop::main().runUntil([&] { return !screen->webView || !screen->webView->isLoading(); });
    // The queues are waited for before runPending(), so that anything they hand on is pending by
    // then.
    platform::waitForGlobalQueues();
    runPending();
  }
  // The alert shown (title and message), closed; empty when none.
  std::pair<std::string, std::string> alert() {
    // With several alerts the last one wins. Popups of other kinds are closed too, though they are
    // not reported.
    std::pair<std::string, std::string> shown;
    for (auto& popup : platform::ButtonPopup::shownPopups())
      if (auto a = std::dynamic_pointer_cast<platform::AlertView>(popup)) shown = {a->title, a->message};
    platform::ButtonPopup::dismissAllForTesting();
    return shown;
  }
  // Panels come in subview order, so with two of them index 0 is the lower and older one.
  std::vector<std::shared_ptr<AlertMsgView>> panels() const {
    std::vector<std::shared_ptr<AlertMsgView>> found;
    for (const auto& view : screen->view()->subviews())
      if (auto panel = std::dynamic_pointer_cast<AlertMsgView>(view)) found.push_back(panel);
    return found;
  }
  // An overlay that exists but is no longer showing gives the empty text, as does none at all.
  std::string overlay() {
    auto hud = platform::ProgressHUD::current();
    return hud && hud->isShowing() ? hud->labelText() : std::string();
  }
  void scan(const std::string& code) {
    screen->scanned(code);
    settle();
  }

  // The order of these members matters: they are initialised from top to bottom, and the window's
  // initialiser uses the navigation controller declared before it.
  test::TimeZoneGuard zone;
  DatabaseSandbox database;
  test::StandinFixture standin;
  std::shared_ptr<ClassChartViewController> screen = std::make_shared<ClassChartViewController>();
  std::shared_ptr<platform::NavigationController> nav =
      std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
  std::shared_ptr<platform::Window> window = [this] {
    auto w = std::make_shared<platform::Window>();
    nav->setNavigationBarHidden(true);
    w->setRootViewController(nav);
    w->makeKeyAndVisible();
    return w;
  }();
};

// The month's page comes from the web site with the token encoded in its address; the demo
// lesson shows "未签到" until it is confirmed.
TEST_F(ClassChartViewControllerTest, TheMonthsPageAndTheDemoLessonsCheckIn) {
  ASSERT_EQ(standin.requestsTo("/month/" + database.config()->accessToken()).size(), 1u);
  EXPECT_TRUE(driver.screenContains("未签到"));
  scan(StandinLessons::code(StandinLessons::kDemoLesson));
  auto shown = panels();
  ASSERT_EQ(shown.size(), 1u);
  // True means the panel offers the lesson for confirming; the failure form gives false.
  EXPECT_TRUE(shown[0]->isNeedCallDelegate());
  EXPECT_TRUE(driver.screenContains("王老师"));
  ASSERT_TRUE(driver.tap(*driver.find("确认上课")));
  settle();
  // Confirming closes the panel, and the outcome is told by the overlay.
  EXPECT_TRUE(panels().empty());
  EXPECT_EQ(overlay(), ClassChartViewController::kConfirmed);
  auto confirmed = standin.requestsTo("/file/addresource");
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_EQ(confirmed[0].json(), (ordered_json{{"code", StandinLessons::code(StandinLessons::kDemoLesson)},
                                               {"content", ""},
                                               {"accessToken", database.config()->accessToken()}}));
  // Reopened, the page is fetched again (never from the cache) and shows the check-in.
  nav->popViewControllerAnimated(false);
  // The member itself is replaced, because settle(), panels() and scan() work on it; a local
  // screen would leave them looking at the popped one.
  screen = std::make_shared<ClassChartViewController>();
  nav->pushViewController(screen, false);
  settle();
  EXPECT_TRUE(driver.screenContains("已签到"));
  // The same code again: the service says why not.
  scan(StandinLessons::code(StandinLessons::kDemoLesson));
  ASSERT_EQ(panels().size(), 1u);
  EXPECT_FALSE(panels()[0]->isNeedCallDelegate());
  EXPECT_TRUE(driver.screenContains("信息验证失败!"));
}

TEST_F(ClassChartViewControllerTest, ACodeThatIsNoLessonCodeAlertsAndSendsNothing) {
  // A wrong "T", text that is no Base64 and a number in place of the text fail the local check,
  // before a lookup is made.
  for (const std::string& code : {codeOf(R"({"T":"08"})"), std::string("not base64"), codeOf(R"({"T":9})")}) {
    scan(code);
    EXPECT_EQ(alert(), std::make_pair(std::string("上课确认失败！"),
                                      std::string(ClassChartViewController::kNotALessonCode)));
  }
  // The code scanned next is a valid one, so it passes the local check and it is the missing
  // network that stops it.
  platform::Reachability::setForcedOff(true);
  scan(StandinLessons::code(StandinLessons::kDemoLesson));
  EXPECT_EQ(overlay(), "请连接网络后重试！");
  // Covers the three refused codes and the scan without network together.
  EXPECT_TRUE(standin.requestsTo("/file/getresourceinfo").empty());
}

// What each lookup reply shows; the code goes as sent, only as a body value.
TEST_F(ClassChartViewControllerTest, LookupRepliesAndWhatTheyShow) {
  const std::string code = StandinLessons::code(StandinLessons::kDemoLesson);
  const struct {
    const char* name;
    StandinScript reply;
    const char* alertMessage;  // null: no alert
    bool lesson;               // the panel offers the lesson (else its failure form)
    const char* message;       // the failure form's message
  } rows[] = {
      {"error", StandinScript::json({{"error", "1"}, {"errormsg", "二维码无效"}}), "二维码无效", false, ""},
      {"error without message", StandinScript::json({{"error", "1"}}), "", false, ""},
      {"IsCheck text 1",
       StandinScript::json({{"IsCheck", "1"},
                            {"SubjecyName", "物理"},
                            {"TeacherName", "李老师"},
                            {"StartTime", "/Date(1425256200000+0800)/"},
                            {"EndTime", "/Date(1425261600000+0800)/"}}),
       nullptr, true, ""},
      {"IsCheck number 1", StandinScript::json({{"IsCheck", 1}, {"SubjecyName", "物理"}}), nullptr, true, ""},
      {"IsCheck 0", StandinScript::json({{"IsCheck", 0}, {"Msg", "不是今天的课程"}}), nullptr, false,
       "不是今天的课程"},
      {"no JSON", StandinScript::text("<html>error</html>", 500), nullptr, false, ""},
      {"transport failure", StandinScript::dropped(), nullptr, false, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Drops the former row's requests, so exactly one lookup is expected for this row.
    standin.server().clearRequests();
    standin.script("/file/getresourceinfo", row.reply);
    scan(code);
    auto sent = standin.requestsTo("/file/getresourceinfo");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json(),
              (ordered_json{{"code", code}, {"accessToken", database.config()->accessToken()}}));
    EXPECT_TRUE(sent[0].query.empty());
    // Null and empty differ here: an error without a message still raises an alert, with an empty
    // text.
    if (row.alertMessage) {
      EXPECT_EQ(alert(), std::make_pair(std::string("提示"), std::string(row.alertMessage)));
      EXPECT_TRUE(panels().empty());
      continue;
    }
    auto shown = panels();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->isNeedCallDelegate(), row.lesson);
    EXPECT_EQ(driver.screenContains(row.lesson ? "确认上课" : "信息验证失败!"), true);
    // An empty message means there is nothing further to look for, not that the form must be
    // blank.
    if (*row.message) {
      EXPECT_TRUE(driver.screenContains(row.message));
    }
    // This is the row whose reply has both times, so the date and time texts are looked for here
    // alone.
    if (std::string(row.name) == "IsCheck text 1") {
      EXPECT_TRUE(driver.screenContains("2015-03-02"));
      EXPECT_TRUE(driver.screenContains("08:30~10:00"));
    }
    // Cancelling takes the panel away; otherwise the next row would find two. It also sends no
    // confirmation, as the check after the loop shows.
    shown[0]->cancelBtnClick();
  }
  EXPECT_TRUE(standin.requestsTo("/file/addresource").empty());
}

// The reply must be JSON and a string: "ok" with its quotes confirms, while the bare word, an
// object holding it or a lost connection does not.
TEST_F(ClassChartViewControllerTest, OnlyTheJsonStringOkConfirms) {
  const struct {
    const char* name;
    StandinScript reply;
    bool confirmed;
  } rows[] = {
      {"the string ok", StandinScript::text("\"ok\""), true},
      {"bare ok", StandinScript::text("ok"), false},
      {"an object", StandinScript::json({{"msg", "ok"}}), false},
      {"transport failure", StandinScript::dropped(), false},
  };
  // Scripted once for the four scans of the loop, unlike the confirmation reply, which is set anew
  // for each row.
  standin.script("/file/getresourceinfo", StandinScript::json({{"IsCheck", 1}}), true);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    standin.script("/file/addresource", row.reply);
    scan(StandinLessons::code(StandinLessons::kDemoLesson));
    // Finding one panel each time also shows that a failed confirmation closes its panel, as
    // leftovers would add up.
    ASSERT_EQ(panels().size(), 1u);
    panels()[0]->sureBtnClick();
    settle();
    EXPECT_EQ(overlay(),
              row.confirmed ? ClassChartViewController::kConfirmed : ClassChartViewController::kNotConfirmed);
    // Removes this row's text, so the next row cannot pass on an old overlay.
    platform::ProgressHUD::dismiss();
  }
}

// Two scans, two panels one over the other: each confirms the lesson its own lookup found.
TEST_F(ClassChartViewControllerTest, EachOfTwoPanelsConfirmsItsOwnLesson) {
  // The code expected for the lesson created below. The assertion on the reply makes sure the
  // server really gave it this code before it is scanned.
  const auto added = standin::StandinLessons::code(2);
  auto reply = platform::HttpRequest::requestWithURL("http://api.zorbe.test/_standin/lessons");
  reply->setRequestMethod("POST");
  reply->addRequestHeader("Content-type", "application/json");
  reply->appendPostData(R"({"userID":"10001","subject":"英语","teacher":"张老师"})");
  reply->startSynchronous();
  ASSERT_EQ(ordered_json::parse(reply->responseString())["code"], added);
  scan(StandinLessons::code(StandinLessons::kDemoLesson));
  // Scanned while the first panel is still open, so a code kept once per screen would now be the
  // second lesson's.
  scan(added);
  auto shown = panels();
  ASSERT_EQ(shown.size(), 2u);
  shown[0]->sureBtnClick();  // the lower one: the first lookup's
  settle();
  auto confirmed = standin.requestsTo("/file/addresource");
  ASSERT_EQ(confirmed.size(), 1u);
  // The lower panel was pressed after the second lookup, yet the first lesson's code must go out.
  EXPECT_EQ(confirmed[0].json()["code"], StandinLessons::code(StandinLessons::kDemoLesson));
  EXPECT_EQ(overlay(), ClassChartViewController::kConfirmed);
  ASSERT_EQ(panels().size(), 1u);
  panels()[0]->cancelBtnClick();
  settle();
  // Still the one request from before: cancelling the second panel confirms nothing.
  EXPECT_EQ(standin.requestsTo("/file/addresource").size(), 1u);
}

}  // namespace
}  // namespace zorbe
