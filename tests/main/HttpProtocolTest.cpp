/*
 * Checks how a request is built from a DownloadSession and how the answer's header is read.
 * BuildRequest is compared byte for byte in the plain case. In the variants only its opening lines
 * are compared: resume range, 64-bit offsets, a port in the host, the whole URL through a proxy,
 * and percent-encoding. ResponseHeaderReader is fed in pieces to show that it keeps state between
 * reads.
 */
#include "HttpProtocol.h"

#include <gtest/gtest.h>

using namespace http;

namespace {

// Sets the URL and host the request names, with port 80, leaving resume and proxy at their
// defaults.
DownloadSession sessionFor(const QString &url, const QString &host)
{
    DownloadSession session;
    session.DownloadURL = url;
    session.ServerHost = host;
    session.ServerPort = QStringLiteral("80");
    return session;
}

} // namespace

TEST(HttpRequest, DirectRequestIsExactlyTheseBytes)
{
    const DownloadSession session = sessionFor("http://example.org/pub/a.zip", "example.org");
    // Referer and Host both carry ServerHost, and the empty line closes the header.
    EXPECT_EQ(BuildRequest(session), QByteArray("GET /pub/a.zip HTTP/1.0\r\n"
                                                "Accept: *.*, */*\r\n"
                                                "User-Agent: Tanvery Software Downloader\r\n"
                                                "Referer: example.org\r\n"
                                                "Host: example.org\r\n"
                                                "\r\n"));
}

TEST(HttpRequest, VariantsOfTheRequestLineAndRange)
{
    struct Case {
        const char *why;
        DownloadSession session;
        QByteArray expectedStart;
    };
    DownloadSession resume = sessionFor("http://h/a.zip", "h");
    resume.ResumeMode = true;
    resume.ResumeOffset = 8976;
    DownloadSession big = resume;
    // 5 GiB is 5368709120, beyond 32 bits, so the range must come from a 64-bit offset.
    big.ResumeOffset = 5LL * 1024 * 1024 * 1024;
    DownloadSession proxy = sessionFor("http://h/a.zip", "10.0.0.1");
    proxy.UseProxy = true;
    // Only the start of each request is compared, so rows include what precedes the tested part,
    // such as Accept before Range.
    const Case cases[] = {
        {"resume asks an open range", resume, "GET /a.zip HTTP/1.0\r\nAccept: *.*, */*\r\nRange: bytes=8976-\r\n"},
        {"offsets beyond 4 GiB stay exact", big, "GET /a.zip HTTP/1.0\r\nAccept: *.*, */*\r\nRange: bytes=5368709120-\r\n"},
        {"a port stays in the target's host part", sessionFor("http://h:8080/d/f", "h:8080"), "GET /d/f HTTP/1.0\r\n"},
        {"the proxy gets the whole URL", proxy, "GET http://h/a.zip HTTP/1.0\r\n"},
        {"blanks go out as %20", sessionFor("http://h/my file.zip", "h"), "GET /my%20file.zip HTTP/1.0\r\n"},
        {"non-ASCII goes out percent-encoded", sessionFor(QString::fromUtf8("http://h/\xc3\xa9.txt"), "h"),
         "GET /%C3%A9.txt HTTP/1.0\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(BuildRequest(c.session).startsWith(c.expectedStart)) << c.why << "\n" << BuildRequest(c.session).toStdString();

    // Through a proxy the Host line still carries ServerHost, here the proxy's address.
    EXPECT_TRUE(BuildRequest(proxy).contains("\r\nHost: 10.0.0.1\r\n"));
    EXPECT_TRUE(BuildRequest(sessionFor("http://h:8080/d/f", "h:8080")).contains("Referer: h:8080\r\nHost: h:8080\r\n\r\n"));
}

TEST(HttpRequest, ControlCharactersAreDetected)
{
    // CR, LF, DEL and tab all count as control characters; a blank and query characters do not.
    EXPECT_TRUE(HasControlCharacter("http://h/a\r\nX-Evil: 1"));
    EXPECT_TRUE(HasControlCharacter(QString("http://h/a") + QChar(0x7f)));
    EXPECT_TRUE(HasControlCharacter("http://h/a\tb"));
    EXPECT_FALSE(HasControlCharacter("http://h/a b?c=d"));
}

TEST(HttpHeader, HeaderValue)
{
    const QString header = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5000\r\nX: y";
    EXPECT_EQ(HeaderValue(header, "Content-Length:"), QString("5000"));
    EXPECT_EQ(HeaderValue(header, "X:"), QString("y"));
    // Unlike FieldValue, this lookup compares the name, colon included, exactly as written.
    EXPECT_FALSE(HeaderValue(header, "content-length:")); // names are matched as written
    EXPECT_FALSE(HeaderValue(QString(), "Content-Length:"));
    // The value is expected to start one character past the name, so with no blank after the colon
    // 5000 gives 000.
    EXPECT_EQ(HeaderValue("Content-Length:5000\r\n", "Content-Length:"), QString("000"));
}

TEST(HttpHeader, ConnectEndpoint)
{
    struct Case {
        const char *host;
        bool proxy;
        const char *port;
        const char *expectedHost;
        const char *expectedPort;
    };
    // A port written in the host wins over ServerPort, IPv6 brackets are removed for the socket,
    // and with a proxy host and port are used as given.
    const Case cases[] = {
        {"example.org", false, "80", "example.org", "80"},
        {"example.org:8080", false, "80", "example.org", "8080"},
        {"[::1]:8080", false, "80", "::1", "8080"},
        {"[::1]", false, "80", "::1", "80"},
        {"10.0.0.1", true, "3128", "10.0.0.1", "3128"},
    };
    for (const Case &c : cases) {
        DownloadSession session;
        session.ServerHost = c.host;
        session.ServerPort = c.port;
        session.UseProxy = c.proxy;
        const Endpoint endpoint = ConnectEndpoint(session);
        EXPECT_EQ(endpoint.host, QString(c.expectedHost)) << c.host;
        EXPECT_EQ(endpoint.port, QString(c.expectedPort)) << c.host;
    }
}

TEST(HttpHeader, ReaderTakesTheHeaderAcrossReadsAndNeverFromTheBody)
{
    ResponseHeaderReader reader;
    EXPECT_EQ(reader.feed("HTTP/1.1 206 Partial Content\r\nContent-Le"), ResponseHeaderReader::Result::NeedMore);
    EXPECT_EQ(reader.feed("ngth: 4\r\n"), ResponseHeaderReader::Result::NeedMore);
    // The blank line closing the header comes with the first body bytes, which are kept for
    // takeBody.
    EXPECT_EQ(reader.feed("\r\nbo"), ResponseHeaderReader::Result::Complete);
    EXPECT_EQ(reader.statusCode(), 206);
    // The header is returned without its closing blank line.
    EXPECT_EQ(reader.header(), QByteArray("HTTP/1.1 206 Partial Content\r\nContent-Length: 4"));
    EXPECT_EQ(reader.takeBody(), QByteArray("bo"));
    // Later reads are body, whatever they hold.
    EXPECT_EQ(reader.feed("content-type: x\r\n\r\n"), ResponseHeaderReader::Result::Complete);
    EXPECT_EQ(reader.takeBody(), QByteArray("content-type: x\r\n\r\n"));
}

TEST(HttpHeader, ReaderRejectsWhatIsNotAnHttpResponse)
{
    ResponseHeaderReader garbage;
    EXPECT_EQ(garbage.feed("hello\r\n\r\n"), ResponseHeaderReader::Result::Invalid);
    ResponseHeaderReader endless;
    // 70 KiB with no end of header is refused, so the reader stops waiting at some size below
    // that.
    EXPECT_EQ(endless.feed(QByteArray(70 * 1024, 'x')), ResponseHeaderReader::Result::Invalid);
}
