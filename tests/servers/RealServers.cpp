/*
 * Reads the state that the fixtures left on disk, one small file per value under
 * VORNA_TEST_STATE_DIR/<server>/<name>. It turns each value into a URL, port, path or size for the
 * tests. A missing file gives an empty string, which the numeric accessors turn into 0, so a test
 * can tell that a fixture did not run.
 */
#include "RealServers.h"

#include <QFile>

namespace RealServers {

QString fixtureState(const QString &server, const QString &name)
{
    // The directory comes from the VORNA_TEST_STATE_DIR macro; for example, server "nginx" and
    // name "port" read <dir>/nginx/port.
    QFile file(QStringLiteral(VORNA_TEST_STATE_DIR "/%1/%2").arg(server, name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // trimmed removes surrounding whitespace such as a trailing newline.
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString httpBaseUrl()
{
    const QString port = fixtureState(QStringLiteral("nginx"), QStringLiteral("port"));
    return port.isEmpty() ? QString() : QStringLiteral("http://127.0.0.1:") + port;
}

QString httpRoot()
{
    return fixtureState(QStringLiteral("nginx"), QStringLiteral("root"));
}

QString httpPassword()
{
    return fixtureState(QStringLiteral("nginx"), QStringLiteral("password"));
}

quint16 httpProxyPort()
{
    // toUInt gives 0 for an empty or non-numeric value, so a port of 0 means no state was found.
    return quint16(fixtureState(QStringLiteral("tinyproxy"), QStringLiteral("port")).toUInt());
}

QString httpProxyUser()
{
    return fixtureState(QStringLiteral("tinyproxy"), QStringLiteral("user"));
}

QString httpProxyPassword()
{
    return fixtureState(QStringLiteral("tinyproxy"), QStringLiteral("password"));
}

quint16 httpsPort(const QString &certificate)
{
    // Each certificate has its own server and its own state file, for example "port.good" for the
    // default.
    return quint16(fixtureState(QStringLiteral("nginx-tls"), QStringLiteral("port.") + certificate).toUInt());
}

QString httpsBaseUrl(const QString &certificate)
{
    const quint16 port = httpsPort(certificate);
    // Unlike httpBaseUrl, this checks the parsed port, so a non-numeric state also yields an empty
    // URL.
    return port == 0 ? QString() : QStringLiteral("https://127.0.0.1:%1").arg(port);
}

QString httpsCaFile()
{
    return fixtureState(QStringLiteral("nginx-tls"), QStringLiteral("ca"));
}

QString httpsRoot()
{
    return fixtureState(QStringLiteral("nginx-tls"), QStringLiteral("root"));
}

quint16 ftpPort()
{
    return quint16(fixtureState(QStringLiteral("ftp"), QStringLiteral("port")).toUInt());
}

QString ftpRoot()
{
    return fixtureState(QStringLiteral("ftp"), QStringLiteral("root.path"));
}

QString ftpUser()
{
    return fixtureState(QStringLiteral("ftp"), QStringLiteral("user"));
}

QString ftpPassword()
{
    return fixtureState(QStringLiteral("ftp"), QStringLiteral("password"));
}

quint16 vsftpdPort()
{
    return quint16(fixtureState(QStringLiteral("vsftpd"), QStringLiteral("port")).toUInt());
}

QString vsftpdAnonymousRoot()
{
    return fixtureState(QStringLiteral("vsftpd"), QStringLiteral("anon.path"));
}

QString vsftpdUser()
{
    return fixtureState(QStringLiteral("vsftpd"), QStringLiteral("user"));
}

QString vsftpdPassword()
{
    return fixtureState(QStringLiteral("vsftpd"), QStringLiteral("password"));
}

QString vsftpdLocalRoot()
{
    return fixtureState(QStringLiteral("vsftpd"), QStringLiteral("local.path"));
}

QString smallDiskPath()
{
    return fixtureState(QStringLiteral("small-disk"), QStringLiteral("path"));
}

qint64 smallDiskSize()
{
    // toLongLong gives 0 when the state is absent.
    return fixtureState(QStringLiteral("small-disk"), QStringLiteral("size")).toLongLong();
}

QString plainDiskPath()
{
    return fixtureState(QStringLiteral("plain-disk"), QStringLiteral("path"));
}

} // namespace RealServers
