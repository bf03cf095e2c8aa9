// The control linked into a program that has Qt Widgets anyway: the screen parts are
// linked beside it.
#include "ScreenUi.h"

namespace tragget {

LumbroUi &lumbroUi()
{
    return screenUi();
}

} // namespace tragget
