// The mission centre's refresh (the tile list of the pupil) over 5,000 papers of the pupil, 5,000 of
// another pupil and 300 notices, against a bare baseline running the same five queries with
// statements prepared once and reading every column as text, in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/DataBase.h"
#include "app/SqlStatement.h"
#include "bench/BenchPupil.h"
#include "bench/RatioReporter.h"
#include "content/Paper.h"
#include "platform/store/Sandbox.h"
#include "platform/time/Time.h"
#include "practice/MissionCenterViewController.h"
#include "social/MessageNotice.h"

namespace zorbe {
namespace {

constexpr int kPapers = 5000;
constexpr int kNotices = 300;
// Read once at start-up and shared by the seeded rows, the measured refresh and the baseline's
// bounds, so the set of matching rows stays the same however long the run takes.
const platform::time::Date kNow = platform::time::now();

// The fields run from year down to second at fixed width, so comparing two of these texts in SQL
// compares their times. A negative argument gives a time after kNow.
std::string timeText(long long secondsAgo) {
  return platform::time::format(kNow - std::chrono::seconds(secondsAgo), "yyyy-MM-dd HH:mm:ss");
}

// Both users get the same paper IDs, 100000 to 104999, so only userID tells their papers apart,
// and user 8's half is there to be filtered out. One transaction spans every insert, which spares
// a commit per row.
void populate() {
  sqlite3* db = DataBase::openDB();
  DataBase::Transaction transaction(db);
  // The cycles of 5 (kind), 3 (complete) and 7 (has questions) share no factor, so every
  // combination turns up within 105 papers. Paper 21, for example, has kind "0", is complete and
  // has no questions.
  const char* kinds[] = {"0", "0", "6", "7", "21"};
  for (const char* user : {"7", "8"}) {
    for (int i = 0; i < kPapers; ++i) {
      Paper paper;
      paper.paperID = std::to_string(100000 + i);
      paper.userID = user;
      paper.subjectID = "202";
      paper.examType = kinds[i % 5];
      paper.teacherName = paper.examType == "6" || paper.examType == "7" ? "王" : "";
      // With 1,500 seconds between papers, the 30-day bound of 2,592,000 seconds falls at i =
      // 1728; later papers are too old for the baseline's queries, which therefore reject about
      // two thirds of them by date.
      paper.createTime = timeText(static_cast<long long>(i) * 1500);  // over about 87 days
      paper.isComplete = i % 3 == 0 ? "1" : "0";
      paper.hasQuestion = i % 7 == 0 ? "0" : "1";
      paper.hasAllQues = "1";
      paper.questionCount = "10";
      paper.unFinishCount = "10";
      paper.paperName = "练习";
      Paper::AddPaperToSQLFormUserID(user, paper);
    }
  }
  for (int i = 0; i < kNotices; ++i) {
    MessageNotice notice;
    notice.NoticeID = std::to_string(5000 + i);
    notice.UserID = "7";
    notice.TypeID = "3";
    notice.Title = "通知";
    notice.BeginTime = timeText(86400LL * (i % 40));
    // The end lies 10 - i % 20 days before kNow: 10 days past for remainder 0, kNow itself for 10,
    // 9 days ahead for 19. Only remainders 11 to 19 are still running, and of those the even ones
    // are unread, which leaves 60 of the 300 notices for the baseline's query.
    notice.EndTime = timeText(-86400LL * (i % 20) + 86400LL * 10);
    notice.CreateTime = notice.BeginTime;
    notice.IsRead = i % 2 == 0 ? "0" : "1";
    MessageNotice::AddMessageNoticeToSQLFromModel(notice);
  }
  transaction.commit();
}

void BM_CentreRefresh(benchmark::State& state) {
  for (auto _ : state) {
    // Passing kNow instead of the current time makes each iteration ask for the same window as the
    // baseline.
    auto tiles = MissionCenterViewController::tileRecords("7", kNow);
    benchmark::DoNotOptimize(tiles);
  }
}

// The five queries, prepared once, every row read as texts.
struct Raw {
  sqlite3_stmt* statement = nullptr;
  std::vector<std::string> values;
  // The bound texts are kept beside the statement because each run binds them again; their order
  // must follow the question marks in the SQL.
  Raw(sqlite3* db, const std::string& sql, std::vector<std::string> bound) : values(std::move(bound)) {
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  }
  ~Raw() { sqlite3_finalize(statement); }
  // The destructor finalizes the statement, so a copy would finalize the same handle twice.
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;
  std::size_t run(std::vector<std::vector<std::string>>& rows) {
    // A statement that has been stepped must be reset before SQLite accepts new bindings or starts
    // again from the first row.
    sqlite3_reset(statement);
    for (std::size_t i = 0; i < values.size(); ++i)
      sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
    std::size_t n = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        // SQLite returns a null pointer for a NULL column, stored here as an empty text. The
        // pointer lasts only until the next step, hence the copy into the row.
        const auto* text = sqlite3_column_text(statement, c);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
      rows.push_back(std::move(row));
      ++n;
    }
    return n;
  }
};

void BM_CentreRefreshBaseline(benchmark::State& state) {
  sqlite3* db = DataBase::openDB();
  // The lower bound is 30 days of 86,400 seconds before kNow; both bounds are formatted once,
  // outside the measured loop.
  const std::string start = timeText(2592000), now = timeText(0);
  const std::string papers =
      "select * from Paper where userID=? and hasQuestion='1' and hasAllQues='1' and createTime>=? ";
  // Raw can be neither copied nor moved, so the vector holds pointers to it.
  std::vector<std::unique_ptr<Raw>> queries;
  queries.push_back(std::make_unique<Raw>(
      db,
      "select * from MessageNotice where UserID=? and BeginTime<? and EndTime>? and IsRead='0'"
      " order by BeginTime desc",
      std::vector<std::string>{"7", now, now}));
  queries.push_back(std::make_unique<Raw>(db, papers + "and examType='21' order by createTime desc",
                                          std::vector<std::string>{"7", start}));
  // These rows are a subset of the previous query's, so an unfinished paper of kind 21 is read
  // twice per iteration.
  queries.push_back(
      std::make_unique<Raw>(db, papers + "and examType='21' and isComplete='0' order by createTime desc",
                            std::vector<std::string>{"7", start}));
  // ifnull makes a missing teacher count as an empty one, so both are left out. Among the seeded
  // papers this keeps kinds 6 and 7.
  queries.push_back(std::make_unique<Raw>(
      db, papers + "and isComplete='0' and ifnull(teacherName,'')!='' order by createTime desc",
      std::vector<std::string>{"7", start}));
  queries.push_back(
      std::make_unique<Raw>(db, papers + "and examType='0' and isComplete='0' order by createTime desc",
                            std::vector<std::string>{"7", start}));
  for (auto _ : state) {
    // A fresh vector per iteration keeps the cost of building and freeing the rows inside the
    // measurement.
    std::vector<std::vector<std::string>> rows;
    for (auto& query : queries) query->run(rows);
    benchmark::DoNotOptimize(rows);
  }
}

// The reporter in main pairs the two benchmarks by these names, so renaming a function means
// changing its string there too.
BENCHMARK(BM_CentreRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CentreRefreshBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zorbe

int main(int argc, char** argv) {
  using namespace zorbe;
  const auto root = platform::Sandbox::makeTemporaryRoot();
  bench::signInBenchPupil(root)->setChosenSubjects(R"({"数学":"1"})");
  populate();

  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter(
      std::vector<std::pair<std::string, std::string>>{{"BM_CentreRefresh", "BM_CentreRefreshBaseline"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The database is closed before its directory is removed; the error_code overload then reports a
  // failed removal without throwing, so clean-up cannot abort the run.
  DataBase::closeDB();
  std::error_code error;
  std::filesystem::remove_all(root, error);
  return 0;
}
