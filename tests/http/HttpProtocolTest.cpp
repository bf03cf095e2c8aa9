/*
 * Tests the request side and the response header reader of the HTTP code. BuildRequest turns a
 * DownloadRequest into the exact bytes of a GET: the request target, Range and If-Range lines when
 * resuming or asking about ranges, host lines in ASCII, and the user's fields merged in.
 * ConnectEndpoint decides which host and port to connect to, the proxy's or the URL's.
 * ResponseHeaderReader is fed reads of a response and must find the end of the final header the
 * same way however the reads are cut. It also skips interim answers, refuses what is not HTTP,
 * caps the header's size and hands later bytes over through takeBody.
 */
#include "HttpProtocol.h"

#include "SplitPatterns.h"

#include <gtest/gtest.h>

using namespace http;

namespace {

// A direct request: ServerHost is what the Referer and Host lines carry, and the port is always
// 80.
DownloadRequest requestFor(const QString &url, const QString &host)
{
    DownloadRequest asked;
    asked.DownloadURL = DownloadUrl::parse(url);
    asked.ServerHost = host;
    asked.ServerPort = QStringLiteral("80");
    return asked;
}

// A proxied request: the server fields name the proxy, so the URL's host reaches only the request
// line.
DownloadRequest proxyFor(const QString &url)
{
    DownloadRequest asked = requestFor(url, "10.0.0.1");
    asked.UseProxy = true;
    return asked;
}

} // namespace

TEST(HttpRequest, DirectRequestIsExactlyTheseBytes)
{
    const DownloadRequest asked = requestFor("http://example.org/pub/a.zip", "example.org");
    // The full layout of a plain request: the request line in HTTP/1.0, Accept, User-Agent, then
    // Referer and Host both taken from ServerHost, and an empty line. Nothing more is added
    // without a resume, a range or user fields.
    EXPECT_EQ(BuildRequest(asked),
        QByteArray("GET /pub/a.zip HTTP/1.0\r\n"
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
        DownloadRequest asked;
        QByteArray expectedStart;
    };
    DownloadRequest resume = requestFor("http://h/a.zip", "h");
    resume.ResumeMode = true;
    // The Range must start at RequestOffset, 8976, and not at the write point 8976 + 65536 =
    // 74512.
    resume.ResumeOffset = 8976 + 65536; // the write point; the range starts at the span a resume verifies
    resume.RequestOffset = 8976;
    DownloadRequest big = resume;
    // 5 GiB is 5368709120, more than 32 bits hold; the Range must print it in full.
    big.RequestOffset = 5LL * 1024 * 1024 * 1024;
    DownloadRequest proxy = requestFor("http://h/a.zip", "10.0.0.1");
    proxy.UseProxy = true;
    DownloadRequest piece = resume;
    // RangeEnd is exclusive: 2'000'000 becomes the last byte 1999999 of the closed range.
    piece.RangeEnd = 2'000'000;
    DownloadRequest askRanges = requestFor("http://h/a.zip", "h");
    // AskRanges on a fresh request adds bytes=0-, whose answer shows whether ranges are taken.
    askRanges.AskRanges = true;
    // Each row fixes only the start of the request. The target is percent-encoded and loses its
    // fragment. It gets / when the URL has no path, including before a query. Through a proxy it
    // is the whole URL, with a user part kept and the host in ASCII.
    const Case cases[] = {
        { "a piece asks a closed range", piece,
            "GET /a.zip HTTP/1.0\r\nAccept: *.*, */*\r\nRange: bytes=8976-1999999\r\n" },
        { "a fresh request asks whether ranges are taken", askRanges,
            "GET /a.zip HTTP/1.0\r\nAccept: *.*, */*\r\nRange: bytes=0-\r\nUser-Agent: " },
        { "a fresh request asks no range otherwise", requestFor("http://h/a.zip", "h"),
            "GET /a.zip HTTP/1.0\r\nAccept: *.*, */*\r\nUser-Agent: " },
        { "resume asks an open range", resume,
            "GET /a.zip HTTP/1.0\r\nAccept: *.*, */*\r\nRange: bytes=8976-\r\n" },
        { "offsets beyond 4 GiB stay exact", big,
            "GET /a.zip HTTP/1.0\r\nAccept: *.*, */*\r\nRange: bytes=5368709120-\r\n" },
        { "a port stays in the target's host part", requestFor("http://h:8080/d/f", "h:8080"),
            "GET /d/f HTTP/1.0\r\n" },
        { "the proxy gets the whole URL", proxy, "GET http://h/a.zip HTTP/1.0\r\n" },
        { "blanks go out as %20", requestFor("http://h/my file.zip", "h"),
            "GET /my%20file.zip HTTP/1.0\r\n" },
        { "non-ASCII goes out percent-encoded", requestFor(QString::fromUtf8("http://h/\xc3\xa9.txt"), "h"),
            "GET /%C3%A9.txt HTTP/1.0\r\n" },
        { "a URL without a path asks for /", requestFor("http://example.com", "example.com"),
            "GET / HTTP/1.0\r\n" },
        { "a URL with a port and no path asks for /", requestFor("http://h:8080", "h:8080"),
            "GET / HTTP/1.0\r\n" },
        { "a query right after the host keeps its /", requestFor("http://h?q=1", "h"),
            "GET /?q=1 HTTP/1.0\r\n" },
        { "the proxy gets a path too", proxyFor("http://h"), "GET http://h/ HTTP/1.0\r\n" },
        { "a fragment is never sent", requestFor("http://h/a.zip?x=1#part", "h"),
            "GET /a.zip?x=1 HTTP/1.0\r\n" },
        { "a fragment right after the host", requestFor("http://h#top", "h"), "GET / HTTP/1.0\r\n" },
        { "nor to the proxy", proxyFor("http://h/a#b"), "GET http://h/a HTTP/1.0\r\n" },
        { "the proxy gets the host in ASCII",
            proxyFor(QString::fromUtf8("http://u@h\xc3\xa9llo.example:81/a")),
            "GET http://u@xn--hllo-bpa.example:81/a HTTP/1.0\r\n" },
    };
    // On failure the label and the whole request are printed.
    for (const Case &c : cases)
        EXPECT_TRUE(BuildRequest(c.asked).startsWith(c.expectedStart)) << c.why << "\n"
                                                                       << BuildRequest(c.asked).toStdString();

    // Through a proxy the Host line still carries ServerHost, here the proxy's address.
    EXPECT_TRUE(BuildRequest(proxy).contains("\r\nHost: 10.0.0.1\r\n"));
    // A port in ServerHost stays in both host lines, and Host is the last line before the empty
    // one.
    EXPECT_TRUE(BuildRequest(requestFor("http://h:8080/d/f", "h:8080"))
                    .contains("Referer: h:8080\r\nHost: h:8080\r\n\r\n"));
}

TEST(HttpRequest, NonAsciiHostGoesOutInItsAsciiForm)
{
    struct Case {
        const char *why;
        const char *url;
        const char *host;
        QByteArray expectedHostLines;
    };
    // The URLs are given in UTF-8, and the expected lines carry the ASCII form the code must
    // produce. ASCII names keep their letter case, and bracketed IPv6 literals pass unchanged.
    const Case cases[] = {
        { "a port after the name stays", "http://h\xc3\xa9llo.example:8080/a", "h\xc3\xa9llo.example:8080",
            "Referer: xn--hllo-bpa.example:8080\r\nHost: xn--hllo-bpa.example:8080\r\n" },
        { "without a port",
            "http://b\xc3\xbc"
            "cher.example",
            "b\xc3\xbc"
            "cher.example",
            "Referer: xn--bcher-kva.example\r\nHost: xn--bcher-kva.example\r\n" },
        { "an ASCII name keeps its letter case", "http://Example.COM/a", "Example.COM",
            "Referer: Example.COM\r\nHost: Example.COM\r\n" },
        { "an IPv6 literal is left as it is", "http://[::1]:81/a", "[::1]:81",
            "Referer: [::1]:81\r\nHost: [::1]:81\r\n" },
    };
    for (const Case &c : cases) {
        const QByteArray request
            = BuildRequest(requestFor(QString::fromUtf8(c.url), QString::fromUtf8(c.host)));
        EXPECT_TRUE(request.contains(c.expectedHostLines)) << c.why << "\n" << request.toStdString();
        // No byte of the request may have its high bit set.
        EXPECT_FALSE(std::any_of(request.begin(), request.end(), [](char b) { return b & 0x80; })) << c.why;
    }
}

TEST(HttpHeader, ConnectEndpoint)
{
    struct Case {
        const char *url;
        bool proxy;
        const char *expectedHost;
        const char *expectedPort;
    };
    // A direct endpoint uses the URL's host and port, or 80 for http and 443 for https when the
    // URL names none, whatever ServerPort says. IPv6 brackets are removed. With a proxy,
    // ServerHost and ServerPort are used.
    const Case cases[] = {
        { "http://example.org/a", false, "example.org", "80" },
        { "http://example.org:8080/a", false, "example.org", "8080" },
        { "https://example.org/a", false, "example.org", "443" },
        { "http://[::1]:8080/a", false, "::1", "8080" },
        { "http://[::1]/a", false, "::1", "80" },
        { "http://example.org/a", true, "10.0.0.1", "3128" },
        { "http://h\xc3\xa9llo.example:8080/a", false, "xn--hllo-bpa.example", "8080" },
        { "http://b\xc3\xbc"
          "cher.example",
            false, "xn--bcher-kva.example", "80" },
    };
    for (const Case &c : cases) {
        DownloadRequest asked;
        asked.DownloadURL = DownloadUrl::parse(QString::fromUtf8(c.url));
        // Direct rows copy the URL's host and port into ServerHost; proxied rows name the proxy.
        asked.ServerHost = c.proxy ? "10.0.0.1" : asked.DownloadURL.hostAndPort();
        asked.ServerPort = c.proxy ? "3128" : "80";
        asked.UseProxy = c.proxy;
        const Endpoint endpoint = ConnectEndpoint(asked);
        EXPECT_EQ(endpoint.host, QString(c.expectedHost)) << c.url;
        EXPECT_EQ(endpoint.port, QString(c.expectedPort)) << c.url;
    }
    // A proxy's name beyond ASCII is looked up in its IDNA form.
    DownloadRequest proxied;
    proxied.UseProxy = true;
    proxied.ServerHost = QString::fromUtf8("pr\xc3\xb6xy.example");
    proxied.ServerPort = "3128";
    EXPECT_EQ(ConnectEndpoint(proxied).host, QStringLiteral("xn--prxy-6qa.example"));
}

TEST(HttpHeader, ReaderTakesTheHeaderAcrossReadsAndNeverFromTheBody)
{
    ResponseHeaderReader reader;
    // The header's end is split across reads. The first two reads must wait, and the third, which
    // brings the blank line, completes it; the two bytes after the blank line are kept as body.
    EXPECT_EQ(
        reader.feed("HTTP/1.1 206 Partial Content\r\nContent-Le"), ResponseHeaderReader::Result::NeedMore);
    EXPECT_EQ(reader.feed("ngth: 4\r\n"), ResponseHeaderReader::Result::NeedMore);
    EXPECT_EQ(reader.feed("\r\nbo"), ResponseHeaderReader::Result::Complete);
    EXPECT_EQ(reader.statusCode(), 206);
    // header() holds neither the final line end nor the blank line.
    EXPECT_EQ(reader.header(), QByteArray("HTTP/1.1 206 Partial Content\r\nContent-Length: 4"));
    EXPECT_EQ(reader.takeBody(), QByteArray("bo"));
    // Later reads are body, whatever they hold.
    EXPECT_EQ(reader.feed("content-type: x\r\n\r\n"), ResponseHeaderReader::Result::Complete);
    EXPECT_EQ(reader.takeBody(), QByteArray("content-type: x\r\n\r\n"));
}

TEST(HttpHeader, ReaderRejectsWhatIsNotAnHttpResponse)
{
    ResponseHeaderReader garbage;
    // A first line that is no status line is refused once the header ends.
    EXPECT_EQ(garbage.feed("hello\r\n\r\n"), ResponseHeaderReader::Result::Invalid);
    ResponseHeaderReader endless;
    // 70 KiB with no line end is past the 64 KiB cap tested below, and is refused.
    EXPECT_EQ(endless.feed(QByteArray(70 * 1024, 'x')), ResponseHeaderReader::Result::Invalid);
}

TEST(HttpHeader, ReaderGivesTheSameAnswerHoweverTheReadsAreCut)
{
    // X-Odd: a is followed by a line that starts with CR and then b. CR LF CR appears there, but
    // no blank line, so the header must not end at it.
    const QByteArray header
        = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Odd: a\r\n\rb\r\nContent-Length: 8";
    // The body holds what would look like another header's end, and a lone CR LF before it.
    const QByteArray response = header + "\r\n\r\n" + "\r\nx\r\n\r\ny";
    for (const SplitPattern &pattern : SplitPatterns(response)) {
        ResponseHeaderReader reader;
        QByteArray body;
        // fed counts the bytes given so far, to tell which read must end the header.
        qsizetype fed = 0;
        for (const QByteArrayView piece : pattern.pieces) {
            const ResponseHeaderReader::Result result = reader.feed(piece);
            fed += piece.size();
            // Complete exactly from the read that brings the blank line's last byte.
            const bool whole = fed >= header.size() + 4;
            // Until the header and its four end bytes have all been fed, each read must give
            // NeedMore; from the read that completes them on, each read must give Complete.
            ASSERT_EQ(result,
                whole ? ResponseHeaderReader::Result::Complete : ResponseHeaderReader::Result::NeedMore)
                << pattern.name.toStdString() << " after " << fed;
            if (whole)
                body += reader.takeBody();
        }
        EXPECT_EQ(reader.header(), header) << pattern.name.toStdString();
        EXPECT_EQ(reader.statusCode(), 200) << pattern.name.toStdString();
        // The body gathered over all takeBody calls is every byte after the end, including the CR
        // LF pairs that could pass for another end.
        EXPECT_EQ(body, QByteArray("\r\nx\r\n\r\ny")) << pattern.name.toStdString();
    }
}

TEST(HttpHeader, ReaderKeepsItsCapWhenTheHeaderTrickles)
{
    // Byte by byte up to the cap: refused on the first byte past it, never before.
    constexpr qsizetype cap = 64 * 1024;
    ResponseHeaderReader reader;
    // The status line is 17 bytes, so fed starts at 17.
    ASSERT_EQ(reader.feed("HTTP/1.1 200 OK\r\n"), ResponseHeaderReader::Result::NeedMore);
    qsizetype fed = 17;
    while (fed < cap) {
        // An LF every 64 bytes breaks the stream into short lines that never form a blank line, so
        // only the total size can end the header.
        ASSERT_EQ(reader.feed(fed % 64 == 63 ? "\n" : "h"), ResponseHeaderReader::Result::NeedMore) << fed;
        ++fed;
    }
    // The loop leaves fed at 65536; the 65537th byte is the first past the cap and must be
    // refused.
    EXPECT_EQ(reader.feed("h"), ResponseHeaderReader::Result::Invalid);
}

TEST(HttpHeader, StatusLinesThatAreNoHttpResponse)
{
    struct Case {
        const char *statusLine;
        int expectedStatus; // 0: refused as no HTTP response
    };
    // A status must be exactly three digits from 100 to 999 after HTTP/. 101 is accepted, while a
    // leading zero, a sign, letter O's or a missing code are refused.
    const Case cases[] = {
        { "HTTP/1.0 200 OK", 200 },
        { "HTTP/1.1 404", 404 },
        { "HTTP/1.1 999 Odd", 999 },
        { "HTTP/1.1 101 Switching Protocols", 101 },
        { "HTTP/1.1 099 Low", 0 },
        { "HTTP/1.1 1000 High", 0 },
        { "HTTP/1.1 2OO OK", 0 },
        { "HTTP/1.1 +20 OK", 0 },
        { "HTTP/1.1 0200 OK", 0 },
        { "ICY 200 OK", 0 },
        { "HTTP/1.1", 0 },
        { "", 0 },
    };
    for (const Case &c : cases) {
        ResponseHeaderReader reader;
        // Each status line gets one field and the blank line, so the verdict covers the whole
        // header.
        const ResponseHeaderReader::Result result
            = reader.feed(QByteArray(c.statusLine) + "\r\nA: b\r\n\r\n");
        EXPECT_EQ(result,
            c.expectedStatus ? ResponseHeaderReader::Result::Complete : ResponseHeaderReader::Result::Invalid)
            << c.statusLine;
        // statusCode() is 0 after a refusal.
        EXPECT_EQ(reader.statusCode(), c.expectedStatus) << c.statusLine;
    }
}

TEST(HttpRequest, AResumeNamesTheVersionItContinues)
{
    struct Case {
        const char *why;
        platform::file::FileValidators validators;
        QByteArray expectedIfRange; // empty: no If-Range line
    };
    // The validators give a tag, a date and a length. A tag goes into If-Range ahead of a date,
    // and a date is used when there is no tag. A length alone gives no If-Range. A value holding a
    // CR is left out rather than written into the request.
    const Case cases[] = {
        { "a strong tag goes before the date", { "\"v1\"", "Tue, 15 Dec 2026 10:00:00 GMT", 10 }, "\"v1\"" },
        { "the date when there is no tag", { {}, "Tue, 15 Dec 2026 10:00:00 GMT", 10 },
            "Tue, 15 Dec 2026 10:00:00 GMT" },
        { "a length alone cannot be asked for", { {}, {}, 10 }, {} },
        { "a value that would break the request line", { "\"a\rInjected: 1\"", {}, 10 }, {} },
    };
    for (const Case &c : cases) {
        DownloadRequest resume = requestFor("http://h/a.zip", "h");
        resume.ResumeMode = true;
        resume.RequestOffset = 8976;
        resume.Validators = c.validators;
        const QByteArray request = BuildRequest(resume);
        if (c.expectedIfRange.isEmpty()) {
            EXPECT_FALSE(request.contains("If-Range")) << c.why;
        } else {
            // If-Range must come right after the Range line.
            EXPECT_TRUE(request.contains("Range: bytes=8976-\r\nIf-Range: " + c.expectedIfRange + "\r\n"))
                << c.why << "\n"
                << request.toStdString();
        }
        // A new download asks for the whole file, whatever an earlier one knew.
        resume.ResumeMode = false;
        // With ResumeMode off there is no If-Range, even though Validators stay set.
        EXPECT_FALSE(BuildRequest(resume).contains("If-Range")) << c.why;
    }
}

TEST(HttpHeader, ReaderTakesLinesEndingInLfAlone)
{
    // Each row gives a response, the header expected without its end, and the body expected after
    // it.
    const struct {
        const char *why;
        QByteArray response;
        QByteArray header;
        QByteArray body;
    } cases[] = {
        { "LF throughout", "HTTP/1.1 200 OK\nContent-Length: 4\n\nbody", "HTTP/1.1 200 OK\nContent-Length: 4",
            "body" },
        { "CR LF, then a bare LF", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\nbody",
            "HTTP/1.1 200 OK\r\nContent-Length: 4", "body" },
        { "LF, then CR LF", "HTTP/1.1 200 OK\nContent-Length: 4\n\r\nbody",
            "HTTP/1.1 200 OK\nContent-Length: 4", "body" },
        { "a CR inside a line ends nothing", "HTTP/1.1 200 OK\nX: a\r\rb\n\n\nbody",
            "HTTP/1.1 200 OK\nX: a\r\rb", "\nbody" },
    };
    for (const auto &c : cases) {
        // A header may end with LF LF, CR LF LF or LF CR LF. A CR alone ends no line, so in the
        // last row the header ends at the first two LFs and the third LF is body.
        for (const SplitPattern &pattern : SplitPatterns(c.response)) {
            ResponseHeaderReader reader;
            QByteArray body;
            ResponseHeaderReader::Result result = ResponseHeaderReader::Result::NeedMore;
            for (const QByteArrayView piece : pattern.pieces) {
                result = reader.feed(piece);
                ASSERT_NE(result, ResponseHeaderReader::Result::Invalid) << c.why;
                if (result == ResponseHeaderReader::Result::Complete)
                    body += reader.takeBody();
            }
            ASSERT_EQ(result, ResponseHeaderReader::Result::Complete)
                << c.why << " " << pattern.name.toStdString();
            EXPECT_EQ(reader.header(), c.header) << c.why;
            EXPECT_EQ(reader.statusCode(), 200) << c.why;
            // statusLine() gives the first line as text without its line end, whatever line ends
            // are used.
            EXPECT_EQ(reader.statusLine(), QStringLiteral("HTTP/1.1 200 OK")) << c.why;
            EXPECT_EQ(body, c.body) << c.why << " " << pattern.name.toStdString();
        }
    }
}

TEST(HttpHeader, ReaderPassesOverInterimAnswers)
{
    // The 100, 103 and 102 answers before the final one must be passed over, fields included, so
    // only the 200 header is reported.
    const QByteArray final = "HTTP/1.1 200 OK\r\nContent-Length: 4";
    const QByteArray response = "HTTP/1.1 100 Continue\r\n\r\n"
                                "HTTP/1.1 103 Early Hints\r\nLink: </s.css>; rel=preload\r\n\r\n"
                                "HTTP/1.1 102 Processing\n\n"
        + final + "\r\n\r\nbody";
    for (const SplitPattern &pattern : SplitPatterns(response)) {
        ResponseHeaderReader reader;
        QByteArray body;
        for (const QByteArrayView piece : pattern.pieces) {
            if (reader.feed(piece) == ResponseHeaderReader::Result::Complete)
                body += reader.takeBody();
        }
        // isComplete() must hold after all pieces, whichever piece ended the final header.
        ASSERT_TRUE(reader.isComplete()) << pattern.name.toStdString();
        EXPECT_EQ(reader.statusCode(), 200) << pattern.name.toStdString();
        EXPECT_EQ(reader.header(), final) << pattern.name.toStdString();
        EXPECT_EQ(body, QByteArray("body")) << pattern.name.toStdString();
    }

    // A switch of protocols nobody asked for is the answer, and no file.
    ResponseHeaderReader switched;
    // 101 is not passed over: the reader completes on it with that code.
    EXPECT_EQ(
        switched.feed("HTTP/1.1 101 Switching Protocols\r\n\r\nxyz"), ResponseHeaderReader::Result::Complete);
    EXPECT_EQ(switched.statusCode(), 101);

    // Interim answers without end count toward the one limit of a header.
    ResponseHeaderReader endless;
    ResponseHeaderReader::Result result = ResponseHeaderReader::Result::NeedMore;
    // Each Continue answer is 25 bytes, so 5000 of them make 125000 bytes, past the 65536 cap. The
    // reader must end Invalid rather than keep skipping.
    for (int i = 0; i < 5000 && result == ResponseHeaderReader::Result::NeedMore; ++i)
        result = endless.feed("HTTP/1.1 100 Continue\r\n\r\n");
    EXPECT_EQ(result, ResponseHeaderReader::Result::Invalid);
}

TEST(HttpRequest, TheUsersFieldsReplaceTheProgramsOwnWhereTheyStandAndFollowTheRest)
{
    DownloadRequest asked = requestFor("http://example.org/a.zip", "example.org");
    asked.ResumeMode = true;
    asked.RequestOffset = 10;
    // Field names match in any letter case. User values replace the built-in Referer and
    // User-Agent, keeping the built-in position and spelling. The other user fields follow Host in
    // the order given.
    asked.Fields = { { "referer", "http://example.org/page" }, { "X-Token", "abc" },
        { "User-Agent", "curl/8" }, { "Cookie", "a=1; b=2" } };
    // Range stays between Accept and User-Agent, and the user's own fields come after Host.
    EXPECT_EQ(BuildRequest(asked),
        QByteArray("GET /a.zip HTTP/1.0\r\n"
                   "Accept: *.*, */*\r\n"
                   "Range: bytes=10-\r\n"
                   "User-Agent: curl/8\r\n"
                   "Referer: http://example.org/page\r\n"
                   "Host: example.org\r\n"
                   "X-Token: abc\r\n"
                   "Cookie: a=1; b=2\r\n"
                   "\r\n"));
}
