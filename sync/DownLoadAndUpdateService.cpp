#include "sync/DownLoadAndUpdateService.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "content/CurrentUser.h"
#include "content/Paper.h"
#include "content/QuestionExpandTool.h"
#include "content/QuestionUserAttributes.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Log.h"
#include "platform/net/HttpRequest.h"
#include "social/MessageNotice.h"
#include "social/MsgModel.h"

namespace zorbe {

namespace {

constexpr const char* kVersionPattern = "yyyyMMddHHmmss";

// The run in progress. `generation` tells the work of a cancelled run from that of a later one:
// a step that finds it changed stops.
struct RunState {
  std::mutex mutex;
  bool inProgress = false;
  std::uint64_t generation = 0;
  std::size_t outstandingDownloads = 0;
};

RunState& runState() {
  static RunState state;
  return state;
}

// The generation of the run now in progress, or none when it was cancelled since.
bool isCurrentRun(std::uint64_t generation) {
  auto& state = runState();
  std::lock_guard lock(state.mutex);
  return state.inProgress && state.generation == generation;
}

void postEndRefreshing() {
  platform::dispatchMain(
      [] { platform::NotificationCenter::defaultCenter().post(DownLoadAndUpdateService::kEndRefreshing); });
}

// Ends the run `generation` (when it is still the one in progress): the flag goes down and
// "EndRefreshing" follows, unless something raised the flag again meanwhile.
void endRun(std::uint64_t generation) {
  auto& state = runState();
  bool post = false;
  {
    std::lock_guard lock(state.mutex);
    if (!state.inProgress || state.generation != generation) return;
    state.inProgress = false;
    state.outstandingDownloads = 0;
    Single::sharedSingle().setDownLoadPaperIsLoading(false);
    post = !Single::sharedSingle().downLoadPaperIsLoading();
  }
  if (post) postEndRefreshing();
}

// One download of the run has ended; the last one ends the run, in the same step.
void downloadEnded(std::uint64_t generation) {
  auto& state = runState();
  bool post = false;
  {
    std::lock_guard lock(state.mutex);
    if (!state.inProgress || state.generation != generation || state.outstandingDownloads == 0) return;
    if (--state.outstandingDownloads > 0) return;
    state.inProgress = false;
    Single::sharedSingle().setDownLoadPaperIsLoading(false);
    platform::log::info("下载试卷队列完成");
    post = !Single::sharedSingle().downLoadPaperIsLoading();
  }
  if (post) postEndRefreshing();
}

void queueDownloads(std::uint64_t generation) {
  auto& state = runState();
  auto queue = Single::sharedSingle().downLoadPaperQueue();
  {
    // The flag goes up only for the run in progress, so that a cancel never leaves it raised.
    std::lock_guard lock(state.mutex);
    if (!state.inProgress || state.generation != generation) return;
    Single::sharedSingle().setDownLoadPaperIsLoading(true);
  }
  platform::log::info("开始下载没有题和作答结果的试卷");
  const std::string userID = currentUserID();
  auto papers = Paper::GetNeedDownLoadPaperArrayFromSQLFromUserID(userID, true);
  for (auto& paper : Paper::GetNeedDownLoadPaperArrayFromSQLFromUserID(userID, false)) {
    papers.push_back(std::move(paper));
  }
  if (papers.empty() || !queue) {
    platform::log::info("没有要下载的试卷");
    endRun(generation);
    return;
  }
  // Queued under the run's lock, so that a cancel either comes first (nothing is queued) or finds
  // every operation on the queue.
  std::lock_guard lock(state.mutex);
  if (!state.inProgress || state.generation != generation) return;
  state.outstandingDownloads = papers.size();
  for (const auto& paper : papers) {
    paper->addDownLoadPaperOperation([generation] { downloadEnded(generation); });
  }
}

void paperPart(std::uint64_t generation) {
  if (!isCurrentRun(generation)) return;
  DownLoadAndUpdateService::UploadQuestionUserAttributes();
  for (const auto& note : QuestionExpandTool::allNeedUplodQuestionExpands())
    QuestionExpandTool::uploadBeizhu(*note);
  if (!isCurrentRun(generation)) return;
  DownLoadAndUpdateService::GetUnCompletedPingCeList();
  queueDownloads(generation);
}

std::uint64_t beginRun() {
  auto& state = runState();
  std::lock_guard lock(state.mutex);
  if (state.inProgress) return 0;
  state.inProgress = true;
  state.outstandingDownloads = 0;
  return ++state.generation;
}

}  // namespace

void DownLoadAndUpdateService::StartService() {
  const std::uint64_t generation = beginRun();
  if (generation == 0) {
    platform::log::info("同步进行中,不再开始新的同步");
    return;
  }
  platform::dispatchGlobal(platform::QueuePriority::High, [generation] { paperPart(generation); });
  GetMissionNoticeFromServer();
  getNewMessage();
}

void DownLoadAndUpdateService::DownLoadPaper() {
  const std::uint64_t generation = beginRun();
  if (generation == 0) return;
  platform::dispatchGlobal(platform::QueuePriority::High, [generation] { paperPart(generation); });
}

void DownLoadAndUpdateService::UploadQuestionUserAttributes() {
  auto papers = Paper::GetUnComitPaperArrayAndUnComitQuestionFromUserID(currentUserID());
  if (papers.empty()) return;
  QuestionUserAttributes::UploadAnswerFormAPIAtPaperArray(papers, ServiceRequest::currentAccessToken());
}

void DownLoadAndUpdateService::GetUnCompletedPingCeList() {
  const std::string stored = Paper::GetPaperVersionFromUserID(currentUserID());
  Paper::GetPapersFormAPIWithVersion(versionToAskFrom(stored, platform::time::now()),
                                     ServiceRequest::currentAccessToken());
}

void DownLoadAndUpdateService::DownLoadNeedDownLoadPaperArray() {
  // Sent alone: the downloads make a run of their own, unless a run is in progress.
  const std::uint64_t generation = beginRun();
  if (generation != 0) queueDownloads(generation);
}

void DownLoadAndUpdateService::GetMissionNoticeFromServer() {
  platform::dispatchGlobal(platform::QueuePriority::High, [] { MessageNotice::GetTheMsgNoticeFromServer(); });
}

void DownLoadAndUpdateService::getNewMessage() {
  // The user and the token are those of the moment the fetch starts.
  const std::string userID = currentUserID();
  if (userID.empty()) return;
  auto request = MsgModel::newMessageRequest(MsgModel::GetLastMsgIDFormSQLWithUserIDs(userID));
  platform::dispatchGlobal(platform::QueuePriority::Default, [request, userID] {
    MsgModel::storeFetchReply(request.runSynchronous(), userID);
  });
}

std::string DownLoadAndUpdateService::versionToAskFrom(const std::string& stored, platform::time::Date now) {
  using namespace std::chrono;
  const auto floor = [&] { return platform::time::format(now - seconds(7'776'000), kVersionPattern); };
  if (stored.empty() || stored == "0") return floor();
  const auto date = platform::time::parse(stored, kVersionPattern);
  if (!date) return stored;
  const auto days = duration_cast<seconds>(now - *date).count() / 86'400;
  return std::llabs(days) > 89 ? floor() : stored;
}

bool DownLoadAndUpdateService::isRunning() {
  auto& state = runState();
  std::lock_guard lock(state.mutex);
  return state.inProgress;
}

void DownLoadAndUpdateService::cancelRun() {
  auto& single = Single::sharedSingle();
  {
    auto& state = runState();
    std::lock_guard lock(state.mutex);
    state.inProgress = false;
    state.outstandingDownloads = 0;
    ++state.generation;
  }
  if (auto queue = single.downLoadPaperQueue()) queue->cancelAllOperations();
  if (auto request = single.getunCompletedPingCeRequest()) request->cancel();
  single.setDownLoadPaperIsLoading(false);
}

}  // namespace zorbe
