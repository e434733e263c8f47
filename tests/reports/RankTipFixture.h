#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/Single.h"
#include "content/RankCacheFile.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/Sandbox.h"
#include "reports/DoQuestionRank.h"
#include "reports/RankCache.h"
#include "tests/content/ContentFixture.h"
#include "tests/support/ManualTime.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe::test {

// Pupil 7 signed in with a token, the stand-in, a manual clock at 2023-11-15 06:13 in Shanghai
// (today "2023-11-15"), and the banners the tip shows, in order.
class RankTipTest : public ContentTest {
 protected:
  static constexpr const char* kToday = "2023-11-15";
  static constexpr const char* kYesterday = "2023-11-14";
  static constexpr const char* kPath = "/report/getuserdoquestioncountgapinfo";

  void SetUp() override {
    ContentTest::SetUp();
    Single::sharedSingle().systemConfig()->setAccessToken("tip-token-7");
    DoQuestionRank::showBanner = [this](const std::optional<RankBanner>& banner) {
      banners.push_back(banner);
    };
  }
  void TearDown() override {
    RankCacheFile::waitForStores();
    DoQuestionRank::showBanner = nullptr;
    ContentTest::TearDown();
  }

  // Starts the tip and runs the main loop until its refresh has ended and its file is stored.
  void tip() {
    DoQuestionRank::getDoQuestionRank();
    settle();
  }
  static void settle() {
    ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return RankCache::refreshesRunning() == 0; }));
    RankCacheFile::waitForStores();
  }
  static std::filesystem::path file(const std::string& userID = "7") {
    return platform::Sandbox::documents() / "myRank" / (userID + ".plist");
  }
  static void writeFile(const nlohmann::ordered_json& rank, const std::string& userID = "7") {
    writeText(rank.dump(), userID);
  }
  static void writeText(const std::string& text, const std::string& userID = "7") {
    std::filesystem::create_directories(file(userID).parent_path());
    ASSERT_TRUE(platform::writeFileAtomically(file(userID), text));
  }
  static nlohmann::ordered_json readFile(const std::string& userID = "7") {
    auto text = platform::readFile(file(userID));
    return text ? nlohmann::ordered_json::parse(*text) : nlohmann::ordered_json(nullptr);
  }
  // A reply in the service's shape: the ranks first, as an escaped text, then the day count.
  static std::string reply(long long ranking, long long questions, long long day, long long nearlyCount,
                           const nlohmann::ordered_json& ranks) {
    nlohmann::ordered_json body;
    body["DoQuestionCountUserRanks"] = ranks.dump();
    body["MyDayQuestionCount"] = day;
    body["MyRanking"] = ranking;
    body["NearlyRanking"] = ranking > 1 ? ranking - 1 : 2;
    body["NearlyQuestionCount"] = nearlyCount;
    body["MyQuestionCount"] = questions;
    return body.dump();
  }

  ManualTime time_;
  TimeZoneGuard zone_;
  StandinFixture standin_;
  std::vector<std::optional<RankBanner>> banners;
};

}  // namespace zorbe::test
