/*
 * Reads the FTP anonymous password setting, or its built-in default when unset.
 */
#include "FtpSettings.h"

#include "Settings.h"

namespace ftpsettings {

QString anonymousPassword()
{
    return settings::read(kAnonymousPassword, kAnonymousPasswordDefault);
}

} // namespace ftpsettings
