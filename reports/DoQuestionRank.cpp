#include "reports/DoQuestionRank.h"

#include "app/Single.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"

namespace zorbe {

// The tip's figures and its banner text come with the report tab; until then the tip is only
// claimed for this start-up, so that it is made once.
void DoQuestionRank::getDoQuestionRank() {
  auto& single = Single::sharedSingle();
  if (single.isDoQuestionRank()) {
    return;
  }
  single.setIsDoQuestionRank(true);
  platform::dispatchGlobal(platform::QueuePriority::High, [] { platform::log::info("排名提示"); });
}

}  // namespace zorbe
