// The friend list of a pupil with 10,000 friends, built from the cache file as each appearance
// builds it (the file read, the records made, the table reloaded and laid out), against a baseline
// in the same run that only reads and parses the file. Only the rows in view make cells: the
// counter "cells" shows how many the build made.
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "bench/BenchPupil.h"
#include "bench/RatioReporter.h"
#include "platform/store/Sandbox.h"
#include "social/FriendsListCache.h"
#include "social/MyFriendController.h"

namespace zorbe {
namespace {

const std::string kPupil = "7";
constexpr int kFriends = 10000;

void writeCache() {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (int i = 0; i < kFriends; ++i)
    list.push_back({{"SchoolID", 0},
                    {"GradeID", 7},
                    {"GradeName", "初中一年级"},
                    {"SchoolName", ""},
                    {"Sex", ""},
                    {"RealName", "同学" + std::to_string(i)},
                    {"ID", 20000 + i},
                    {"Picture", ""}});
  FriendsListCache::writeFriendsDicToDocument(
      {{"DataList", list}, {"PageSize", kFriends}, {"Result", 1}, {"Count", kFriends}, {"PageIndex", 1}},
      kPupil);
}

void BM_FriendListFromCache(benchmark::State& state) {
  auto screen = std::make_shared<MyFriendController>();
  screen->view();
  std::size_t cells = 0;
  for (auto _ : state) {
    screen->showCachedList();
    auto table = screen->table.lock();
    table->layoutIfNeeded();
    cells = table->visibleCells().size();
    benchmark::DoNotOptimize(cells);
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["friends"] = static_cast<double>(screen->users.users().size());
}

void BM_FriendListFromCacheBaseline(benchmark::State& state) {
  const auto file = *FriendsListCache::fileOf(kPupil);
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto parsed = nlohmann::ordered_json::parse(bytes.str());
    benchmark::DoNotOptimize(parsed);
  }
}

BENCHMARK(BM_FriendListFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FriendListFromCacheBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorbe

int main(int argc, char** argv) {
  using namespace zorbe;
  const auto root = platform::Sandbox::makeTemporaryRoot();
  bench::signInBenchPupil(root, kPupil);
  writeCache();
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
      {"BM_FriendListFromCache", "BM_FriendListFromCacheBaseline"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(root);
  return 0;
}
