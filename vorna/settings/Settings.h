#pragma once

#include <QString>

// The program's settings: text values in one key, read at the moment of use with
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
// "SOCKS5": the proxy is a SOCKS5 proxy, which carries every connection and resolves the
// names itself; anything else is an HTTP proxy.
inline const QString kProxyType = QStringLiteral("Proxy Type");
// The proxy's user name; its password is kept in the desktop's secret store, never here.
inline const QString kProxyUser = QStringLiteral("Proxy User");
// Seconds without a byte from the server (or the proxy) before an HTTP transfer ends as
// interrupted; read as "FTP Timeout" is.
inline const QString kHttpTimeout = QStringLiteral("HTTP Timeout");
// "1": a resume first compares the bytes before the restart point with the server's, so a
// file that changed on the server is never continued with bytes of another version.
inline const QString kVerifyResume = QStringLiteral("Verify Resume");
// How many times a transfer that a dropped connection or a briefly unwell server ended
// resumes by itself before it gives up; "0" switches automatic resume off.
inline const QString kAutoResume = QStringLiteral("Auto Resume");
inline const QString kAutoResumeDefault = QStringLiteral("5");
// The most the downloads together receive, in KiB a second; "0" (or nothing) for no limit.
inline const QString kSpeedLimit = QStringLiteral("Speed Limit");
// A file of further certificate authorities that https:// servers are verified against.
inline const QString kCaFile = QStringLiteral("CA File");
// How many downloads of the list run at once; the others wait in order.
inline const QString kMaxDownloads = QStringLiteral("Max Downloads");
inline const QString kMaxDownloadsDefault = QStringLiteral("3");
// How many connections one download may use, 1 to 16: a server that sends parts of a file
// of at least 2 MiB (HTTP and HTTPS ranges, FTP's REST STREAM) has them fetched side by side.
inline const QString kConnections = QStringLiteral("Connections");
inline const QString kConnectionsDefault = QStringLiteral("4");
inline constexpr int kMostConnections = 16;
// Where a download added to the list without a dialog is saved; empty for the desktop's
// download folder.
inline const QString kDownloadFolder = QStringLiteral("Download Folder");

// One value of the settings key, or defaultValue.
QString read(const QString &name, const QString &defaultValue);
bool save(const QString &name, const QString &value);
// The file the settings are kept in, and why it cannot be written when a save failed.
QString storeFile();
QString writeProblem();

} // namespace settings
