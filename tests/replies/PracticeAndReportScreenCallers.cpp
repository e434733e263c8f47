#include "tests/replies/ScreenReplies.h"

namespace zorbe::test {

const ScreenCallers& practiceAndReportScreenCallers() {
  static const ScreenCallers callers = {};
  return callers;
}

}  // namespace zorbe::test
