#include "HttpProtocol.h"

#include "http/HttpHeaderFields.h"

#include <algorithm>

namespace http {
namespace {

// A header longer than this is not what any server sends; the reader gives up instead
// of buffering a body it cannot tell from a header.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

// The fields every request carries, which a user's field of the same name replaces.
bool isWrittenAbove(const QByteArray &name)
{
    for (const char *own : { "Accept", "User-Agent", "Referer", "Host" }) {
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QByteArray IfRangeValue(const platform::file::FileValidators &validators)
{
    const QByteArray value = validators.etag.isEmpty() ? validators.lastModified : validators.etag;
    const bool printable = std::all_of(value.begin(), value.end(),
        [](char c) { return (c >= 0x20 && c != 0x7f) || c == '\t' || (c & 0x80); });
    return printable ? value : QByteArray();
}

QByteArray RequestTarget(const DownloadRequest &asked)
{
    // The path and query that follow the URL's host; through the proxy, the whole URL.
    const DownloadUrl &url = asked.DownloadURL;
    return EncodeForRequestLine((asked.UseProxy ? url.absoluteTarget() : url.requestTarget()).toUtf8());
}

QByteArray BuildRequest(const DownloadRequest &asked)
{
    const DownloadUrl &url = asked.DownloadURL;
    // Without the proxy ServerHost is the URL's host and port; with it, the proxy's name.
    const QByteArray host
        = (asked.UseProxy ? DownloadUrl::asciiHost(asked.ServerHost) : url.asciiHostAndPort()).toUtf8();
    // A field of the user's with the name of one of these takes its place, where it stands.
    const auto field = [&asked](const QByteArray &name, const QByteArray &own) {
        return name + ": " + requestfield::valueOf(asked.Fields, name).value_or(own) + "\r\n";
    };
    QByteArray request = "GET " + RequestTarget(asked) + " HTTP/1.0\r\n";
    request += field("Accept", "*.*, */*");
    if (asked.ResumeMode) {
        const QByteArray last = asked.RangeEnd > 0 ? QByteArray::number(asked.RangeEnd - 1) : QByteArray();
        request += "Range: bytes=" + QByteArray::number(asked.RequestOffset) + "-" + last + "\r\n";
        if (const QByteArray version = IfRangeValue(asked.Validators); !version.isEmpty())
            request += "If-Range: " + version + "\r\n";
    } else if (asked.AskRanges) {
        request += "Range: bytes=0-\r\n";
    }
    request += field("User-Agent", kUserAgent);
    request += field("Referer", host);
    request += field("Host", host);
    for (const RequestField &own : asked.Fields) {
        if (!isWrittenAbove(own.name))
            request += own.name + ": " + own.value + "\r\n";
    }
    request += "\r\n";
    return request;
}

Endpoint ConnectEndpoint(const DownloadRequest &asked)
{
    if (asked.UseProxy)
        return { DownloadUrl::asciiHost(asked.ServerHost), asked.ServerPort };
    const DownloadUrl &url = asked.DownloadURL;
    return { DownloadUrl::asciiHost(url.host()), url.port() };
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
        const int status = StatusCode(header);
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
    return QString::fromLatin1(FirstLine(m_header));
}

} // namespace http
