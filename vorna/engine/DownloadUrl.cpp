#include "DownloadUrl.h"

#include "LocalFileName.h"

#include <QByteArray>
#include <QUrl>

#include <algorithm>

namespace {

// Separator between scheme and authority; each method that rebuilds or cuts the text finds the
// authority's start by searching for it.
const QString kSchemeEnd = QStringLiteral("://");

// The host and optional port of a "host[:port]" text as written; when hasPort is false the caller
// falls back to the scheme's default port.
struct Written {
    QString host;
    bool hasPort = false;
    QString port;
    bool bracketed = false; // an IPv6 literal: ASCII already
};

// "[v6]:port", "name:port" or a bare host (a bare IPv6 literal has more than one colon).
Written splitHostAndPort(const QString &text)
{
    // A "[" with a matching "]" is an IPv6 literal: the host is what lies between, and only a ":"
    // right after "]" starts a port, so "[::1]:8080" gives host "::1" and port "8080"; without "]"
    // the text falls through to the colon rule below.
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QString rest = text.mid(close + 1);
            const bool hasPort = rest.startsWith(QLatin1Char(':'));
            return { text.mid(1, close - 1), hasPort, hasPort ? rest.mid(1) : QString(), true };
        }
    }
    // A port is split off only when the text holds exactly one colon: "example:8080" splits, a
    // bare "::1" stays whole as the host, and "host:" counts as a written but empty port.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && text.indexOf(QLatin1Char(':')) == colon)
        return { text.left(colon), true, text.mid(colon + 1), false };
    return { text, false, QString(), false };
}

// Refuses the C0 controls and DEL; characters from 0x80 upward pass this test.
bool hasControlCharacter(const QString &text)
{
    return std::any_of(
        text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

DownloadUrl::Scheme schemeOf(const QString &text)
{
    if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return DownloadUrl::Scheme::Http;
    if (text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return DownloadUrl::Scheme::Https;
    if (text.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive))
        return DownloadUrl::Scheme::Ftp;
    return DownloadUrl::Scheme::None;
}

// --- ftp:// as the FTP client reads it ---

enum class Names { File, Folder };

// toUInt accepts a leading "+", so it is refused here; "0" and values above 65535 fail the range,
// and empty or non-numeric text fails the conversion.
bool isPort(const QString &text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    return ok && port >= 1 && port <= 65535 && !text.startsWith(QLatin1Char('+'));
}

// An FtpAddress with valid left false and only the error filled in.
FtpAddress failed(const QString &why)
{
    FtpAddress result;
    result.error = why;
    return result;
}

FtpAddress badPort(const QString &url)
{
    return failed(QStringLiteral("The port in the address is not a number from 1 to 65535: %1").arg(url));
}

// Decoded text goes into command lines (USER, PASS, CWD, RETR): a CR or LF would end the
// line early and let the address send a command of its own; a NUL cuts it short on many
// servers.
bool breaksCommandLine(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
        [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(u'\0'); });
}

// Both readings share the checks of host, port and login; they differ only in whether a trailing
// ":digits" after the path is taken as a port and whether the last path segment is split off as
// the file.
FtpAddress splitFtp(const QString &text, Names names)
{
    if (!text.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive))
        return failed(QStringLiteral("The address does not begin with ftp://."));
    const QString rest = text.mid(6);
    if (!rest.contains(QLatin1Char('/')))
        return failed(QStringLiteral("The address names no file after the host: %1").arg(text));

    // The authority exactly as written, for what QUrl forgives: a user without a password,
    // and a port that is written but empty.
    const QString authority = rest.left(rest.indexOf(QLatin1Char('/')));
    // An "@" typed inside the password belongs to the login: only the last one ends it.
    QString escaped = text;
    if (const qsizetype lastAt = authority.lastIndexOf(QLatin1Char('@')); lastAt > 0)
        escaped.replace(6, lastAt, authority.left(lastAt).replace(QLatin1Char('@'), QStringLiteral("%40")));
    const QUrl url(escaped);
    // Taken from the raw text rather than from QUrl, so an empty written port such as "host:"
    // stays visible to the checks below.
    const QString hostAndPort = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    if (hostAndPort.startsWith(QLatin1Char('[')) && !hostAndPort.contains(QLatin1Char(']')))
        return failed(QStringLiteral("The address has an unclosed [ in its host: %1").arg(text));
    // When QUrl refuses the text and a colon stands in a host part that is no closed IPv6 literal,
    // the unreadable port is the likely cause, so that error is named instead of QUrl's own.
    if (!url.isValid()) {
        if (url.port() == -1 && hostAndPort.contains(QLatin1Char(':'))
            && !hostAndPort.endsWith(QLatin1Char(']')))
            return badPort(text);
        return failed(QStringLiteral("The address cannot be read: %1 (%2)").arg(text, url.errorString()));
    }

    FtpAddress result;
    // Port 0 and an empty written port are both refused; with no port written, the FtpAddress
    // default of 21 stays.
    if (hostAndPort.endsWith(QLatin1Char(':')) || url.port() == 0)
        return badPort(text);
    if (url.port() > 0)
        result.port = QString::number(url.port());
    if (url.host().isEmpty())
        return failed(QStringLiteral("The address names no host: %1").arg(text));
    result.host = url.host(QUrl::FullyDecoded);

    // Tested on the raw authority, since QUrl reports no user for "@host"; a user written without
    // ":" is refused, as the FTP login needs both parts.
    if (authority.contains(QLatin1Char('@'))) {
        if (!url.userInfo(QUrl::FullyEncoded).contains(QLatin1Char(':')))
            return failed(QStringLiteral("The address names a user but no password (user:password@host): %1")
                              .arg(text));
        result.hasUser = true;
        result.user = url.userName(QUrl::FullyDecoded);
        result.password = url.password(QUrl::FullyDecoded);
    }

    // The port written after the file name is read before decoding: "%3A21" is part of a
    // name, not a port.
    QString encodedPath = url.path(QUrl::FullyEncoded);
    if (names == Names::File) {
        // Only digits count, so a file name holding ":" stays whole.
        const qsizetype lastColon = encodedPath.lastIndexOf(QLatin1Char(':'));
        if (lastColon >= 0 && isPort(encodedPath.mid(lastColon + 1))) {
            result.port = encodedPath.mid(lastColon + 1);
            encodedPath = encodedPath.left(lastColon);
        }
    }
    // Decoded exactly once, after the port is split off, with the bytes read as UTF-8.
    const QString path = QUrl::fromPercentEncoding(encodedPath.toUtf8());
    if (breaksCommandLine(result.user) || breaksCommandLine(result.password) || breaksCommandLine(path))
        return failed(
            QStringLiteral("The address holds an encoded line break or NUL (%0D, %0A or %00), which no FTP "
                           "command can carry: %1")
                .arg(text));

    // For a folder listing, the whole decoded path, even one ending in "/", becomes the directory.
    if (names == Names::Folder) {
        result.directory = path;
        result.valid = true;
        return result;
    }
    // The path always begins with "/", so lastSlash is never negative: "/pub/a.txt" gives
    // directory "/pub" and file "a.txt", "/a.txt" gives an empty directory, and "/pub/" leaves no
    // file name and is refused.
    const qsizetype lastSlash = path.lastIndexOf(QLatin1Char('/'));
    result.fileName = path.mid(lastSlash + 1);
    result.directory = path.left(lastSlash);
    if (result.fileName.isEmpty())
        return failed(QStringLiteral("The address names a folder, not a file: %1").arg(text));
    result.valid = true;
    return result;
}

} // namespace

// Strips only the space character from each end; a text of nothing but spaces gives an empty
// string.
QString DownloadUrl::trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

bool DownloadUrl::mentionsAddress(const QString &text)
{
    return text.contains(QLatin1String("http://")) || text.contains(QLatin1String("https://"))
        || text.contains(QLatin1String("ftp://"));
}

// QUrl::toAce yields an empty array for a name it cannot convert; the host is then returned
// unchanged.
QString DownloadUrl::asciiHost(const QString &host)
{
    const bool ascii = std::all_of(host.begin(), host.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return host;
    const QByteArray ace = QUrl::toAce(host);
    return ace.isEmpty() ? host : QString::fromLatin1(ace);
}

// Splits the text by hand rather than through QUrl, so every part keeps its written form; the
// error checks come after the split, so even a refused address has its parts filled.
DownloadUrl DownloadUrl::parse(const QString &text)
{
    DownloadUrl url;
    url.m_text = trimmed(text);
    url.m_scheme = schemeOf(url.m_text);

    // "#" cannot stand in a path or query as itself: the first one begins the fragment.
    const QString sent = url.m_text.left(url.m_text.indexOf(QLatin1Char('#')));
    const qsizetype schemeEnd = sent.indexOf(kSchemeEnd);
    // Without "://" the whole text is read as authority and path; the scheme check below refuses
    // such an address anyway.
    const QString afterScheme = schemeEnd < 0 ? sent : sent.mid(schemeEnd + kSchemeEnd.size());
    qsizetype pathStart = 0;
    while (pathStart < afterScheme.size() && afterScheme[pathStart] != QLatin1Char('/')
        && afterScheme[pathStart] != QLatin1Char('?'))
        ++pathStart;
    const QString authority = afterScheme.left(pathStart);
    // Also an empty login ("http://@host/"), which still names one.
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    url.m_hasLogin = at >= 0;
    // Example: "u:pw@host:8080" gives login "u:pw" and host-and-port "host:8080"; with no "@", at
    // is -1, the login stays empty and mid(0) keeps the whole authority.
    url.m_login = authority.left(std::max<qsizetype>(at, 0));
    url.m_hostAndPort = authority.mid(at + 1);
    url.m_requestTarget = afterScheme.mid(pathStart);
    if (!url.m_requestTarget.startsWith(QLatin1Char('/')))
        url.m_requestTarget.prepend(QLatin1Char('/'));

    if (url.m_text.isEmpty())
        url.m_error = QStringLiteral("No address was given.");
    else if (hasControlCharacter(url.m_text))
        url.m_error
            = QStringLiteral("The URL contains a line break or another control character and cannot be "
                             "requested.");
    else if (url.m_scheme == Scheme::None)
        url.m_error = QStringLiteral("Only http://, https:// and ftp:// addresses can be downloaded.");
    else if (!url.isFtp() && url.m_hasLogin && breaksCommandLine(url.login().user + url.login().password))
        url.m_error
            = QStringLiteral("The login in the address holds an encoded line break or NUL (%0D, %0A or "
                             "%00), which no request can carry.");
    return url;
}

// hasPassword is set before the early return, so an address without a login reports false; only
// the first ":" splits, so a password may hold further colons, and each part is decoded on its own
// so an encoded "%3A" in the user does not split it.
Login DownloadUrl::login(bool *hasPassword) const
{
    const qsizetype colon = m_login.indexOf(QLatin1Char(':'));
    if (hasPassword)
        *hasPassword = colon >= 0;
    const auto decoded = [](const QString &text) { return QUrl::fromPercentEncoding(text.toUtf8()); };
    if (!m_hasLogin)
        return {};
    if (colon < 0)
        return { decoded(m_login), {} };
    return { decoded(m_login.left(colon)), decoded(m_login.mid(colon + 1)) };
}

QString DownloadUrl::textWithLogin(const Login &login) const
{
    // An empty login, or one the address already writes, leaves the text unchanged, so a login is
    // never doubled.
    if (login.isEmpty() || m_hasLogin)
        return m_text;
    const qsizetype schemeEnd = m_text.indexOf(kSchemeEnd) + kSchemeEnd.size();
    const auto encoded
        = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    return m_text.left(schemeEnd) + encoded(login.user) + QLatin1Char(':') + encoded(login.password)
        + QLatin1Char('@') + m_text.mid(schemeEnd);
}

bool DownloadUrl::sameServer(const DownloadUrl &other) const
{
    return m_scheme == other.m_scheme && host().compare(other.host(), Qt::CaseInsensitive) == 0
        && port() == other.port();
}

DownloadUrl DownloadUrl::withoutLogin() const
{
    if (!m_hasLogin)
        return *this;
    const qsizetype schemeEnd = m_text.indexOf(kSchemeEnd) + kSchemeEnd.size();
    // The login ends at the last "@" before the host; it was read from the same text.
    return parse(m_text.left(schemeEnd) + m_text.mid(schemeEnd + m_login.size() + 1));
}

QString DownloadUrl::host() const
{
    return splitHostAndPort(m_hostAndPort).host;
}

// A written but empty port ("host:") counts as written and returns empty text, not the default; an
// unknown scheme falls back to 80.
QString DownloadUrl::port() const
{
    const Written written = splitHostAndPort(m_hostAndPort);
    if (written.hasPort)
        return written.port;
    switch (m_scheme) {
    case Scheme::Https:
        return QStringLiteral("443");
    case Scheme::Ftp:
        return QStringLiteral("21");
    case Scheme::Http:
    case Scheme::None:
        break;
    }
    return QStringLiteral("80");
}

// A bracketed IPv6 host is returned exactly as stored, any port included.
QString DownloadUrl::asciiHostAndPort() const
{
    const Written written = splitHostAndPort(m_hostAndPort);
    if (written.bracketed)
        return m_hostAndPort;
    QString ascii = asciiHost(written.host);
    if (written.hasPort)
        ascii += QLatin1Char(':') + written.port;
    return ascii;
}

QString DownloadUrl::absoluteTarget() const
{
    const qsizetype schemeEnd = m_text.indexOf(kSchemeEnd);
    const QString scheme = schemeEnd < 0 ? QString() : m_text.left(schemeEnd + kSchemeEnd.size());
    const QString login = m_hasLogin ? m_login + QLatin1Char('@') : QString();
    return scheme + login + asciiHostAndPort() + m_requestTarget;
}

QString DownloadUrl::fileName() const
{
    if (isFtp()) {
        const FtpAddress ftp = ftpFile();
        return ftp.valid ? localname::fitForFolder(ftp.fileName) : QString();
    }
    const QString path = m_requestTarget.left(m_requestTarget.indexOf(QLatin1Char('?')));
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return localname::fitForFolder(QString::fromUtf8(QByteArray::fromPercentEncoding(last.toUtf8())));
}

// Each call parses the text again; nothing is kept between calls.
FtpAddress DownloadUrl::ftpFile() const
{
    return splitFtp(m_text, Names::File);
}

FtpAddress DownloadUrl::ftpFolder() const
{
    return splitFtp(m_text, Names::Folder);
}
