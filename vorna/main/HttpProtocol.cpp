#include "HttpProtocol.h"

#include <QList>
#include <QUrl>

#include <algorithm>

namespace http {
namespace {

// A header longer than this is not what any server sends; the reader gives up instead
// of buffering a body it cannot tell from a header.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

QByteArray encodeTarget(const QString &target)
{
    QByteArray out;
    const QByteArray utf8 = target.toUtf8();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ' || byte >= 0x80)
            out += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

// "HTTP/1.x CODE reason": the code is three digits in the second word of the first line
// (RFC 9112 section 4). Anything else is no HTTP response: 0.
QByteArray firstLine(const QByteArray &header)
{
    const qsizetype end = header.indexOf('\n');
    QByteArray line = end < 0 ? header : header.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

int parseStatusCode(const QByteArray &header)
{
    const QList<QByteArray> words = firstLine(header).simplified().split(' ');
    if (words.size() < 2 || !words[0].startsWith("HTTP/") || words[1].size() != 3)
        return 0;
    int code = 0;
    for (const char c : words[1]) {
        if (c < '0' || c > '9')
            return 0;
        code = code * 10 + (c - '0');
    }
    return code >= 100 ? code : 0;
}

struct HostPort {
    QString host;
    std::optional<QString> port;
    bool bracketed = false; // an IPv6 literal: ASCII already
};

// "[v6]:port", "name:port" or a bare host (a bare IPv6 literal has more than one colon).
HostPort splitHostPort(const QString &text)
{
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QString rest = text.mid(close + 1);
            return { text.mid(1, close - 1),
                rest.startsWith(QLatin1Char(':')) ? std::optional<QString>(rest.mid(1)) : std::nullopt,
                true };
        }
    }
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && text.indexOf(QLatin1Char(':')) == colon)
        return { text.left(colon), text.mid(colon + 1) };
    return { text, std::nullopt };
}

// DNS and the Host line know only ASCII names: a name with other letters goes out in its
// IDNA form. A name that has no such form is kept, so the lookup fails on the name the
// user wrote.
QString asciiHost(const QString &host)
{
    const bool ascii = std::all_of(host.begin(), host.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return host;
    const QByteArray ace = QUrl::toAce(host);
    return ace.isEmpty() ? host : QString::fromLatin1(ace);
}

} // namespace

QByteArray IfRangeValue(const platform::file::FileValidators &validators)
{
    const QByteArray value = validators.etag.isEmpty() ? validators.lastModified : validators.etag;
    const bool printable = std::all_of(value.begin(), value.end(),
        [](char c) { return (c >= 0x20 && c != 0x7f) || c == '\t' || (c & 0x80); });
    return printable ? value : QByteArray();
}

bool IsSecureUrl(const QString &url)
{
    return url.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

bool HasControlCharacter(const QString &url)
{
    return std::any_of(
        url.begin(), url.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

QString WithoutFragment(const QString &url)
{
    // "#" cannot stand in a path or query as itself: the first one begins the fragment.
    return url.left(url.indexOf(QLatin1Char('#')));
}

bool HasUserInfo(const QString &url)
{
    // Also an empty login ("http://@host/"), which QUrl keeps in the authority.
    return QUrl(WithoutFragment(url)).authority(QUrl::FullyEncoded).contains(QLatin1Char('@'));
}

QByteArray BuildRequest(const DownloadSession &session)
{
    // The path and query that follow the URL's host, "/" when it names none (as every
    // client asks); through the proxy, the whole URL.
    const QString url = WithoutFragment(session.DownloadURL);
    const qsizetype schemeEnd = url.indexOf(QStringLiteral("://"));
    const QString afterScheme = schemeEnd < 0 ? url : url.mid(schemeEnd + 3);
    qsizetype pathStart = 0;
    while (pathStart < afterScheme.size() && afterScheme[pathStart] != QLatin1Char('/')
        && afterScheme[pathStart] != QLatin1Char('?') && afterScheme[pathStart] != QLatin1Char('#'))
        ++pathStart;
    const QString authority = afterScheme.left(pathStart);
    QString path = afterScheme.mid(pathStart);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));

    QString target = path;
    if (session.UseProxy) {
        const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
        target = url.left(schemeEnd < 0 ? 0 : schemeEnd + 3) + authority.left(at + 1)
            + AsciiHostPort(authority.mid(at + 1)) + path;
    }
    const QByteArray host = AsciiHostPort(session.ServerHost).toUtf8();
    QByteArray request = "GET " + encodeTarget(target) + " HTTP/1.0\r\n";
    request += "Accept: *.*, */*\r\n";
    if (session.ResumeMode) {
        request += "Range: bytes=" + QByteArray::number(session.RequestOffset) + "-\r\n";
        if (const QByteArray version = IfRangeValue(session.Validators); !version.isEmpty())
            request += "If-Range: " + version + "\r\n";
    }
    request += QByteArray("User-Agent: ") + kUserAgent + "\r\n";
    request += "Referer: " + host + "\r\n";
    request += "Host: " + host + "\r\n";
    request += "\r\n";
    return request;
}

Endpoint ConnectEndpoint(const DownloadSession &session)
{
    if (session.UseProxy)
        return { asciiHost(session.ServerHost), session.ServerPort };
    const HostPort parts = splitHostPort(session.ServerHost);
    return { parts.bracketed ? parts.host : asciiHost(parts.host), parts.port.value_or(session.ServerPort) };
}

QString AsciiHostPort(const QString &hostPort)
{
    const HostPort parts = splitHostPort(hostPort);
    if (parts.bracketed)
        return hostPort;
    QString ascii = asciiHost(parts.host);
    if (parts.port)
        ascii += QLatin1Char(':') + *parts.port;
    return ascii;
}

ResponseHeaderReader::Result ResponseHeaderReader::feed(QByteArrayView data)
{
    if (m_complete) {
        m_body += data;
        return Result::Complete;
    }
    // Only the new bytes can complete the blank line, together with at most two bytes
    // before them: searching the whole buffer on every read would cost quadratic time
    // for a header that trickles in.
    qsizetype from = std::max<qsizetype>(0, m_pending.size() - 2);
    m_pending += data;
    for (;;) {
        // The empty line: LF LF or LF CR LF, the first LF ending the header's last line.
        qsizetype end = -1;
        qsizetype bodyStart = 0;
        for (qsizetype at = m_pending.indexOf('\n', from); at >= 0; at = m_pending.indexOf('\n', at + 1)) {
            if (at + 1 < m_pending.size() && m_pending[at + 1] == '\n') {
                end = at;
                bodyStart = at + 2;
                break;
            }
            if (at + 2 < m_pending.size() && m_pending[at + 1] == '\r' && m_pending[at + 2] == '\n') {
                end = at;
                bodyStart = at + 3;
                break;
            }
        }
        if (end < 0)
            return m_interimBytes + m_pending.size() > kMaxHeaderBytes ? Result::Invalid : Result::NeedMore;
        QByteArray header = m_pending.left(end);
        if (header.endsWith('\r'))
            header.chop(1);
        const int status = parseStatusCode(header);
        // 100 Continue, 103 Early Hints and the like come before the answer itself. A 101
        // would switch protocols, which this program never asks for: it stays the answer.
        if (status >= 100 && status <= 199 && status != 101) {
            m_interimBytes += bodyStart;
            if (m_interimBytes > kMaxHeaderBytes)
                return Result::Invalid;
            m_pending.remove(0, bodyStart);
            from = 0;
            continue;
        }
        m_header = header;
        m_body = m_pending.mid(bodyStart);
        m_pending.clear();
        m_complete = true;
        m_statusCode = status;
        return m_statusCode == 0 ? Result::Invalid : Result::Complete;
    }
}

QString ResponseHeaderReader::statusLine() const
{
    return QString::fromLatin1(firstLine(m_header));
}

} // namespace http
