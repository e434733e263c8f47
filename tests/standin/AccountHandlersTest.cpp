#include <gtest/gtest.h>

#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "standin/StandinAccounts.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;
using standin::StandinAccounts;

class AccountHandlersTest : public ::testing::Test {
 protected:
  ordered_json signIn(const std::string& name, const std::string& password) {
    return ServiceRequest(endpoints::oauth2_access_token)
        .field("grant_type", ordered_json("password"))
        .field("username", ordered_json(name))
        .field("password", ordered_json(password))
        .runSynchronous()
        .json;
  }
  // Everything but the device code and the grade is fixed. A grade of "(null)" is sent as that
  // literal text and counts as no grade.
  ordered_json temporary(const std::string& code, const std::string& grade) {
    return ServiceRequest(endpoints::oauth2_authtmpuser)
        .query("n", "1")
        .query("gradeid", grade)
        .query("province", "3")
        .query("city", "27")
        .query("checkcode", code)
        .query("wenlitype", "2")
        .query("gradetype", "0")
        .runSynchronous()
        .json;
  }
  ordered_json userInfo(const std::string& token) {
    return ServiceRequest(endpoints::user_getinfo).accessToken(token).runSynchronous().json;
  }
  test::StandinFixture standin;
};

TEST_F(AccountHandlersTest, PasswordAccountSignsInAndItsTokenNamesTheUser) {
  auto refused = signIn(StandinAccounts::kDemoUserName, "wrong");
  EXPECT_NE(refused["msg"], "ok");
  EXPECT_FALSE(refused.contains("accessToken"));

  auto accepted = signIn(StandinAccounts::kDemoUserName, StandinAccounts::kDemoPassword);
  ASSERT_EQ(accepted["msg"], "ok");
  auto user = userInfo(accepted["accessToken"].get<std::string>());
  EXPECT_EQ(user["userId"], 10001);
  EXPECT_EQ(user["username"], StandinAccounts::kDemoUserName);
  EXPECT_EQ(user["Student"]["GradeID"], 7);
  EXPECT_EQ(user["Student"]["GradeName"], "初中一年级");

  // An unknown token is answered with an error object, whose code is a string and not a number.
  auto unknown = userInfo("not-a-token");
  EXPECT_EQ(unknown["error"], "10002");
}

TEST_F(AccountHandlersTest, TemporaryUserIsBoundToItsDeviceCode) {
  EXPECT_NE(temporary("CODE-A", "(null)")["msg"], "ok");  // a new code needs a grade

  auto first = temporary("CODE-A", "12");
  ASSERT_EQ(first["msg"], "ok");
  auto user = userInfo(first["accessToken"].get<std::string>());
  // The domain and the status of -1 tell a temporary user from a registered one.
  EXPECT_EQ(user["domain"], "tmp.com");
  EXPECT_EQ(user["status"], -1);
  EXPECT_EQ(user["province"], "3");
  EXPECT_EQ(user["city"], "27");
  EXPECT_EQ(user["Student"]["WenLiType"], "2");

  // A known code needs no grade: it leads back to the user made for it, with the same id, though
  // the call hands out a token anew.
  auto again = temporary("CODE-A", "(null)");
  ASSERT_EQ(again["msg"], "ok");
  EXPECT_EQ(userInfo(again["accessToken"].get<std::string>())["userId"], user["userId"]);
  auto other = temporary("CODE-B", "3");
  EXPECT_NE(userInfo(other["accessToken"].get<std::string>())["userId"], user["userId"]);
}

TEST_F(AccountHandlersTest, NoticesAreAnArrayForASignedInPupil) {
  auto token = signIn(StandinAccounts::kDemoUserName, StandinAccounts::kDemoPassword)["accessToken"];
  auto notices = ServiceRequest(endpoints::question_GetMissionList)
                     .accessToken(token.get<std::string>())
                     .runSynchronous()
                     .json;
  ASSERT_TRUE(notices.is_array());
  // Has to hold before the first element is read below.
  ASSERT_FALSE(notices.empty());
  EXPECT_TRUE(notices[0].contains("ID"));
  // Only the presence of a slash in the time is required, not a full date format.
  EXPECT_NE(notices[0]["BeginTime"].get<std::string>().find('/'), std::string::npos);
}

}  // namespace
}  // namespace zorbe
