#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "app/RecordTable.h"

namespace zorbe {

// The record of one pupil's account and its table UserInfo. Fields filled from the service's
// user object hold the value text of the reply ("<null>" for JSON null, "(null)" for a missing key);
// a field never given a value is empty.
class User {
 public:
  User() = default;
  // From the reply of "/user/getinfo".
  explicit User(const nlohmann::ordered_json& reply);

  std::string birthDay;
  std::string email;
  std::string gradeID;
  std::string gradeName;
  std::string gradeType;  // "0" six-three, "1" five-four
  std::string isBindPhone;
  std::string picture;
  std::string realName;
  std::string school;
  std::string sex;
  std::string tel;
  std::string wenLiType;  // "1" arts, "2" science, "3" both
  std::string userID;
  std::string area;
  std::string caption;
  std::string city;
  std::string domain;  // "tmp.com" for the temporary user
  std::string isadmin;
  std::string lastLoginTime;
  std::string latitude;
  std::string longitude;
  std::string password;  // never stored in the table
  std::string province;
  std::string phone;
  std::string role;
  std::string screenname;
  std::string thirdusername;
  std::string username;
  std::string weibo;
  std::string userlevel;
  std::string score;
  std::string status;  // "-1" for the temporary user
  std::string tempid;

  // The level computation's results (not stored).
  std::string currentLevel;
  std::string currentLevelforScore;
  std::string nextLevel;
  std::string nextLevelforScore;
  double userProcess = 0;

  // Whether this is the device's temporary user (status -1 and domain "tmp.com").
  bool isTemporary() const;

  // The stored columns and their fields; a field without a value is stored as NULL.
  static const RecordTable<User>& columns();

  static bool addUserInfoForUser(const User& user);
  static bool IsUserInfoAtSQL(const User& user);
  // Rewrites every stored column of the rows of the record's userID; true when the statement ran.
  static bool UpdateUserInfo(const User& user);
  // The stored user of that login name (the last row read); nullptr when none.
  static std::shared_ptr<User> GetUserInfoFromSQL(const std::string& userName);
  // The stored temporary user; nullptr when none.
  static std::shared_ptr<User> GetTmpUserInfo();
  // Schema upgrade: add the columns status and tempid (default '0').
  static void AlterStatusUser();
  static void AlterTempid();
  // Sets the five level fields of `user` from the table LevelScore; false when it cannot be read.
  static bool GetUserCurrentLevel(const std::string& score, User& user);
};

}  // namespace zorbe
