#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "standin/StandinQuestions.h"
#include "standin/StandinStore.h"

namespace zorbe::standin {

// The pupils' papers in the stand-in's store: generated practice and homework set by a teacher,
// their questions in paper order, the answers received for them and the teachers' remarks.
//
// A paper is listed by "/update/getupsimplepapers" to its pupil from the moment it is created or
// changed (submitted): its change stamp is the service's time as "yyyyMMddHHmmss" (UTC), and a list
// since a version holds the papers stamped at or after it, so that a paper changed within the
// second of a list's "VersionNum" is listed again by the next list rather than never.
class StandinPapers {
 public:
  static const char* schema();

  struct NewPaper {
    std::string userID;
    std::string subjectID;
    std::string paperName;
    int examType = 0;               // 0 own practice; 5 to 10 set by a teacher (8 public, 9 past paper)
    long long appID = 100008;       // where it was made: 100001 web, 100002 android, 100008 ios
    std::string createUserName;     // the teacher's name for kinds 5, 6, 7 and 10
    std::string usedPercent = "0";  // the generation rule
    std::string pointIDs;
    std::string outlineIDs;
    std::vector<long long> questionIDs;  // top-level questions, in paper order
  };
  // Stores the paper for its user (the grade is the account's); its id, nullopt when it failed.
  static std::optional<long long> create(StandinStore& store, const NewPaper& paper, platform::TimePoint now);

  // Homework for a pupil (what POST /_standin/homework sets).
  struct Homework {
    std::string userID;
    int examType = 6;
    std::string teacher = "王";
    std::string paperName = "课后练习";
    std::string subjectID = "202";
    std::vector<long long> questionIDs;                   // as given when not empty; else:
    std::size_t count = 5;                                // the subject's first questions of the bank, or
    std::optional<StandinQuestions::Generated> generate;  // count new questions made by this rule
    std::map<long long, std::string> remarks;             // the teacher's remark by question id
  };
  static std::optional<long long> giveHomework(StandinStore& store, const Homework& homework,
                                               platform::TimePoint now);
  // Sets (or replaces) the teacher's remark on a question of a paper.
  static bool addRemark(StandinStore& store, long long paperID, long long questionID,
                        const std::string& remark);

  // One answer as "/exam/answer" received it (texts exactly as sent).
  struct StoredAnswer {
    std::string userID, paperID, questionID, answer, isConfirm, isRight, finish;
    bool operator==(const StoredAnswer&) const = default;
  };
  // The answers of a paper, in the order they were accepted.
  static std::vector<StoredAnswer> answers(StandinStore& store, long long paperID);
  // Whether the paper's last answer has come (an answer with "finish" "1" was accepted).
  static bool isSubmitted(StandinStore& store, long long paperID);
  // The question ids of a paper in paper order.
  static std::vector<long long> questionIDs(StandinStore& store, long long paperID);

  // The service's texts of a moment: the change stamp and list version "yyyyMMddHHmmss" (UTC), and
  // the date text "/Date(<milliseconds since 1970>+0800)/".
  static std::string versionText(platform::TimePoint time);
  static std::string serviceTime(platform::TimePoint time);
  static long long millisecondsOf(platform::TimePoint time);
};

}  // namespace zorbe::standin
