#include "FtpSettings.h"

#include "Settings.h"

namespace ftpsettings {

QString anonymousPassword()
{
    return settings::read(kAnonymousPassword, kAnonymousPasswordDefault);
}

QString urlAnonymousPassword()
{
    return settings::read(kUrlAnonymousPassword, kUrlAnonymousPasswordDefault);
}

} // namespace ftpsettings
