#pragma once

#include <QString>

// The FTP client's own settings, in the program's settings key beside the others. Both
// anonymous passwords were built-in texts; as settings a site can set its own address.
namespace ftpsettings {

// Sent by USER/PASS when the user name is "anonymous" and no password is set.
inline const QString kAnonymousPassword = QStringLiteral("FTP Anonymous Password");
inline const QString kAnonymousPasswordDefault = QStringLiteral("me@vornafetch.com");
// Used by the download driver for a URL without a user part.
inline const QString kUrlAnonymousPassword = QStringLiteral("FTP URL Anonymous Password");
inline const QString kUrlAnonymousPasswordDefault = QStringLiteral("user@vornafetch.com");

} // namespace ftpsettings
