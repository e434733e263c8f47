#pragma once

#include <cstdint>
#include <string>

namespace zorbe {

// The pupil's note (备注) and the teacher's comment (批注) on one question of one paper.
class QuestionExpand {
 public:
  // The stored marker of an absent text.
  static constexpr const char* kAbsent = "(null)";

  std::int64_t ID = 0;
  std::string currentPaperID;
  std::string currentQuestionID;
  std::string beizhuContent;
  std::string pizhuContent;
  bool commitBeizhu = false;
  bool updateBeizhu = false;
  bool commitPizhu = false;
  bool updatePizhu = false;
  std::string otherInfo;
};

}  // namespace zorbe
