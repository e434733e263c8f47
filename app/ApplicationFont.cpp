/*
 * Reads the setting afresh on each call, so a changed choice shows only in fonts requested
 * afterwards.
 */
#include "app/ApplicationFont.h"

#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/text/Text.h"

namespace zorbe {

platform::Font applicationFont(double size) {
  auto config = Single::sharedSingle().systemConfig();
  int choice = config ? platform::text::intValue(config->fontChoose()) : 0;
  return {choice != 0 ? "Helvetica" : "FZMiaoWuS-GB", size, false};
}

}  // namespace zorbe
