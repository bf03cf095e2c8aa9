#include "HttpProtocol.h"

#include <QList>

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

} // namespace

bool HasControlCharacter(const QString &url)
{
    return std::any_of(url.begin(), url.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

QByteArray BuildRequest(const DownloadSession &session)
{
    QString target;
    if (session.UseProxy) {
        target = session.DownloadURL;
    } else {
        const qsizetype length = session.DownloadURL.size() - session.ServerHost.size() - 7;
        target = length > 0 ? session.DownloadURL.right(length) : QStringLiteral("/");
    }
    QByteArray request = "GET " + encodeTarget(target) + " HTTP/1.0\r\n";
    request += "Accept: *.*, */*\r\n";
    if (session.ResumeMode)
        request += "Range: bytes=" + QByteArray::number(session.ResumeOffset) + "-\r\n";
    request += "User-Agent: Tanvery Software Downloader\r\n";
    request += "Referer: " + session.ServerHost.toUtf8() + "\r\n";
    request += "Host: " + session.ServerHost.toUtf8() + "\r\n";
    request += "\r\n";
    return request;
}

std::optional<QString> HeaderValue(const QString &header, const QString &name)
{
    if (header.isEmpty() || name.isEmpty())
        return std::nullopt;
    const qsizetype at = header.indexOf(name, 0, Qt::CaseSensitive);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + name.size() + 1;
    if (start > header.size())
        return QString();
    qsizetype end = header.indexOf(QStringLiteral("\r\n"), start);
    if (end < 0)
        end = header.size();
    return header.mid(start, end - start);
}

Endpoint ConnectEndpoint(const DownloadSession &session)
{
    const QString &host = session.ServerHost;
    if (session.UseProxy)
        return {host, session.ServerPort};
    // "[v6]:port", "name:port" or a bare host.
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QString rest = host.mid(close + 1);
            return {host.mid(1, close - 1), rest.startsWith(QLatin1Char(':')) ? rest.mid(1) : session.ServerPort};
        }
    }
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && host.indexOf(QLatin1Char(':')) == colon)
        return {host.left(colon), host.mid(colon + 1)};
    return {host, session.ServerPort};
}

ResponseHeaderReader::Result ResponseHeaderReader::feed(const QByteArray &data)
{
    if (m_complete) {
        m_body += data;
        return Result::Complete;
    }
    m_pending += data;
    const qsizetype end = m_pending.indexOf("\r\n\r\n");
    if (end < 0)
        return m_pending.size() > kMaxHeaderBytes ? Result::Invalid : Result::NeedMore;
    m_header = m_pending.left(end);
    m_body = m_pending.mid(end + 4);
    m_pending.clear();
    m_complete = true;

    // "HTTP/1.x CODE reason": the code is the second word of the first line.
    const QByteArray firstLine = m_header.left(m_header.indexOf("\r\n") < 0 ? m_header.size() : m_header.indexOf("\r\n"));
    const QList<QByteArray> words = firstLine.simplified().split(' ');
    bool ok = false;
    if (words.size() >= 2 && words[0].startsWith("HTTP/"))
        m_statusCode = words[1].toInt(&ok);
    if (!ok || m_statusCode < 100 || m_statusCode > 999) {
        m_statusCode = 0;
        return Result::Invalid;
    }
    return Result::Complete;
}

QString ResponseHeaderReader::statusLine() const
{
    const qsizetype end = m_header.indexOf("\r\n");
    return QString::fromLatin1(end < 0 ? m_header : m_header.left(end));
}

} // namespace http
