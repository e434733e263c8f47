#pragma once

#include <string>

#include "platform/time/Time.h"

namespace zorbe {

// The synchronisation with the service. One run uploads the unsent answers and notes, applies the
// paper list, downloads the papers that lack questions or finished answers (at most five at once,
// homework first), and fetches the notices and the new messages; the paper part ends with one
// "EndRefreshing" on the main thread. Two runs never overlap: a run asked for while one is in
// progress does nothing.
class DownLoadAndUpdateService {
 public:
  static constexpr const char* kEndRefreshing = "EndRefreshing";

  // Starts a run (main thread; returns at once): the paper part, the notice fetch and the message
  // fetch, each in its own background block. Nothing happens while a run is in progress.
  static void StartService();
  // The paper part alone, as a run, on the high-priority global queue.
  static void DownLoadPaper();
  // The first two steps of the paper part, in the calling (background) thread.
  static void UploadQuestionUserAttributes();
  static void GetUnCompletedPingCeList();
  // The last step: raises the busy flag and queues the downloads of the papers that lack questions
  // or finished answers, or ends the run at once. Sent alone it makes a run of its own (nothing
  // happens while a run is in progress).
  static void DownLoadNeedDownLoadPaperArray();
  // The notice fetch, on the high-priority global queue.
  static void GetMissionNoticeFromServer();
  // The message fetch of the current user, on the default-priority global queue. Also sent alone
  // (the friend list), outside any run.
  static void getNewMessage();

  // The version the paper list asks from: the stored one, unless it is missing, "0" or more than 89
  // whole days away from now (either way), in which case the time 90 days before now.
  static std::string versionToAskFrom(const std::string& stored, platform::time::Date now);

  // Whether a run is in progress (from StartService to the end of its last download).
  static bool isRunning();
  // The logout: cancels the run's downloads and the paper-list request and clears the busy flag;
  // the cancelled run posts no "EndRefreshing".
  static void cancelRun();
};

}  // namespace zorbe
