// Service JSON to ranks: the rank tip's reply and cache file, its figures, the result screen's
// count and the study report's outlines.
#include "content/Paper.h"
#include "fuzz/FuzzSupport.h"
#include "reports/DoQuestionRank.h"
#include "reports/RankCache.h"
#include "reports/ReportResultViewController.h"
#include "reports/StudyReportViewController.h"

using namespace zorbe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = fuzz::textOf(data, size);
  const auto rank = RankCache::parseFile(std::string(text));
  DoQuestionRank::figuresOf(rank);
  DoQuestionRank::figuresAfterRefresh(rank, 12, "3");
  if (auto reply = DoQuestionRank::readReply(text)) {
    const auto merged = DoQuestionRank::merge(rank, *reply, "2026-12-19");
    const auto figures = DoQuestionRank::figuresOf(merged);
    DoQuestionRank::bannerFor(RankCache::figure(merged, "MyRanking"), figures);
  }
  RankCache::isFromToday(rank);
  RankCache::rankUnder(rank, "5");
  const auto reply = fuzz::replyOf(data, size);
  Paper paper;
  for (int origin : {0, 1, 2, 3, 7}) ReportResultViewController::beatenCount(reply, paper, origin, 7);
  StudyReportViewController::outlinesOf(reply);
  return 0;
}
