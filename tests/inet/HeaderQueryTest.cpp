/*
 * Tests HeaderQuery, which answers header queries from two stored blocks: the response by default,
 * or the request when query::FlagRequestHeaders is set in the level. value(level, 0) returns an
 * optional that is empty when the field is missing. query(level, buffer, &length, &index) copies
 * the value into a caller's buffer with a terminating zero and reports failures through
 * lastError(). Repeated fields are reached by passing an index pointer that the call moves
 * forward.
 */
#include "inet/HeaderQuery.h"
#include "inet/InternetConstants.h"
#include "inet/LastError.h"

#include <gtest/gtest.h>

using namespace platform::inet;

namespace {

const QByteArray Response = "HTTP/1.1 404 Not Found\r\n"
                            "Server: nginx/1.22\r\n"
                            "Content-Type: text/html\r\n"
                            "Set-Cookie: a=1\r\n"
                            "Set-Cookie: b=2\r\n"
                            "\r\n";
const QByteArray Request = "GET /dir/x.html?q=1 HTTP/1.1\r\n"
                           "Host: h.example\r\n"
                           "User-Agent: VORNA UserAgent\r\n"
                           "Pragma: no-cache\r\n"
                           "\r\n";

// One query level and the value expected for it; std::nullopt means the query must find nothing.
struct LevelCase {
    const char *reason;
    quint32 level;
    std::optional<QByteArray> expected;
};

TEST(HeaderQuery, AnswersEachLevelFromTheRightBlock)
{
    const HeaderQuery headers(Response, Request);
    const quint32 R = query::FlagRequestHeaders;
    // Each case is checked on its own, so the reason string names the failing case in the output.
    const LevelCase cases[] = {
        { "status code", query::StatusCode, "404" },
        { "status text with its blank", query::StatusText, "Not Found" },
        { "version", query::Version, "HTTP/1.1" },
        { "content type", query::ContentType, "text/html" },
        { "server", query::Server, "nginx/1.22" },
        { "missing header", query::ContentLength, std::nullopt },
        { "missing forwarded", query::Forwarded, std::nullopt },
        { "raw headers with zero separators", query::RawHeaders,
            QByteArray("HTTP/1.1 404 Not Found\0Server: nginx/1.22\0Content-Type: text/html\0"
                       "Set-Cookie: a=1\0Set-Cookie: b=2\0",
                98) },
        { "raw headers with CR LF", query::RawHeadersCrLf, Response },
        { "method without the flag", query::RequestMethod, "GET" },
        { "request method", R | query::RequestMethod, "GET" },
        { "request headers exactly as sent", R | query::RawHeadersCrLf, Request },
        { "request agent", R | query::UserAgent, "VORNA UserAgent" },
        { "request pragma", R | query::Pragma, "no-cache" },
        { "request has no status", R | query::StatusCode, std::nullopt },
        { "response has no agent", query::UserAgent, std::nullopt },
        { "request version", R | query::Version, "HTTP/1.1" },
    };
    for (const LevelCase &c : cases)
        EXPECT_EQ(headers.value(c.level, 0), c.expected) << c.reason;
}

TEST(HeaderQuery, FieldsFollowTheRulesTheProgramReadsHeadersBy)
{
    // One set of rules for both HTTP stacks: any case in the name, blanks and tabs around
    // the value, a folded line joined to the value before it, and no field where a blank
    // stands before the colon.
    const HeaderQuery headers("HTTP/1.1 200 OK\r\n"
                              "content-type: \ttext/plain \t\r\n"
                              "Server: nginx\r\n"
                              "   on loopback\r\n"
                              "Content-Length : 5\r\n"
                              "\r\n",
        Request);
    // With a blank before the colon the line is not a field at all, so Content-Length stays
    // missing even though the value 5 is there.
    const LevelCase cases[] = {
        { "name in lower case, value trimmed", query::ContentType, "text/plain" },
        { "folded value", query::Server, "nginx on loopback" },
        { "blank before the colon", query::ContentLength, std::nullopt },
    };
    for (const LevelCase &c : cases)
        EXPECT_EQ(headers.value(c.level, 0), c.expected) << c.reason;
}

TEST(HeaderQuery, BufferRulesOfTheInfoQuery)
{
    const HeaderQuery headers(Response, Request);
    char buffer[64];

    // Fits: the value, a zero behind it, the length without the zero.
    std::memset(buffer, 'z', sizeof buffer);
    // The buffer holds 10 bytes: "text/html" is 9 bytes plus its zero, and the length returned
    // leaves the zero out.
    quint32 length = 10;
    ASSERT_TRUE(headers.query(query::ContentType, buffer, &length, nullptr));
    EXPECT_EQ(length, 9u);
    EXPECT_STREQ(buffer, "text/html");

    // Value plus zero one byte too long: fails, buffer untouched, length = bytes needed.
    std::memset(buffer, 'z', sizeof buffer);
    // With only 9 bytes there is no room for the zero, so the call fails and reports 10, the size
    // it needs.
    length = 9;
    setLastError(0);
    EXPECT_FALSE(headers.query(query::ContentType, buffer, &length, nullptr));
    EXPECT_EQ(lastError(), error::InsufficientBuffer);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(buffer[0], 'z');

    // Missing header: fails with header-not-found, buffer untouched.
    length = sizeof buffer;
    // The buffer still holds the 'z' fill from the failed call above, so this checks that a
    // missing header writes nothing.
    EXPECT_FALSE(headers.query(query::LastModified, buffer, &length, nullptr));
    EXPECT_EQ(lastError(), error::HeaderNotFound);
    EXPECT_EQ(buffer[0], 'z');

    // Repeated headers by index, then not found.
    quint32 index = 0;
    length = sizeof buffer;
    // Level 43 gives a=1, then b=2, through the same index that starts at 0. The index moves on
    // after each success, and the third call fails once the repeats run out.
    ASSERT_TRUE(headers.query(43, buffer, &length, &index));
    EXPECT_STREQ(buffer, "a=1");
    length = sizeof buffer;
    ASSERT_TRUE(headers.query(43, buffer, &length, &index));
    EXPECT_STREQ(buffer, "b=2");
    length = sizeof buffer;
    EXPECT_FALSE(headers.query(43, buffer, &length, &index));
    EXPECT_EQ(lastError(), error::HeaderNotFound);
}

TEST(HeaderQuery, ThousandTwentyFourByteLimit)
{
    // A 1023-byte value fits a 1024-byte buffer with its zero; one more byte does not.
    for (const int size : { 1023, 1024 }) {
        // The Server value is size bytes of 's', so the buffer is exactly one byte too small in
        // the 1024 case.
        const QByteArray response = "HTTP/1.1 200 OK\r\nServer: " + QByteArray(size, 's') + "\r\n\r\n";
        const HeaderQuery headers(response, {});
        quint32 length = 1024;
        QByteArray buffer(1024, '\0');
        const bool ok = headers.query(query::Server, buffer.data(), &length, nullptr);
        EXPECT_EQ(ok, size == 1023) << size;
        // On failure the length reports 1025: the 1024-byte value plus its zero.
        EXPECT_EQ(length, size == 1023 ? 1023u : 1025u) << size;
    }
}

TEST(HeaderQuery, UnknownLevelsAndModifiersAreRefused)
{
    const HeaderQuery headers(Response, Request);
    char buffer[16];
    quint32 length = sizeof buffer;
    // A known level with an unknown modifier bit is refused, as is a level number that is not
    // known at all.
    EXPECT_FALSE(headers.query(query::StatusCode | 0x20000000u, buffer, &length, nullptr));
    EXPECT_EQ(lastError(), error::InvalidParameter);
    EXPECT_FALSE(headers.query(9999, buffer, &length, nullptr));
    EXPECT_EQ(lastError(), error::InvalidParameter);
}

} // namespace
