/*
 * Tests signing in to a lesson with its code: looking the lesson up, confirming attendance once,
 * and the month page that shows the result. The service runs on a manual clock, because whether a
 * lesson can be confirmed depends on the current day. Lessons beyond the demo one are added
 * through a control endpoint, whose reply holds the code for the later calls.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/text/Base64.h"
#include "standin/StandinAccounts.h"
#include "standin/handlers/StandinEndpoints.h"
#include "tests/standin/StandinCalls.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::standin {
namespace {

using nlohmann::ordered_json;
using test::call;
using test::post;

// The service's clock at 2015-03-02 09:00 UTC+8.
class LessonHandlersTest : public ::testing::Test {
 protected:
  static StandinServer::Options at(long long epochSeconds) {
    StandinServer::Options options;
    options.clock =
        std::make_shared<platform::ManualClock>(platform::TimePoint{std::chrono::seconds{epochSeconds}});
    return options;
  }
  // Must be declared before the tokens: members are initialised in this order, and the tokens are
  // issued from its store.
  zorbe::test::StandinFixture standin{at(1425258000)};
  std::string token = StandinAccounts::issueToken(standin.server().store(), "10001");
  std::string otherToken = StandinAccounts::issueToken(standin.server().store(), "20001");
  ordered_json lookUp(const std::string& code, const std::string& as) {
    return post("/file/getresourceinfo", {{"code", code}, {"accessToken", as}});
  }
  // Returns the raw body, since the reply is a bare JSON string and the tests compare it with its
  // quotes.
  std::string confirm(const std::string& code, const std::string& as) {
    return call("POST", "/file/addresource",
                ordered_json({{"code", code}, {"content", ""}, {"accessToken", as}}).dump())
        .body;
  }
  ordered_json addLesson(const ordered_json& body) { return post("/_standin/lessons", body); }
};

TEST_F(LessonHandlersTest, TheDemoLessonIsTodaysAndConfirmsOnce) {
  const std::string code = StandinLessons::code(StandinLessons::kDemoLesson);
  // A code is Base64 over a small JSON object that names the lesson.
  EXPECT_EQ(platform::Base64::decode(code), R"({"T":"09","LessonID":1})");
  // The clock stands at 1425258000 seconds. The lesson starts 1800 seconds earlier, at 08:30, and
  // ends 3600 seconds later, at 10:00, so it is under way.
  EXPECT_EQ(lookUp(code, token), (ordered_json{{"IsCheck", 1},
                                               {"StartTime", "/Date(1425256200000+0800)/"},
                                               {"EndTime", "/Date(1425261600000+0800)/"},
                                               {"SubjecyName", "数学"},
                                               {"TeacherName", "王老师"}}));
  EXPECT_EQ(confirm(code, token), "\"ok\"");
  EXPECT_EQ(confirm(code, token), "\"error\"");
  // Once confirmed, the lesson is still found but can't be confirmed again, and a message says so.
  EXPECT_EQ(lookUp(code, token)["IsCheck"], 0);
  EXPECT_TRUE(lookUp(code, token)["Msg"].is_string());
}

TEST_F(LessonHandlersTest, LookupsThatFindNoLessonToConfirm) {
  const std::string demo = StandinLessons::code(StandinLessons::kDemoLesson);
  EXPECT_EQ(lookUp(demo, "nobody")["error"], "10002");
  EXPECT_TRUE(lookUp(demo, "nobody")["errormsg"].is_string());
  // Text that is no lesson code, another "T" value, an unknown lesson and an empty code are all
  // answered alike.
  for (const std::string& code :
       {std::string("garbage"), platform::Base64::encode(R"({"T":"08","LessonID":1})"),
        StandinLessons::code(999), std::string()}) {
    EXPECT_EQ(lookUp(code, token), (ordered_json{{"error", "1"}, {"errormsg", "二维码无效"}})) << code;
    EXPECT_EQ(confirm(code, token), "\"error\"") << code;
  }
  // Another pupil's lesson, and one of tomorrow.
  EXPECT_EQ(lookUp(demo, otherToken)["IsCheck"], 0);
  // The code itself is valid here, so the lookup gives IsCheck 0 and not the invalid-code error,
  // but confirming fails just the same.
  EXPECT_EQ(confirm(demo, otherToken), "\"error\"");
  // Counted from the manual clock's day, so the lesson falls on 2015-03-03.
  const auto tomorrow =
      addLesson({{"userID", "10001"}, {"daysFromToday", 1}, {"start", "14:00"}, {"end", "15:30"}});
  ASSERT_EQ(tomorrow["msg"], "ok");
  EXPECT_EQ(lookUp(tomorrow["code"], token)["IsCheck"], 0);
  EXPECT_EQ(confirm(tomorrow["code"], token), "\"error\"");
  EXPECT_EQ(confirm(demo, "nobody"), "\"error\"");
  EXPECT_EQ(addLesson({{"userID", "nobody"}})["error"], "invalid_request");
  // A lesson must not end before it starts.
  EXPECT_EQ(addLesson({{"userID", "10001"}, {"start", "10:00"}, {"end", "09:00"}})["error"],
            "invalid_request");
}

TEST_F(LessonHandlersTest, TheMonthPageListsTheLessonsAndIsNeverStored) {
  // The pupil is named by token here instead of by id, and no times are given. The lesson can be
  // confirmed at once, so the defaults place it on the current day.
  const auto added = addLesson({{"accessToken", token}, {"subject", "英语"}, {"teacher", "张老师"}});
  ASSERT_EQ(added["msg"], "ok");
  confirm(added["code"], token);
  // The request is built by hand because the test needs the response header too.
  auto request = platform::HttpRequest::requestWithURL("http://api.zorbe.test/month/" + token);
  request->startSynchronous();
  EXPECT_EQ(request->responseStatusCode(), 200);
  EXPECT_EQ(request->responseHeader("Cache-Control"), "no-store");
  const std::string page = request->responseString();
  // The demo lesson was not confirmed in this test and the added one was, so the page has to show
  // both states.
  EXPECT_NE(page.find("2015-03-02 08:30~10:00</td><td>数学</td><td>王老师</td><td>未签到"), std::string::npos)
      << page;
  EXPECT_NE(page.find("<td>英语</td><td>张老师</td><td>已签到"), std::string::npos) << page;
  EXPECT_EQ(call("GET", "/month/nobody").status, 401);
}

}  // namespace
}  // namespace zorbe::standin
