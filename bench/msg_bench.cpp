// The message store at 2,000 and 20,000 stored rows: storing a fetch of 1,000 new messages (each
// tested and inserted once) against the bare inserts of the same rows in one transaction, and
// building the message centre's rows for a pupil with 200 chat partners against one indexed read
// of the pupil's rows, in the same run. The ratios are printed last; they should stay flat as the
// store grows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/DataBase.h"
#include "app/ServiceRequest.h"
#include "app/SqlStatement.h"
#include "bench/BenchPupil.h"
#include "bench/RatioReporter.h"
#include "platform/store/Sandbox.h"
#include "social/MsgModel.h"

namespace zorbe {
namespace {

const std::string kPupil = "7";
constexpr int kPartners = 200;
constexpr int kFetched = 1000;
// Counts only the rows growTo added. Fetched rows are deleted after each iteration and never enter
// it, so it stays true between benchmarks.
int storedRows = 0;
// Reaches 20,001 once the store holds 20,000 rows, far below the 1,000,000 where the fetched IDs
// begin, so the two ranges never meet.
long long nextID = 1;

// Every row starts unread, and `minute` counts from 2015-09-01 00:00. Minute 1500 gives day 1 + 1,
// hour 25 % 24 = 1 and minute 0, so "2015-09-02 01:00:00". The day wraps after 28, beyond the
// 19,999 minutes used here.
MsgModel row(long long id, const std::string& from, const std::string& to, const std::string& type,
             const std::string& parent, int minute) {
  MsgModel m;
  m.MsgID = std::to_string(id);
  m.FromUser = from;
  m.ToUser = to;
  m.MsgType = type;
  m.ParentID = parent;
  m.IsRead = "0";
  char time[32];
  std::snprintf(time, sizeof time, "2015-09-%02d %02d:%02d:00", 1 + minute / 1440 % 28, minute / 60 % 24,
                minute % 60);
  m.CreateTime = time;
  m.MsgContent = "消息 " + m.MsgID;
  m.otherName = "同学" + from;
  return m;
}

// The pupil's chats with 200 partners (a root and a reply each) and an announcement, once; then
// other users' rows until the store holds `rows`.
void growTo(int rows) {
  DataBase::Transaction transaction(DataBase::openDB());
  if (storedRows == 0) {
    for (int p = 0; p < kPartners; ++p) {
      const std::string partner = std::to_string(20000 + p);
      const long long root = nextID++;
      MsgModel::AddMsgToSQLFromModel(row(root, partner, kPupil, "1", "0", p));
      // The reply names the root as its parent and is one minute younger, which makes it the newer
      // message of the chat.
      MsgModel::AddMsgToSQLFromModel(row(nextID++, kPupil, partner, "1", std::to_string(root), p + 1));
      storedRows += 2;
    }
    MsgModel::AddMsgToSQLFromModel(row(nextID++, "1", kPupil, "0", "0", 5));
    ++storedRows;
  }
  // The first block leaves 401 rows, so the first size adds 1,599 here. They go to 500 other
  // users, 30000 to 30499, and none is to or from the pupil, whose own rows stay at 401 while the
  // store grows.
  for (; storedRows < rows; ++storedRows) {
    MsgModel::AddMsgToSQLFromModel(
        row(nextID++, "1", std::to_string(30000 + storedRows % 500), "0", "0", storedRows));
  }
  transaction.commit();
}

nlohmann::ordered_json fetchReply() {
  nlohmann::ordered_json reply = nlohmann::ordered_json::array();
  for (int i = 0; i < kFetched; ++i) {
    reply.push_back({{"ID", 1'000'000 + i},
                     {"RefferID", 0},
                     {"CreateTime", "/Date(1400000000000+0800)/"},
                     {"FromUser", 1},
                     {"ToUser", 7},
                     {"MsgType", 0},
                     {"MsgContent", "新消息"},
                     {"IsRead", 0},
                     {"RealName", "系统"}});
  }
  return reply;
}

// The cast makes the comparison numeric. Compared as text, "5" sorts after "1000000", and seeded
// rows would be deleted as well.
void removeFetched() {
  executeSql(DataBase::openDB(), "delete from MsgItem where cast(MsgID as integer) >= 1000000");
}

void BM_StoreFetch(benchmark::State& state) {
  growTo(static_cast<int>(state.range(0)));
  // The outcome is built by hand and marked as succeeded, so the measurement covers storing the
  // reply, with no request made.
  ServiceOutcome outcome;
  outcome.succeeded = true;
  outcome.json = fetchReply();
  for (auto _ : state) {
    benchmark::DoNotOptimize(MsgModel::storeFetchReply(outcome, kPupil));
    // The rows are removed off the clock. Left in place, they would make the next iteration meet
    // 1,000 messages it already has and insert nothing.
    state.PauseTiming();
    removeFetched();
    state.ResumeTiming();
  }
}

void BM_StoreFetchBaseline(benchmark::State& state) {
  growTo(static_cast<int>(state.range(0)));
  const auto reply = fetchReply();
  for (auto _ : state) {
    DataBase::Transaction transaction(DataBase::openDB());
    for (const auto& item : reply) MsgModel::AddMsgToSQLFromModel(MsgModel::initWithDictionary(item));
    // Committing before the clock stops keeps the cost of the write in the measurement, and the
    // delete that follows runs outside this transaction's work.
    transaction.commit();
    state.PauseTiming();
    removeFetched();
    state.ResumeTiming();
  }
}

void BM_CentreRows(benchmark::State& state) {
  growTo(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<MsgModel> rows;
    for (const char* kind : {"0", "2", "8"}) {
      for (auto& m : MsgModel::GetMsgItemArrayToSQLWithMsgType(kind, "0", kPupil, true)) rows.push_back(m);
    }
    for (auto& m : MsgModel::GetTalkMsgItemArrayToSQLWithUserID(kPupil)) rows.push_back(m);
    // One announcement plus one row for each of 200 chats makes 201. Getting both messages of a
    // chat would give 401, so the check catches a result that is quick but wrong.
    if (rows.size() != kPartners + 1) state.SkipWithError("wrong rows");
    benchmark::DoNotOptimize(rows);
  }
}

void BM_CentreRowsBaseline(benchmark::State& state) {
  growTo(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<MsgModel> rows;
    SqlStatement statement(DataBase::openDB(),
                           MsgModel::columns().select() + " where ToUser=? or FromUser=?");
    // The pupil is bound twice, as receiver and as sender. All 401 of the pupil's rows come back,
    // with no grouping into chats, which is the extra work BM_CentreRows is compared for.
    statement.bindAll({kPupil, kPupil});
    while (statement.next()) {
      MsgModel m;
      MsgModel::columns().read(statement, m);
      rows.push_back(std::move(m));
    }
    benchmark::DoNotOptimize(rows);
  }
}

}  // namespace
}  // namespace zorbe

int main(int argc, char** argv) {
  using namespace zorbe;
  const auto root = platform::Sandbox::makeTemporaryRoot();
  bench::signInBenchPupil(root, kPupil);

  benchmark::Initialize(&argc, argv);
  std::vector<std::pair<std::string, std::string>> pairs;
  // The store only grows: every measurement of a size runs before the next size.
  for (int rows : {2000, 20000}) {
    // The library appends the argument to a benchmark's name, as in "BM_StoreFetch/2000", and the
    // reporter's pairs must use that full name.
    const std::string size = "/" + std::to_string(rows);
    // Registering inside the loop sets the running order. Giving one registration both sizes would
    // grow the store to 20,000 rows before the next benchmark had measured 2,000.
    benchmark::RegisterBenchmark("BM_StoreFetch", BM_StoreFetch)->Arg(rows)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StoreFetchBaseline", BM_StoreFetchBaseline)
        ->Arg(rows)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CentreRows", BM_CentreRows)->Arg(rows)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CentreRowsBaseline", BM_CentreRowsBaseline)
        ->Arg(rows)
        ->Unit(benchmark::kMillisecond);
    pairs.push_back({"BM_StoreFetch" + size, "BM_StoreFetchBaseline" + size});
    pairs.push_back({"BM_CentreRows" + size, "BM_CentreRowsBaseline" + size});
  }
  bench::RatioReporter reporter(pairs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // As the store lives under the temporary root, it is closed before that directory is deleted.
  DataBase::closeDB();
  std::error_code error;
  std::filesystem::remove_all(root, error);
  return 0;
}
