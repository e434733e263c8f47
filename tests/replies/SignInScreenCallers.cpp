#include "tests/replies/ScreenReplies.h"

namespace zorbe::test {

const ScreenCallers& signInScreenCallers() {
  static const ScreenCallers callers = {};
  return callers;
}

}  // namespace zorbe::test
