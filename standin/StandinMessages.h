#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "standin/StandinStore.h"

namespace zorbe::standin {

// The pupils' messages in the stand-in's store, which "/msg/getall" hands out by id.
class StandinMessages {
 public:
  static const char* schema();

  struct Message {
    std::string toUser;
    std::string fromUser = "1";  // the system sender
    int msgType = 0;  // 0 announcement, 1 chat, 2 feedback, 3 error report, 4 homework, 8 friend request
    std::string content;
    std::string realName = "系统";
    std::string userFace;
    long long refferID = 0;  // the thread's root message; 0 for a root
    int isRead = 0;
    int isPublic = 0;
    int isReply = 0;
    std::string expandInfo;  // JSON text; for a friend request {"FriendID": ..., "RealName": ...}
  };
  // Stores the message, made at `now`; its id (ids grow from 1), nullopt when the store refuses.
  static std::optional<long long> add(StandinStore& store, const Message& message, platform::TimePoint now);

  // A message from `fromUser` with the sender's name and picture as its account holds them (the
  // system sender "1": "系统" without a picture).
  static Message from(StandinStore& store, const std::string& fromUser);
  // The two demo pupils' messages, unless the store holds messages already: for each of them a
  // system announcement with one reply in its thread, and a chat from the second to the first.
  static void seedDemo(StandinStore& store, platform::TimePoint now);
  static constexpr const char* kDemoPupil = "10001";
  static constexpr const char* kDemoDeskMate = "10002";
};

}  // namespace zorbe::standin
