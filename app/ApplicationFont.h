#pragma once

#include "platform/ui/Font.h"

namespace zorbe {

// The application font chosen by the setting fontChoose: "Helvetica" when its integer value is
// not 0, otherwise "FZMiaoWuS-GB" (also when there is no settings object yet).
platform::Font applicationFont(double size);

}  // namespace zorbe
