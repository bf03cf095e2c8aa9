#pragma once

namespace platform::inet {

// The code of the last failing call of this layer on this thread (one of error::*), as
// the control's failure reports need it after a call returned false or null. Successful
// calls leave it unchanged.
int lastError();

// Sets it; the layer's own calls use this, a test may too.
void setLastError(int code);

} // namespace platform::inet
