// The program's report road (report_tab.zorbe): the demo pupil reads the report tab (tip, counts,
// the seeded pupils' rankings, the trend chart and its picture, the empty percentile half), answers
// a homework paper of ten questions and comes back to ten more today and this month's subject,
// whose subject report loads the month's outlines. The test reads what the stand-in was asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "app/DateHelpers.h"
#include "platform/image/Image.h"
#include "platform/store/Sandbox.h"
#include "platform/time/Time.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;

// The values of today's count in the screens the script showed, in order.
std::vector<long long> todayCounts(const std::string& output) {
  std::vector<long long> counts;
  const std::regex shown(R"re(#todayCount[^\n]*?"([0-9]+)")re");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), shown); it != std::sregex_iterator();
       ++it)
    counts.push_back(std::stoll((*it)[1]));
  return counts;
}

TEST(ReportTabRoad, TheTabsFiguresChartAndSubjectReportThroughTheProgram) {
  test::StandinFixture standin;
  const auto paperID =
      standin.giveHomework(R"({"username":"13800000000","examType":6,"teacher":"王","paperName":"十题小测",
                              "count":10,"generate":{"pointID":7202011,"templateID":1,"pictures":0}})");
  ASSERT_TRUE(paperID);

  const fs::path folder = platform::Sandbox::makeTemporaryRoot();
  const fs::path script = test::e2eFile("report_tab.zorbe");
  const test::ProgramRun run = test::runProgramIn(folder, script, standin.port());
  ASSERT_EQ(run.status, 0) << run.output;

  // Ten more questions today between the two visits.
  const auto counts = todayCounts(run.output);
  ASSERT_EQ(counts.size(), 2u) << run.output;
  EXPECT_EQ(counts[1], counts[0] + 10);

  // The chart's picture: the landscape graph at two pixels a point.
  const auto picture = platform::Image::readFile(folder / "trend.png");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 1136);
  EXPECT_EQ(picture->pixelHeight(), 640);
  // The drawn line and its points show in the line's blue.
  int blue = 0;
  for (int y = 0; y < picture->pixelHeight(); y += 2)
    for (int x = 0; x < picture->pixelWidth(); x += 2) {
      const auto c = picture->pixel(x, y);
      blue += std::abs(c.red255() - 52) < 20 && std::abs(c.green255() - 152) < 20 &&
              std::abs(c.blue255() - 219) < 20;
    }
  EXPECT_GT(blue, 50);

  // The requests, each query in the service's order with the token last.
  const auto query = [](const standin::StandinRequest& r) { return r.target.substr(r.target.find('?') + 1); };
  const auto topic = standin.requestsTo("/report/gettopicranking");
  ASSERT_GE(topic.size(), 4u);
  EXPECT_TRUE(query(topic[0]).starts_with("type=0&count=30&accessToken=") ||
              query(topic[0]).starts_with("type=2&count=30&accessToken="))
      << topic[0].target;
  const auto friends = standin.requestsTo("/report/getusersdoquestionrank");
  ASSERT_GE(friends.size(), 2u);
  EXPECT_TRUE(query(friends[0]).starts_with("pageIndex=1&pageSize=100&accessToken="));
  const auto trend = standin.requestsTo("/report/getnearlydaysranking");
  ASSERT_GE(trend.size(), 2u);
  EXPECT_TRUE(std::regex_match(
      query(trend[0]), std::regex(R"(startdate=\d{4}-\d\d-01&enddate=\d{4}-\d\d-\d\d&accessToken=.+)")))
      << trend[0].target;
  // The six-month window and the month bar's month: this month and the next.
  const auto now = platform::time::now();
  const auto first = monthStartDate(now);
  const std::string begin = dateStringWithFormat(dateByAddingMonths(first, -5), "yyyyMM");
  const std::string thisMonth = dateStringWithFormat(first, "yyyyMM");
  const std::string next = dateStringWithFormat(dateByAddingMonths(first, 1), "yyyyMM");
  const auto subjects = standin.requestsTo("/report/mysubjectgrouppr");
  ASSERT_GE(subjects.size(), 2u);
  EXPECT_EQ(query(subjects[0]).rfind("begindate=" + begin + "&enddate=" + next + "&accessToken=", 0), 0u)
      << subjects[0].target;
  const auto outlines = standin.requestsTo("/report/getusersubjectgoodandbadoutlineprs");
  ASSERT_FALSE(outlines.empty());
  EXPECT_EQ(query(outlines.front()).rfind("subjectid=0&begindate=" + begin + "&enddate=" + next, 0), 0u);
  EXPECT_EQ(query(outlines.back())
                .rfind("subjectid=202&begindate=" + thisMonth + "&enddate=" + next + "&accessToken=", 0),
            0u)
      << outlines.back().target;
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zorbe
