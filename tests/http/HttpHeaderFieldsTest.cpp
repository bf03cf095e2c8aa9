/*
 * Tests the free functions that read a raw response header: ReadContentLength, FieldValues and
 * FieldValue, ParseContentRange, and StatusCode with FirstLine. It also tests
 * EncodeForRequestLine, which prepares an outgoing request target. headerWith puts a status line
 * in front of field text, because the field readers do not take the first line as a field. Each
 * test is a table, or a few direct checks of what the functions return for unusual input.
 */
#include "http/HttpHeaderFields.h"

#include <gtest/gtest.h>

using namespace http;

namespace {

// The status line is prepended so the given text starts where fields start.
QByteArray headerWith(const char *fields)
{
    return QByteArray("HTTP/1.1 200 OK\r\n") + fields;
}

} // namespace

TEST(HttpHeaderFields, ContentLengthAsServersWriteIt)
{
    using Kind = ContentLength::Kind;
    struct Case {
        const char *why;
        const char *fields;
        Kind kind;
        qint64 value = 0;
    };
    // Repeats of one value collapse to one length, whether as separate fields, a comma list or
    // with leading zeros. Differing values, empty list items, signs, inner blanks and hex are
    // Invalid. Size is judged by value, not digit count: 22 characters with leading zeros still
    // read as 10, while 10^18 is TooLarge rather than Invalid. A name spelled with a blank before
    // the colon, or only ending in Content-Length, is Absent.
    const Case cases[] = {
        { "as written by most", "Content-Length: 5000", Kind::Length, 5000 },
        { "lower-case name", "content-length: 5000", Kind::Length, 5000 },
        { "no blank after the colon", "Content-Length:5000", Kind::Length, 5000 },
        { "blanks and tabs around the value", "CONTENT-LENGTH: \t5000 \t", Kind::Length, 5000 },
        { "among other fields, bare LF line ends", "Server: x\nContent-Length: 7\nX: y", Kind::Length, 7 },
        { "zero is a length", "Content-Length: 0", Kind::Length, 0 },
        { "beyond 4 GiB", "Content-Length: 5368709120", Kind::Length, 5368709120LL },
        { "leading zeros, longer than any number", "Content-Length: 0000000000000000000010", Kind::Length,
            10 },
        { "the same value twice", "Content-Length: 5\r\ncontent-length: 5", Kind::Length, 5 },
        { "a list of the same value", "Content-Length: 10, 10", Kind::Length, 10 },
        { "the same value, one with leading zeros", "Content-Length: 10\r\nContent-Length: 010", Kind::Length,
            10 },
        { "two different values", "Content-Length: 5\r\nContent-Length: 6", Kind::Invalid },
        { "a list of different values", "Content-Length: 5, 6", Kind::Invalid },
        { "an empty list item", "Content-Length: 5,", Kind::Invalid },
        { "negative", "Content-Length: -1", Kind::Invalid },
        { "with a sign", "Content-Length: +5", Kind::Invalid },
        { "not a number", "Content-Length: 5x", Kind::Invalid },
        { "blank inside", "Content-Length: 1 0", Kind::Invalid },
        { "empty", "Content-Length: ", Kind::Invalid },
        { "hexadecimal", "Content-Length: 0x10", Kind::Invalid },
        { "too large for any file", "Content-Length: 99999999999999999999", Kind::TooLarge },
        { "19 digits", "Content-Length: 1000000000000000000", Kind::TooLarge },
        { "a blank before the colon makes no field", "Content-Length : 5", Kind::Absent },
        { "another field ending in the name", "X-Content-Length: 5", Kind::Absent },
        { "absent", "Content-Type: text/plain", Kind::Absent },
    };
    for (const Case &c : cases) {
        const ContentLength length = ReadContentLength(headerWith(c.fields));
        // Kinds are compared as int so a mismatch prints plain numbers.
        EXPECT_EQ(int(length.kind), int(c.kind)) << c.why;
        // The value is only checked for Length rows.
        if (c.kind == Kind::Length) {
            EXPECT_EQ(length.value, c.value) << c.why;
        }
    }

    // The status line is no field, whatever its reason phrase says.
    EXPECT_EQ(int(ReadContentLength("HTTP/1.1 200 Content-Length: 5\r\nX: y").kind), int(Kind::Absent));
}

TEST(HttpHeaderFields, FieldValues)
{
    // Names match in any letter case, but only as whole names. Values lose surrounding blanks. A
    // line that starts with blanks continues the field before it, joined with one blank, while
    // inner tabs stay. An empty value is present but empty, unlike a missing field. FieldValue
    // gives the first of several fields with the name.
    const QByteArray header = headerWith("Via: a\r\nvia:b \r\nX: 1\r\n  folded\tmore\r\nEmpty:\r\nVIA: c");
    EXPECT_EQ(FieldValues(header, "Via"), (QList<QByteArray> { "a", "b", "c" }));
    EXPECT_EQ(FieldValue(header, "via"), QByteArray("a"));
    EXPECT_EQ(FieldValue(header, "X"), QByteArray("1 folded\tmore"));
    EXPECT_EQ(FieldValue(header, "Empty"), QByteArray(""));
    EXPECT_EQ(FieldValue(header, "Missing"), std::nullopt);
    // A prefix of a name finds nothing: Vi does not match Via.
    EXPECT_EQ(FieldValue(header, "Vi"), std::nullopt);
}

// A fold never leaves a blank at either end of a value: a length followed by a fold of
// blanks is still a length, not a doubtful value that lets the body run to the close.
TEST(HttpHeaderFields, FoldOfBlanksOnly)
{
    // A continuation line holding only blanks and tabs adds nothing, not even a joining blank.
    EXPECT_EQ(FieldValue(headerWith("X: 1\r\n \t\r\nY: 2"), "X"), QByteArray("1"));
    EXPECT_EQ(FieldValue(headerWith("X: 1\r\n \r\n  b\r\nY: 2"), "X"), QByteArray("1 b"));
    // A trailing fold of one blank must leave 5 readable as a length.
    const ContentLength length = ReadContentLength(headerWith("Content-Length: 5\r\n "));
    EXPECT_EQ(length.kind, ContentLength::Kind::Length);
    EXPECT_EQ(length.value, 5);
    // An empty value followed by a fold takes the fold's text alone, with no leading blank.
    EXPECT_EQ(FieldValue(headerWith("X:\r\n 7"), "X"), QByteArray("7"));
}

TEST(HttpHeaderFields, ContentRange)
{
    // valid says whether a range should be returned; the bounds are only checked when it is, and
    // total is nullopt when the length is written as *.
    struct Case {
        const char *value;
        bool valid;
        qint64 first, last;
        std::optional<qint64> total;
    };
    // The unit matches in any case, with blanks allowed around the value. Last may not be below
    // first. Both bounds, the slash and the total must be present. A blank, not =, must follow the
    // unit.
    const Case cases[] = {
        { "bytes 8976-9999/10000", true, 8976, 9999, 10000 },
        { "  BYTES  0-0/1 ", true, 0, 0, 1 },
        { "bytes 0-99/*", true, 0, 99, std::nullopt },
        { "bytes 5000000000-5000000009/5000000010", true, 5000000000LL, 5000000009LL, 5000000010LL },
        { "bytes 5-4/100", false, 0, 0, 0 },
        { "bytes=0-99/100", false, 0, 0, 0 },
        { "bytes -5/100", false, 0, 0, 0 },
        { "bytes 0-/100", false, 0, 0, 0 },
        { "bytes 0-99", false, 0, 0, 0 },
        { "bytes 0-99/abc", false, 0, 0, 0 },
        { "bytes */100", false, 0, 0, 0 },
        { "items 0-1/2", false, 0, 0, 0 },
        { "", false, 0, 0, 0 },
    };
    for (const Case &c : cases) {
        const std::optional<ContentRange> range = ParseContentRange(c.value);
        ASSERT_EQ(range.has_value(), c.valid) << c.value;
        if (!range)
            continue;
        EXPECT_EQ(range->first, c.first) << c.value;
        EXPECT_EQ(range->last, c.last) << c.value;
        EXPECT_EQ(range->total, c.total) << c.value;
    }
}

TEST(HttpHeaderFields, TheStatusCodeIsThreeDigitsInTheStatusLinesSecondWord)
{
    struct Case {
        const char *header;
        int code;
    };
    // StatusCode returns 0 unless the first line starts with HTTP/ and its second word is exactly
    // three digits from 100 up. Extra blanks between the words and a missing reason phrase are
    // accepted.
    const Case cases[] = {
        { "HTTP/1.1 200 OK\r\nServer: x", 200 }, { "HTTP/1.0 404 Not Found", 404 },
        { "HTTP/1.1  206  Partial Content\n", 206 }, // extra blanks between the words
        { "HTTP/1.1 204", 204 }, // no reason phrase
        { "HTTP/2 503 Busy", 503 }, { "HTTP/1.1 20 OK", 0 }, { "HTTP/1.1 2000 OK", 0 },
        { "HTTP/1.1 2x0 OK", 0 }, { "HTTP/1.1 099 Low", 0 }, { "ICY 200 OK", 0 }, // not HTTP
        { "", 0 }, { "Server: x\r\nHTTP/1.1 200 OK", 0 }, // only the first line counts
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusCode(c.header), c.code) << c.header;
    // FirstLine returns the first line without its line end.
    EXPECT_EQ(FirstLine("HTTP/1.1 200 OK\r\nA: b"), QByteArrayView("HTTP/1.1 200 OK"));
}

TEST(HttpHeaderFields, ARequestLineCarriesBlanksAndBytesBeyondAsciiEncoded)
{
    // A blank becomes %20, and each UTF-8 byte above ASCII becomes %XX in upper-case hex.
    EXPECT_EQ(EncodeForRequestLine("/my file.zip?q=a b"), "/my%20file.zip?q=a%20b");
    EXPECT_EQ(EncodeForRequestLine(QString::fromUtf8("/caf\xc3\xa9").toUtf8()), "/caf%C3%A9");
    // What is encoded already, and every other printable byte, stands as it is.
    EXPECT_EQ(EncodeForRequestLine("/a%20b/~x_y-z.html#f"), "/a%20b/~x_y-z.html#f");
}
