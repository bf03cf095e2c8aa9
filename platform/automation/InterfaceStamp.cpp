/*
 * Returns this build's interface stamp, which ServerLibrary::load compares with each library's.
 */
#include "ServerModule.h"

namespace platform::automation {

const char *interfaceStamp()
{
    return PLATFORM_AUTOMATION_INTERFACE_STAMP;
}

} // namespace platform::automation
