#include "tests/replies/ScreenReplies.h"

namespace zorbe::test {

const ScreenCallers& friendScreenCallers() {
  static const ScreenCallers callers = {};
  return callers;
}

}  // namespace zorbe::test
