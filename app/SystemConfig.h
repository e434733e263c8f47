#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zorbe {

// The settings object: user-defaults keys and two secure-store items ("Password", "AccessToken").
// Every property is an accessor pair behind the object's mutex, so background work may read it
// while the main thread writes. Save operations write the store and synchronise it at once.
class SystemConfig {
 public:
  SystemConfig() = default;

  // The source of the subject names used to seed "chosenSubjects" (the subject table's distinct
  // names without their school prefix); the start-up passes the subject table's, tests their own.
  using SubjectNamesSource = std::function<std::vector<std::string>()>;
  // The start-up load (the application delegate's initSystemConfig): creates the object, stores it
  // in Single, loads it, seeds "ExamSetting" and "chosenSubjects" when missing. `subjectNames` is
  // asked only when the subjects are seeded.
  static std::shared_ptr<SystemConfig> loadAtStartUp(const SubjectNamesSource& subjectNames = {});

  // Properties.
  std::string userName() const;
  void setUserName(const std::string& v);
  std::string password() const;
  void setPassword(const std::string& v);
  std::string accessToken() const;
  void setAccessToken(const std::string& v);
  std::string fristLogin() const;
  void setFristLogin(const std::string& v);
  int launchAppCount() const;
  void setLaunchAppCount(int v);
  std::string sqlVersions() const;
  void setSqlVersions(const std::string& v);
  bool isNight() const;
  void setIsNight(bool v);
  long long fontSize() const;
  void setFontSize(long long v);
  std::string fontChoose() const;
  void setFontChoose(const std::string& v);
  std::string voiceOrShake() const;
  void setVoiceOrShake(const std::string& v);
  long long loadDateTime() const;
  void setLoadDateTime(long long v);
  std::string chosenSubjects() const;
  void setChosenSubjects(const std::string& v);
  float FinishPaperCount() const;
  void setFinishPaperCount(float v);
  std::string rankStr() const;
  void setRankStr(const std::string& v);
  nlohmann::ordered_json examSeetingDict() const;
  void setExamSeetingDict(const nlohmann::ordered_json& v);
  bool autoLogin() const;  // whether "AutoLogin" existed at the last getUserLoginInfo

  // Loads.
  void getFristLoginInfo();
  void getUserLoginInfo();
  void getIsNight();
  long long getLoadDateTime();
  void getSQLVersions();
  void getFontChoose();
  void getChosenSubjects();
  void getVoiceOrShake();
  std::string getRankStr();

  // Saves.
  void saveSQLVersions(const std::string& version);
  void saveIsNight();
  void saveFontSize();
  void saveFontChoose();
  void saveVoiceOrShake();
  void saveLoadDateTime(long long days);
  void saveChosenSubjects();
  void saveExamSetting(const nlohmann::ordered_json& setting);
  void saveRankStr(const std::string& rank);
  void saveOldselectedBtnTagWithSubject(long long tag);
  void saveFristLogin();
  void removeFristLogin();
  void saveAutoLogin();

  // Counters.
  int getLaunchAppCount();
  void saveLaunchAppCount();
  int getTmpUserLaunchCount();
  void saveTmpUserLaunchCount();
  void reSetTmpUserLaunchCount();
  int getFinishPaperCount();

  // Other reads.
  std::optional<nlohmann::ordered_json> getExamSetting();
  long long getOldselectedBtnTagWithSubject();

  // The default practice settings ("ExamSetting").
  static nlohmann::ordered_json defaultExamSetting();

 private:
  mutable std::mutex mutex_;
  std::string userName_, password_, accessToken_, fristLogin_, sqlVersions_, fontChoose_, voiceOrShake_,
      chosenSubjects_, rankStr_;
  int launchAppCount_ = 0;
  bool isNight_ = false, autoLogin_ = false;
  long long fontSize_ = 0, loadDateTime_ = 0;
  float finishPaperCount_ = 0;
  nlohmann::ordered_json examSeetingDict_;
};

}  // namespace zorbe
