/*
 * Holds the state that screens and background work share: settings object, user, a running
 * request, work queues and the pupil's rank, together with two text helpers. One mutex guards the
 * members that have accessors here, and it covers the pointers, not the contents of the objects
 * behind them. Old objects are let go after the lock is released, because their destructors may
 * come back to these accessors. createQueues() supplies the queues and resetForTesting() takes
 * everything back to an empty state.
 */
#include "app/Single.h"

#include <utility>

#include "platform/text/Regex.h"
#include "platform/text/Text.h"

namespace zorbe {

Single& Single::sharedSingle() {
  // A function-local static is created once, even when two threads ask for it at the same moment.
  static Single instance;
  return instance;
}

// The caller gets its own shared pointer, so the object stays alive for it even if another thread
// replaces the settings object meanwhile.
std::shared_ptr<SystemConfig> Single::systemConfig() const {
  std::lock_guard lock(mutex_);
  return systemConfig_;
}

// The setters swap the old object into the parameter, so that it is released after the lock.
void Single::setSystemConfig(std::shared_ptr<SystemConfig> config) {
  std::lock_guard lock(mutex_);
  // Parameters are destroyed after local variables, so the old object, now in config, goes once
  // the lock_guard has released the mutex.
  std::swap(systemConfig_, config);
}

std::shared_ptr<User> Single::userInfo() const {
  std::lock_guard lock(mutex_);
  return userInfo_;
}

void Single::setUserInfo(std::shared_ptr<User> user) {
  std::lock_guard lock(mutex_);
  std::swap(userInfo_, user);
}

std::shared_ptr<platform::HttpRequest> Single::getunCompletedPingCeRequest() const {
  std::lock_guard lock(mutex_);
  return getunCompletedPingCeRequest_;
}

void Single::setGetunCompletedPingCeRequest(std::shared_ptr<platform::HttpRequest> request) {
  std::lock_guard lock(mutex_);
  std::swap(getunCompletedPingCeRequest_, request);
}

// There is no stored request behind this accessor; callers get null and have to accept it.
std::shared_ptr<platform::HttpRequest> Single::getQuestionIDsFormPaperRequest() const { return nullptr; }

std::string Single::documentsDirectory() const {
  std::lock_guard lock(mutex_);
  return documentsDirectory_;
}

void Single::setDocumentsDirectory(std::string path) {
  std::lock_guard lock(mutex_);
  documentsDirectory_ = std::move(path);
}

// Like the other queue accessors, gives null between resetForTesting() and the next
// createQueues().
std::shared_ptr<platform::OperationQueue> Single::downLoadPaperQueue() const {
  std::lock_guard lock(mutex_);
  return downLoadPaperQueue_;
}

std::shared_ptr<platform::OperationQueue> Single::getPictureQueue() const {
  std::lock_guard lock(mutex_);
  return getPictureQueue_;
}

std::shared_ptr<platform::OperationQueue> Single::uploadQuestionUserAttributesQueue() const {
  std::lock_guard lock(mutex_);
  return uploadQuestionUserAttributesQueue_;
}

std::shared_ptr<platform::OperationQueue> Single::uploadBeizhuQueue() const {
  std::lock_guard lock(mutex_);
  return uploadBeizhuQueue_;
}

// The four locals are declared outside the inner block on purpose: after the swaps they hold the
// earlier queues and outlive the lock.
void Single::createQueues() {
  auto paper = std::make_shared<platform::OperationQueue>(5, "downLoadPaperQueue");
  auto picture = std::make_shared<platform::OperationQueue>(10, "getPictureQueue");
  auto answer = std::make_shared<platform::OperationQueue>(1, "uploadQuestionUserAttributesQueue");
  auto note = std::make_shared<platform::OperationQueue>(5, "uploadBeizhuQueue");
  {
    std::lock_guard lock(mutex_);
    std::swap(downLoadPaperQueue_, paper);
    std::swap(getPictureQueue_, picture);
    std::swap(uploadQuestionUserAttributesQueue_, answer);
    std::swap(uploadBeizhuQueue_, note);
  }
  // Earlier queues, if any, are dropped here, outside the lock: dropping one waits for its running
  // operations, which may use the accessors.
}

nlohmann::ordered_json Single::MyRankDic() const {
  std::lock_guard lock(mutex_);
  return myRankDic_;
}

std::string Single::myRankUserID() const {
  std::lock_guard lock(mutex_);
  return myRankUserID_;
}

void Single::setMyRankDic(nlohmann::ordered_json value, std::string userID) {
  std::lock_guard lock(mutex_);
  // The null check has to precede the move of value on the next line. A null rank also clears the
  // user id, so no id stays behind without its rank.
  myRankUserID_ = value.is_null() ? std::string() : std::move(userID);
  myRankDic_ = std::move(value);
}

// Reads and changes the rank in one step under the lock. The callback therefore must not call
// Single's locking accessors, which would wait for the mutex this thread already holds. The stored
// user id stays as it is.
void Single::updateMyRankDic(const std::function<void(nlohmann::ordered_json&)>& change) {
  std::lock_guard lock(mutex_);
  change(myRankDic_);
}

// Limits pictures to a width of 200 and scales the height with it: WIDTH="400" HEIGHT="300"
// becomes WIDTH="200" HEIGHT="150", from 300 * 200 / 400.
std::string Single::ChangePictureSizeForm(const std::string& html) {
  // Both numbers need at least two digits to match, so a one-digit width or height leaves the
  // picture's text untouched.
  static const platform::Regex pictureSize(R"re(WIDTH="(\d+.?\d+)" HEIGHT="(\d+.?\d+)")re");
  constexpr int kMaxWidth = 200;

  // Each match is rewritten where it stands, so an equal attribute text elsewhere in the page (an
  // earlier picture that needs no change) is left alone.
  const std::u16string text = platform::text::toUtf16(html);
  std::string out;
  std::size_t done = 0;
  for (const auto& match : pictureSize.matches(html)) {
    // Match positions count UTF-16 units, not bytes of html, so the pieces are cut from the
    // converted text.
    out += platform::text::toUtf8(std::u16string_view(text).substr(done, match.location - done));
    done = match.location + match.length;
    const long long width = platform::text::intValue(*match.groups[1]);
    const long long height = platform::text::intValue(*match.groups[2]);
    // This also keeps the division below away from zero, as it is reached just for widths above
    // 200.
    if (width <= kMaxWidth) {
      out += match.text();
      continue;
    }
    const long long newHeight = height * kMaxWidth / width;  // truncated toward zero
    out += "WIDTH=\"" + std::to_string(kMaxWidth) + "\" HEIGHT=\"" + std::to_string(newHeight) + "\"";
  }
  out += platform::text::toUtf8(std::u16string_view(text).substr(done));
  return out;
}

// Rounds down to whole hundreds and stops at 1000: "257" gives "200", "999" gives "900", "1500"
// gives "1000". Below 100 the caller's text comes back unchanged.
std::string Single::ChangeNumber(const std::string& count) {
  const long long n = platform::text::integerValue(count);
  if (n < 100) return count;
  if (n >= 1000) return "1000";
  return std::to_string(n / 100 * 100);
}

void Single::resetForTesting() {
  // These setters take the mutex themselves, so they have to run before the lock below.
  setSystemConfig(nullptr);
  setUserInfo(nullptr);
  setGetunCompletedPingCeRequest(nullptr);
  std::shared_ptr<platform::OperationQueue> paper, picture, answer, note;
  {
    std::lock_guard lock(mutex_);
    documentsDirectory_.clear();
    std::swap(downLoadPaperQueue_, paper);
    std::swap(getPictureQueue_, picture);
    std::swap(uploadQuestionUserAttributesQueue_, answer);
    std::swap(uploadBeizhuQueue_, note);
    myRankDic_ = nullptr;
    myRankUserID_.clear();
  }
  // The queues go outside the lock (see createQueues).
  paper.reset();
  picture.reset();
  answer.reset();
  note.reset();
  // The members from here on are changed without the mutex. They come after the queues, whose
  // release waits for running operations that might still use them.
  downLoadPaperIsLoading_.set(false);
  overCount_ = 0;
  isOnLine_ = false;
  isDoQuestionRank_ = false;

  userGuideVC.reset();
  missionCenterVC.reset();
  reportVC.reset();
  shakeVC.reset();
  personalVC.reset();
  loginNav.reset();
  loginVC.reset();
  mainTabBar.reset();
  webviewCache.reset();
  onePaperDoQuestionCount = 0;
  shareResutltReportStr.clear();
  circleStop = 0;
  isReg = false;
  currentVC.reset();
  shareStrTest.clear();
  shareEmotionImage.reset();
}

}  // namespace zorbe
