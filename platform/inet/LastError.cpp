/*
 * Holds the last error code separately for each thread, starting at zero.
 */
#include "LastError.h"

namespace platform::inet {

namespace {
thread_local int t_lastError = 0;
}

int lastError()
{
    return t_lastError;
}

void setLastError(int code)
{
    t_lastError = code;
}

} // namespace platform::inet
