#include "tests/replies/ScreenReplies.h"

namespace zorbe::test {

const ScreenCallers& accountFormScreenCallers() {
  static const ScreenCallers callers = {};
  return callers;
}

}  // namespace zorbe::test
