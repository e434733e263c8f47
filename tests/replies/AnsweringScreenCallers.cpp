#include "tests/replies/ScreenReplies.h"

namespace zorbe::test {

const ScreenCallers& answeringScreenCallers() {
  static const ScreenCallers callers = {};
  return callers;
}

}  // namespace zorbe::test
