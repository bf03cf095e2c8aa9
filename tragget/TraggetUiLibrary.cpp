// The entry points of libtragget-ui.so, the control's screen parts (see LumbroUi.h).
#include "ScreenUi.h"

#include <automation/ServerModule.h>

extern "C" __attribute__((visibility("default"))) tragget::LumbroUi *TraggetScreenUi()
{
    return &tragget::screenUi();
}

extern "C" __attribute__((visibility("default"))) const char *DllInterfaceStamp()
{
    return platform::automation::interfaceStamp();
}

extern "C" __attribute__((visibility("default"))) const char *TraggetUiStamp()
{
    return TRAGGET_UI_STAMP;
}
