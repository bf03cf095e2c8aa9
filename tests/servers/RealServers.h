#pragma once

#include <QString>

// Where the real servers that the fixtures started can be reached. Each accessor reads
// the state the fixture wrote; an empty result means the fixture did not run.
namespace RealServers {

// "http://127.0.0.1:PORT" of the nginx fixture (real_http).
QString httpBaseUrl();
// The folder nginx serves; a file put there is downloadable at once.
QString httpRoot();
// The password of the user "vorna" that nginx asks for under /private/ (Basic login).
QString httpPassword();

// tinyproxy of the http_proxy fixture, on 127.0.0.1, asking for a Basic login.
quint16 httpProxyPort();
QString httpProxyUser();
QString httpProxyPassword();

// nginx with TLS of the real_https fixture. Each certificate is signed by the authority in
// httpsCaFile(), which no system trusts: "good" names localhost and 127.0.0.1,
// "wronghost" names wrong-host.invalid, "expired" names both but has expired.
// "https://127.0.0.1:PORT" of the server with that certificate.
QString httpsBaseUrl(const QString &certificate = QStringLiteral("good"));
quint16 httpsPort(const QString &certificate = QStringLiteral("good"));
QString httpsCaFile();
// The folder the TLS servers serve: big32.bin (32 MiB) and hello.txt.
QString httpsRoot();

// The real FTP server of the real_ftp fixture (pyftpdlib), on 127.0.0.1.
quint16 ftpPort();
// The folder the FTP server serves as "/": pub/ holds big100.bin (100 MiB), small.bin and
// hello.txt; upload/ takes uploads.
QString ftpRoot();
// The one user that may write; anonymous users may read.
QString ftpUser();
QString ftpPassword();

// vsftpd of the real_vsftpd fixture, on 127.0.0.1, run as root. Both logins are chrooted
// in their folder and start in its "/", where a file lies: vsftpd refuses an empty "CWD ".
quint16 vsftpdPort();
// The anonymous login's "/": root.bin (49,275 bytes), big4.bin (4 MiB and 321 bytes) and
// pub/pub.bin (20,487 bytes).
QString vsftpdAnonymousRoot();
// The local system user (vornaftp) and its password, chrooted in vsftpdLocalRoot():
// login.bin (33,837 bytes) there. Read-only; no other account of the machine may log in.
QString vsftpdUser();
QString vsftpdPassword();
QString vsftpdLocalRoot();

// The folder of the small_disk fixture: a file system of smallDiskSize() bytes (1 MiB),
// where a write past its size fails with ENOSPC ("No space left on device"). Empty, and 0,
// when the fixture did not run.
QString smallDiskPath();
qint64 smallDiskSize();

// The folder of the plain_disk fixture: a file system that keeps no extended attributes.
// Empty when the fixture did not run.
QString plainDiskPath();

// Reads one line that a fixture wrote into its state folder.
QString fixtureState(const QString &server, const QString &name);

} // namespace RealServers
