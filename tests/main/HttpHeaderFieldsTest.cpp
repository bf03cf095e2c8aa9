/*
 * Checks the response header parsers against the shapes servers send. A Content-Length is accepted
 * only when every occurrence agrees on one plain non-negative decimal. Field lookup matches names
 * in any case and joins folded lines. Content-Range parsing accepts only complete byte ranges.
 * Each table row carries its own reason, which is printed when that row fails.
 */
#include "HttpHeaderFields.h"

#include <gtest/gtest.h>

using namespace http;

namespace {

// The status line ends in CRLF so that the given fields follow as the header's later lines, which
// may be split by CRLF or bare LF.
QByteArray headerWith(const char *fields)
{
    return QByteArray("HTTP/1.1 200 OK\r\n") + fields;
}

} // namespace

TEST(HttpHeaderFields, ContentLengthAsServersWriteIt)
{
    struct Case {
        const char *why;
        const char *fields;
        // An empty expectation means no usable length: a missing field and a doubtful one both
        // give std::nullopt.
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        { "as written by most", "Content-Length: 5000", 5000 },
        { "lower-case name", "content-length: 5000", 5000 },
        { "no blank after the colon", "Content-Length:5000", 5000 },
        { "blanks and tabs around the value", "CONTENT-LENGTH: \t5000 \t", 5000 },
        { "among other fields, bare LF line ends", "Server: x\nContent-Length: 7\nX: y", 7 },
        { "zero is a length", "Content-Length: 0", 0 },
        { "beyond 4 GiB", "Content-Length: 5368709120", 5368709120LL },
        { "the same value twice", "Content-Length: 5\r\ncontent-length: 5", 5 },
        { "a list of the same value", "Content-Length: 5, 5", 5 },
        { "two different values", "Content-Length: 5\r\nContent-Length: 6", std::nullopt },
        { "a list of different values", "Content-Length: 5, 6", std::nullopt },
        { "negative", "Content-Length: -1", std::nullopt },
        { "with a sign", "Content-Length: +5", std::nullopt },
        { "not a number", "Content-Length: 5x", std::nullopt },
        { "blank inside", "Content-Length: 5 0", std::nullopt },
        { "empty", "Content-Length: ", std::nullopt },
        { "too large for any file", "Content-Length: 99999999999999999999", std::nullopt },
        { "a blank before the colon makes no field", "Content-Length : 5", std::nullopt },
        { "another field ending in the name", "X-Content-Length: 5", std::nullopt },
        { "absent", "Content-Type: text/plain", std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ContentLength(headerWith(c.fields)), c.expected) << c.why;

    // The status line is no field, whatever its reason phrase says.
    EXPECT_EQ(ContentLength("HTTP/1.1 200 Content-Length: 5\r\nX: y"), std::nullopt);
}

TEST(HttpHeaderFields, FieldValues)
{
    // Via appears three times, in different cases and once with a trailing blank; X has a folded
    // continuation; Empty has no value. One header thus covers collection, trimming, unfolding and
    // the empty case.
    const QByteArray header = headerWith("Via: a\r\nvia:b \r\nX: 1\r\n  folded\tmore\r\nEmpty:\r\nVIA: c");
    EXPECT_EQ(FieldValues(header, "Via"), (QList<QByteArray> { "a", "b", "c" }));
    EXPECT_EQ(FieldValue(header, "via"), QByteArray("a"));
    // The continuation's leading blanks become one space while the inner tab stays, so 1 and
    // folded\tmore give 1 folded\tmore.
    EXPECT_EQ(FieldValue(header, "X"), QByteArray("1 folded\tmore"));
    EXPECT_EQ(FieldValue(header, "Empty"), QByteArray(""));
    EXPECT_EQ(FieldValue(header, "Missing"), std::nullopt);
    // A name that is only a prefix of a field name matches nothing.
    EXPECT_EQ(FieldValue(header, "Vi"), std::nullopt);
}

// A fold never leaves a blank at either end of a value: a length followed by a fold of
// blanks is still a length, not a doubtful value that lets the body run to the close.
TEST(HttpHeaderFields, FoldOfBlanksOnly)
{
    EXPECT_EQ(FieldValue(headerWith("X: 1\r\n \t\r\nY: 2"), "X"), QByteArray("1"));
    // A blank-only fold adds nothing, while the later fold still joins with one space, giving 1 b.
    EXPECT_EQ(FieldValue(headerWith("X: 1\r\n \r\n  b\r\nY: 2"), "X"), QByteArray("1 b"));
    EXPECT_EQ(ContentLength(headerWith("Content-Length: 5\r\n ")), 5);
    // An empty value followed by a fold takes the fold's text with no leading blank.
    EXPECT_EQ(FieldValue(headerWith("X:\r\n 7"), "X"), QByteArray("7"));
}

TEST(HttpHeaderFields, ContentRange)
{
    struct Case {
        const char *value;
        bool valid;
        qint64 first, last;
        std::optional<qint64> total;
    };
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
