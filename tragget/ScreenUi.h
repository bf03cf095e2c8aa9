#pragma once

#include "LumbroUi.h"

namespace tragget {

// The screen parts themselves: LumbroView, AboutBox, GeneralPage and OptionsPage.
LumbroUi &screenUi();

} // namespace tragget
