#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zorbe::bench {

// The console table, then one line per measurement with its ratio to the baseline run alongside it:
// "BM_LoadPaper / BM_LoadPaperBaseline = 1.21".
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Pairs of (measurement, its baseline), by benchmark name.
  explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, baseline] : pairs_) {
      if (times_.count(name) && times_.count(baseline) && times_[baseline] > 0) {
        std::printf("%s / %s = %.2f\n", name.c_str(), baseline.c_str(), times_[name] / times_[baseline]);
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
  std::map<std::string, double> times_;
};

}  // namespace zorbe::bench
