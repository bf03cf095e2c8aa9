#pragma once

#include <QString>

// The program's settings: eleven text values in one key, read at the moment of use with
// the reader's own default and never cached, so a saved change takes effect the next
// time its reader runs.
namespace settings {

inline const QString kApplicationTitle = QStringLiteral("Vornafetch");
inline const QString kSettingsKey = QStringLiteral("\\Software\\Vornafetch\\Settings");

inline const QString kClipboard = QStringLiteral("Clipboard");
inline const QString kDownloadDrop = QStringLiteral("Download Drop");
inline const QString kRollback = QStringLiteral("Rollback");
inline const QString kRollbackAmount = QStringLiteral("Rollback Amount");
inline const QString kAddToStartup = QStringLiteral("ADD TO STARTUP");
inline const QString kFtpTimeout = QStringLiteral("FTP Timeout");
inline const QString kFtpPasv = QStringLiteral("FTP PASV");
inline const QString kProxyUse = QStringLiteral("Proxy Use");
inline const QString kProxyIP = QStringLiteral("Proxy IP");
inline const QString kProxyPort = QStringLiteral("Proxy Port");
inline const QString kProxyFtp = QStringLiteral("Proxy FTP");

// One value of the settings key, or defaultValue.
QString read(const QString &name, const QString &defaultValue);
bool save(const QString &name, const QString &value);

// Text that is not a whole number, or one outside the 16-bit range, reads as the
// reader's default: a clear and predictable reading for values edited outside the program.
qint16 readInt16(const QString &name, const QString &defaultValue);
// "Any non-zero number" readers.
bool readIsNonZero(const QString &name, const QString &defaultValue);
// "Exactly 1" readers.
bool readIsOne(const QString &name, const QString &defaultValue);

} // namespace settings
