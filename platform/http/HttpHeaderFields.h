#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// Reading fields out of a response header as RFC 9110 lets servers write them: any letter
// case in the name, optional whitespace around the value, a field repeated. Servers differ
// in all three, and a size read wrongly lets a short body pass for a whole file. Both HTTP
// stacks, the program's and the control's, read headers by these rules.
namespace http {

// The bytes of an address or request target as a request line carries them: blanks and
// bytes beyond ASCII (UTF-8) as %XX, every other byte as it stands.
QByteArray EncodeForRequestLine(QByteArrayView utf8);

// The first line of a header, without its line end.
QByteArrayView FirstLine(QByteArrayView header);
// The code of a response's status line, "HTTP/x.y NNN reason" (RFC 9112 section 4): three
// digits in the second word. 0 when the first line is no status line.
int StatusCode(QByteArrayView header);

// Every value of the field name, in header order, with its surrounding blanks and tabs
// removed. The status line is never taken for a field; a folded continuation line
// (starting with a blank) joins the value before it, as RFC 9112 allows.
QList<QByteArray> FieldValues(QByteArrayView header, QByteArrayView name);

// The first value of the field name, or no value when the header does not carry it.
std::optional<QByteArray> FieldValue(QByteArrayView header, QByteArrayView name);

// A plain non-negative decimal number (digits only, leading zeros allowed, no sign, no
// blanks), or no value; also no value for digits beyond what a 64-bit size holds.
std::optional<qint64> DecimalNumber(QByteArrayView text);

// The quoted-string that starts at text[at] (its opening quote): its value, a backslash
// taking the next byte as it stands. at moves past the closing quote, or to the end of a
// string left open.
QByteArray ReadQuotedString(QByteArrayView text, qsizetype &at);

// The body length a header states, read as RFC 9110 section 8.6 has it: digits only, the
// same value any number of times (repeated fields or a comma list). Anything else is no
// length a body can be measured by, so the answer is refused rather than read to its close:
// a short file must never pass as complete.
struct ContentLength {
    enum class Kind {
        Absent, // no Content-Length field
        Length, // value holds the length
        Invalid, // not digits, or values that differ
        TooLarge, // digits, but more than any file can have
    };
    Kind kind = Kind::Absent;
    qint64 value = 0;
};
ContentLength ReadContentLength(QByteArrayView header);

// "bytes first-last/total" of a Content-Range. A total of "*" is kept as no value.
struct ContentRange {
    qint64 first = 0;
    qint64 last = 0;
    std::optional<qint64> total;
};
std::optional<ContentRange> ParseContentRange(QByteArrayView value);

} // namespace http
