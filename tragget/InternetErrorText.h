#pragma once

#include <QString>

namespace tragget {

// The message text of an internet error code (12001 to 12036), as the control reports it.
QString InternetErrorText(qint32 code);

} // namespace tragget
