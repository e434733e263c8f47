#pragma once

namespace zorbe {

// The ranking tip after a sign-in: made once per start-up or logout (Single's isDoQuestionRank).
// Returns at once; the work runs on the high-priority global queue.
class DoQuestionRank {
 public:
  static void getDoQuestionRank();
};

}  // namespace zorbe
