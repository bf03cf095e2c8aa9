/*
 * Answers info-level queries on an HTTP exchange. The constructor splits the response and request
 * blocks into a first line and header lines once. value() maps a level to a part of the first
 * line, a rebuilt raw header, or a named field read through http::FieldValues. query() copies that
 * value into a caller's buffer with a terminating zero and sets the last error on each failure.
 * Field lookups rejoin the lines on each call, so folding and letter case follow the shared header
 * rules.
 */
#include "HeaderQuery.h"

#include "InternetConstants.h"
#include "LastError.h"
#include "http/HttpHeaderFields.h"

#include <cstring>

namespace platform::inet {

namespace {

// Levels that name one header field.
const char *fieldName(quint32 level)
{
    // Levels 14, 15, 34, 38 and any above 44 name no field and fall to null, so value() reports
    // them unsupported.
    switch (level) {
    case 0:
        return "MIME-Version";
    case query::ContentType:
        return "Content-Type";
    case 2:
        return "Content-Transfer-Encoding";
    case 3:
        return "Content-ID";
    case 4:
        return "Content-Description";
    case query::ContentLength:
        return "Content-Length";
    case 6:
        return "Content-Language";
    case 7:
        return "Allow";
    case 8:
        return "Public";
    case 9:
        return "Date";
    case 10:
        return "Expires";
    case query::LastModified:
        return "Last-Modified";
    case 12:
        return "Message-ID";
    case 13:
        return "URI";
    case 16:
        return "Link";
    case query::Pragma:
        return "Pragma";
    case 23:
        return "Connection";
    case 24:
        return "Accept";
    case 25:
        return "Accept-Charset";
    case 26:
        return "Accept-Encoding";
    case 27:
        return "Accept-Language";
    case 28:
        return "Authorization";
    case 29:
        return "Content-Encoding";
    case query::Forwarded:
        return "Forwarded";
    case 31:
        return "From";
    case 32:
        return "If-Modified-Since";
    case 33:
        return "Location";
    case 35:
        return "Referer";
    case 36:
        return "Retry-After";
    case query::Server:
        return "Server";
    case query::UserAgent:
        return "User-Agent";
    case 40:
        return "WWW-Authenticate";
    case 41:
        return "Proxy-Authenticate";
    case 42:
        return "Accept-Ranges";
    case 43:
        return "Set-Cookie";
    case 44:
        return "Cookie";
    default:
        return nullptr;
    }
}

QByteArray joined(const QByteArray &first, const QList<QByteArray> &lines, const QByteArray &end)
{
    // Every line, the first included, is followed by end. joined("A", ["B"], "\0") gives "A\0B\0",
    // and query() adds the terminating zero that makes the final double zero.
    QByteArray text = first + end;
    for (const QByteArray &line : lines)
        text += line + end;
    return text;
}

} // namespace

HeaderQuery::HeaderQuery(const QByteArray &responseBlock, const QByteArray &requestBlock)
    : m_response(parse(responseBlock))
    , m_request(parse(requestBlock))
{
}

HeaderQuery::Block HeaderQuery::parse(const QByteArray &text)
{
    Block block;
    block.raw = text;
    bool first = true;
    // Splitting on LF and dropping a trailing CR accepts both line ends. Empty lines before the
    // first line are skipped, and the first empty line after it ends the block, so any bytes after
    // the header are ignored.
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty()) {
            if (first)
                continue;
            break; // the empty line ends the block
        }
        if (first)
            block.firstLine = line;
        else
            block.lines << line;
        first = false;
    }
    return block;
}

std::optional<QByteArray> HeaderQuery::field(const Block &block, const QByteArray &name, quint32 index)
{
    // The rejoined text starts with the status or request line, which FieldValues never takes for
    // a field. index counts occurrences of the name in header order.
    const QList<QByteArray> values = http::FieldValues(joined(block.firstLine, block.lines, "\n"), name);
    if (index >= quint32(values.size()))
        return std::nullopt;
    return values.at(qsizetype(index));
}

std::optional<QByteArray> HeaderQuery::value(quint32 level, quint32 index, bool *unsupported) const
{
    if (unsupported)
        *unsupported = false;
    const bool ofRequest = level & query::FlagRequestHeaders;
    // Bits 16 to 30 are modifier flags, and any one set, such as 0x20000000 | 19, makes the level
    // unsupported rather than ignored. The top bit picks the request block and the low 16 bits the
    // level.
    const quint32 modifiers = level & 0x7FFF0000u & ~query::FlagRequestHeaders;
    const quint32 base = level & 0xFFFFu;
    if (modifiers != 0) {
        if (unsupported)
            *unsupported = true;
        return std::nullopt;
    }
    const Block &block = ofRequest ? m_request : m_response;
    // An empty first line means the block was never filled, as after the default constructor.
    // Every level then answers not found, even one with no field name.
    if (block.firstLine.isEmpty())
        return std::nullopt;
    const QList<QByteArray> first = block.firstLine.split(' ');

    // Levels that describe the whole message or its first line occur once.
    const bool whole = base == query::Version || base == query::StatusCode || base == query::StatusText
        || base == query::RawHeaders || base == query::RawHeadersCrLf || base == query::RequestMethod;
    if (whole && index != 0)
        return std::nullopt;

    switch (base) {
    case query::Version: // "HTTP/1.1" is the first word of a status line, the last of a request line
        return ofRequest ? first.last() : first.first();
    case query::StatusCode:
        // "HTTP/1.1 404 Not Found" splits into ["HTTP/1.1", "404", "Not", "Found"], and the code
        // is word 1.
        return ofRequest || first.size() < 2 ? std::nullopt : std::optional(first.at(1));
    case query::StatusText:
        if (ofRequest || first.size() < 2)
            return std::nullopt;
        // The reason phrase starts after the first two words and their two spaces: 8 + 3 + 2 = 13,
        // so mid(13) gives "Not Found" with its inner space kept. "HTTP/1.1 204" gives an empty
        // text.
        return block.firstLine.mid(first.at(0).size() + first.at(1).size() + 2);
    case query::RawHeaders:
        return joined(block.firstLine, block.lines, QByteArray(1, '\0'));
    case query::RawHeadersCrLf:
        // The request as it went out on the wire; the response rebuilt from its lines.
        return ofRequest ? block.raw : joined(block.firstLine, block.lines, "\r\n") + "\r\n";
    case query::RequestMethod:
        // A property of the request; a response level asks about the same request.
        return m_request.firstLine.isEmpty() ? std::nullopt
                                             : std::optional(m_request.firstLine.split(' ').first());
    default:
        break;
    }
    // A level naming a field reads its index-th occurrence; all other levels are unsupported.
    if (const char *name = fieldName(base))
        return field(block, name, index);
    if (unsupported)
        *unsupported = true;
    return std::nullopt;
}

bool HeaderQuery::query(quint32 level, char *buffer, quint32 *length, quint32 *index) const
{
    // A null buffer is accepted only with *length 0, which is the size probe. When the value
    // exists, the call fails with InsufficientBuffer and *length set to the needed size.
    if (!length || (!buffer && *length > 0)) {
        setLastError(error::InvalidParameter);
        return false;
    }
    bool unsupported = false;
    const std::optional<QByteArray> text = value(level, index ? *index : 0, &unsupported);
    if (!text) {
        setLastError(unsupported ? error::InvalidParameter : error::HeaderNotFound);
        return false;
    }
    // The needed size counts the zero, but the returned *length does not: "200" needs 4 and on
    // success leaves *length at 3.
    const quint32 needed = quint32(text->size()) + 1; // the value and its terminating zero
    if (needed > *length) {
        *length = needed;
        setLastError(error::InsufficientBuffer);
        return false;
    }
    std::memcpy(buffer, text->constData(), size_t(text->size()));
    buffer[text->size()] = '\0';
    *length = quint32(text->size());
    // *index advances only on success, so a caller loops over repeated fields until
    // HeaderNotFound.
    if (index)
        ++*index;
    return true;
}

} // namespace platform::inet
