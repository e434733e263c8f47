#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "app/BusyFlag.h"
#include "platform/foundation/OperationQueue.h"

namespace zorbe::platform {
class HttpRequest;
class Image;
class ViewController;
}  // namespace zorbe::platform

namespace zorbe {

class SystemConfig;
class User;
class UserGuideViewController;
class DirectionNavigationController;
class CustomTabBar;
class CustomURLCache;

// The application's one global state object. Properties that background work touches are accessor
// pairs behind one mutex (or atomics); the others are used on the main thread only and are plain
// members.
class Single {
 public:
  static Single& sharedSingle();

  // --- shared with background work (thread-safe) ---
  std::shared_ptr<SystemConfig> systemConfig() const;
  void setSystemConfig(std::shared_ptr<SystemConfig> config);
  std::shared_ptr<User> userInfo() const;
  void setUserInfo(std::shared_ptr<User> user);
  std::shared_ptr<platform::HttpRequest> getunCompletedPingCeRequest() const;
  void setGetunCompletedPingCeRequest(std::shared_ptr<platform::HttpRequest> request);
  std::shared_ptr<platform::HttpRequest> getQuestionIDsFormPaperRequest() const;  // never set
  std::string documentsDirectory() const;
  void setDocumentsDirectory(std::string path);

  std::shared_ptr<platform::OperationQueue> downLoadPaperQueue() const;                 // at most 5 at once
  std::shared_ptr<platform::OperationQueue> getPictureQueue() const;                    // at most 10
  std::shared_ptr<platform::OperationQueue> uploadQuestionUserAttributesQueue() const;  // 1
  std::shared_ptr<platform::OperationQueue> uploadBeizhuQueue() const;                  // at most 5
  // Creates the four operation queues (start-up).
  void createQueues();

  // The synchronisation's busy flag. tryBeginDownLoadPaper sets it and answers whether it was clear,
  // in one atomic step.
  bool downLoadPaperIsLoading() const { return downLoadPaperIsLoading_.isSet(); }
  void setDownLoadPaperIsLoading(bool value) { downLoadPaperIsLoading_.set(value); }
  bool tryBeginDownLoadPaper() { return downLoadPaperIsLoading_.tryBegin(); }

  // The rank cache: a JSON object of one user's question-count figures, kept with the id of the user
  // it was loaded for; null (and no user) while none is held: from start-up until one is loaded, and
  // after it is dropped. Setting null drops it. Used on the main thread (reports/RankCache).
  nlohmann::ordered_json MyRankDic() const;
  std::string myRankUserID() const;
  void setMyRankDic(nlohmann::ordered_json value, std::string userID = {});
  void updateMyRankDic(const std::function<void(nlohmann::ordered_json&)>& change);

  int overCount() const { return overCount_.load(); }
  void setOverCount(int value) { overCount_.store(value); }
  int incrementOverCount() { return ++overCount_; }
  bool isOnLine() const { return isOnLine_.load(); }
  void setIsOnLine(bool value) { isOnLine_.store(value); }
  bool isDoQuestionRank() const { return isDoQuestionRank_.load(); }
  void setIsDoQuestionRank(bool value) { isDoQuestionRank_.store(value); }

  // --- main thread only ---
  std::shared_ptr<UserGuideViewController> userGuideVC;
  // The tab roots and the login object belong to upper folders; the start-up creates them and
  // keeps them here through their base type (loginViewController::shared() reads the login object).
  std::shared_ptr<platform::ViewController> missionCenterVC;
  std::shared_ptr<platform::ViewController> reportVC;
  std::shared_ptr<platform::ViewController> shakeVC;
  std::shared_ptr<platform::ViewController> personalVC;
  std::shared_ptr<DirectionNavigationController> loginNav;
  std::shared_ptr<platform::ViewController> loginVC;
  std::shared_ptr<CustomTabBar> mainTabBar;
  std::shared_ptr<CustomURLCache> webviewCache;
  std::atomic<int> onePaperDoQuestionCount{0};
  std::string shareResutltReportStr;
  float circleStop = 0;
  bool isReg = false;
  std::weak_ptr<platform::ViewController> currentVC;
  std::string shareStrTest;
  std::shared_ptr<platform::Image> shareEmotionImage;

  // The picture-size rewrite of question HTML: every picture wider than 200 becomes 200 wide.
  static std::string ChangePictureSizeForm(const std::string& html);
  // The hundreds bucket of a count: "100" .. "900", "1000" for 1000 and more, the text itself below 100.
  static std::string ChangeNumber(const std::string& count);

  // Tests: puts every property back to its state at creation.
  void resetForTesting();

 private:
  Single() = default;

  mutable std::mutex mutex_;
  std::shared_ptr<SystemConfig> systemConfig_;
  std::shared_ptr<User> userInfo_;
  std::shared_ptr<platform::HttpRequest> getunCompletedPingCeRequest_;
  std::string documentsDirectory_;
  std::shared_ptr<platform::OperationQueue> downLoadPaperQueue_, getPictureQueue_,
      uploadQuestionUserAttributesQueue_, uploadBeizhuQueue_;
  nlohmann::ordered_json myRankDic_;  // null: no rank cache held
  std::string myRankUserID_;
  BusyFlag downLoadPaperIsLoading_;
  std::atomic<int> overCount_{0};
  std::atomic<bool> isOnLine_{false};
  std::atomic<bool> isDoQuestionRank_{false};
};

}  // namespace zorbe
