/*
 * Parses an HTTP/1.1 response header held as raw bytes. It reads the status code from the first
 * line and field values by case-insensitive name, joining folded lines. Content-Length and
 * Content-Range become bounded decimal numbers. Lines split at LF with a trailing CR dropped, so
 * both CRLF and bare LF endings are read. EncodeForRequestLine percent-encodes spaces and
 * non-ASCII bytes, and ReadQuotedString serves parsers that walk a field value with their own
 * index.
 */
#include "http/HttpHeaderFields.h"

#include <algorithm>

namespace http {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// Splits the header into lines at LF, dropping a CR before it, and hands each on.
template <typename Visit> void forEachLine(QByteArrayView header, Visit visit)
{
    while (!header.isEmpty()) {
        qsizetype end = header.indexOf('\n');
        QByteArrayView line = end < 0 ? header : header.first(end);
        // A last line without LF is taken whole and ends the loop.
        header = end < 0 ? QByteArrayView() : header.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        visit(line);
    }
}

bool allDigits(QByteArrayView text)
{
    // Empty text is not a number.
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

QByteArray EncodeForRequestLine(QByteArrayView utf8)
{
    QByteArray out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // A space becomes %20 and byte 0xE9 becomes %E9; every other byte, '%' included, is copied
        // unchanged.
        if (byte == ' ' || byte >= 0x80)
            out += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

QByteArrayView FirstLine(QByteArrayView header)
{
    const qsizetype end = header.indexOf('\n');
    QByteArrayView line = end < 0 ? header : header.first(end);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

int StatusCode(QByteArrayView header)
{
    // simplified collapses runs of blanks, so "HTTP/1.1  200 OK" still splits into the code as the
    // second word.
    const QList<QByteArray> words = FirstLine(header).toByteArray().simplified().split(' ');
    // The code must be exactly three digits, and the check below rejects codes under 100, so
    // "HTTP/1.1 099" gives 0.
    if (words.size() < 2 || !words[0].startsWith("HTTP/") || words[1].size() != 3 || !allDigits(words[1]))
        return 0;
    const int code = words[1].toInt();
    return code >= 100 ? code : 0;
}

QList<QByteArray> FieldValues(QByteArrayView header, QByteArrayView name)
{
    QList<QByteArray> values;
    bool statusLine = true;
    bool lastMatched = false;
    forEachLine(header, [&](QByteArrayView line) {
        // The first line is the status line and is never a field.
        if (std::exchange(statusLine, false))
            return;
        // A line starting with a blank continues the field before it, and is added only when that
        // field matched.
        if (!line.isEmpty() && isBlank(line.front())) {
            // The fold joins with one blank, and only between words: a value never gains a
            // blank at either end that would spoil a number.
            if (const QByteArrayView more = trimmedBlanks(line); lastMatched && !more.isEmpty()) {
                if (!values.back().isEmpty())
                    values.back().append(' ');
                values.back().append(more);
            }
            return;
        }
        const qsizetype colon = line.indexOf(':');
        // A blank before the colon makes the line no field at all (RFC 9112 section 5.1).
        lastMatched = colon > 0 && sameName(line.first(colon), name);
        if (lastMatched)
            values.append(trimmedBlanks(line.sliced(colon + 1)).toByteArray());
    });
    return values;
}

std::optional<QByteArray> FieldValue(QByteArrayView header, QByteArrayView name)
{
    const QList<QByteArray> values = FieldValues(header, name);
    if (values.isEmpty())
        return std::nullopt;
    return values.front();
}

std::optional<qint64> DecimalNumber(QByteArrayView text)
{
    if (!allDigits(text))
        return std::nullopt;
    // Leading zeros are dropped, so "000123" counts as three digits; "0" stays as it is.
    while (text.size() > 1 && text.front() == '0')
        text = text.sliced(1);
    // 18 digits always fit in 63 bits; no real size comes near.
    if (text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return value;
}

ContentLength ReadContentLength(QByteArrayView header)
{
    using Kind = ContentLength::Kind;
    ContentLength length;
    for (const QByteArray &value : FieldValues(header, "Content-Length")) {
        // "Content-Length: 42, 42", or repeated fields, must all agree: differing numbers give
        // Invalid, and more than 18 significant digits give TooLarge.
        for (const QByteArray &item : value.split(',')) {
            const QByteArrayView text = trimmedBlanks(item);
            const std::optional<qint64> number = DecimalNumber(text);
            if (!number)
                return { allDigits(text) ? Kind::TooLarge : Kind::Invalid, 0 };
            if (length.kind == Kind::Length && length.value != *number)
                return { Kind::Invalid, 0 };
            length = { Kind::Length, *number };
        }
    }
    return length;
}

std::optional<ContentRange> ParseContentRange(QByteArrayView value)
{
    value = trimmedBlanks(value);
    constexpr QByteArrayView unit = "bytes";
    // The unit must be "bytes", in any case, followed by a blank.
    if (value.size() <= unit.size() || !sameName(value.first(unit.size()), unit)
        || !isBlank(value[unit.size()]))
        return std::nullopt;
    value = trimmedBlanks(value.sliced(unit.size()));
    const qsizetype dash = value.indexOf('-');
    const qsizetype slash = value.indexOf('/');
    // A missing slash gives -1, which is less than any dash, so it is rejected along with a slash
    // before the dash.
    if (dash < 0 || slash < dash)
        return std::nullopt;
    const std::optional<qint64> first = DecimalNumber(value.first(dash));
    const std::optional<qint64> last = DecimalNumber(value.sliced(dash + 1, slash - dash - 1));
    const QByteArrayView totalText = value.sliced(slash + 1);
    const std::optional<qint64> total = DecimalNumber(totalText);
    if (!first || !last || *last < *first || (!total && totalText != "*"))
        return std::nullopt;
    return ContentRange { *first, *last, total };
}

QByteArray ReadQuotedString(QByteArrayView text, qsizetype &at)
{
    QByteArray value;
    // at starts on the opening quote, which is skipped; it ends past the closing quote, or at the
    // end of the text when none comes.
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            ++at;
            break;
        }
        // A backslash at the very end has no next byte, so it is kept as itself.
        if (c == '\\' && at + 1 < text.size())
            ++at;
        value += text[at];
    }
    return value;
}

} // namespace http
