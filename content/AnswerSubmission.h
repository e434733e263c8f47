#pragma once

#include <any>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zorbe::platform {
struct Notification;
}

namespace zorbe {

class Paper;
class Question;

// One answer that the answering screen has stored, on its way to the upload: the notification
// "SubmitQuestionAnswer", posted on the main thread with no sender. Its user information holds
//   "question"        std::shared_ptr<Question>   the question answered (the part, for a part of a
//                                                 compound question)
//   "questionAnswer"  nlohmann::ordered_json      the request body of "/exam/answer" (answerBody)
//   "paper"           std::shared_ptr<Paper>      the paper being answered
// The login object observes it for the whole run and hands it to AnswerSubmissionRelay.
struct AnswerSubmission {
  static constexpr const char* kNotificationName = "SubmitQuestionAnswer";
  static constexpr const char* kQuestionKey = "question";
  static constexpr const char* kAnswerKey = "questionAnswer";
  static constexpr const char* kPaperKey = "paper";

  std::shared_ptr<Question> question;
  nlohmann::ordered_json questionAnswer;
  std::shared_ptr<Paper> paper;

  // The request body for an answer given on the screen. `item` is the question answered (the part,
  // for a part of a compound question), `answer` the answer text as given ("" when the pupil gave
  // up or gave nothing: "isConfirm" is then "0"), `isRight` the mark ("1" or "0"; a written answer,
  // template 4 or 5, carries its answer record's mark instead), `finishesPaper` whether it is the
  // paper's last answer (the last question and, for a compound one, its last part). The token is the
  // one stored in the settings now.
  static nlohmann::ordered_json answerBody(const Question& item, const Paper& paper,
                                           const std::string& answer, const std::string& isRight,
                                           bool finishesPaper);

  // The notification's user information, under the three keys above.
  std::map<std::string, std::any> userInfo() const;
  // Posts the notification on the default centre (main thread).
  void post() const;
  // The submission a notification carries, or nothing when it is not usable: a key missing or of
  // another type, a null question or paper, or a body that is not an object naming a question and a
  // paper by non-empty texts.
  static std::optional<AnswerSubmission> from(const platform::Notification& notification);
};

}  // namespace zorbe
