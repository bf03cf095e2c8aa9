/*
 * Checks sessions and requests against local servers. It covers header queries on both the
 * response and the request as it went out, and bodies framed by Content-Length, by chunked
 * encoding or by the connection closing. It also covers open failures and their codes, connect
 * retries, TLS failures, option storage and closed handles. Each test opens a session, opens a
 * URL, queries through header() and reads through readAll(). readAll's counts list the bytes of
 * each read, and a final zero marks the end of the body. lastError() keeps the code of the most
 * recent failure, so looping checks reset it first with setLastError(0).
 */
#include "InetTestHelpers.h"

#include "common/ClosedPort.h"
#include "inet/LastError.h"
#include "servers/ScriptedHttpServer.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace platform::inet;
using namespace inettest;

namespace {

// Builds "0,1,2,…" and cuts it to exactly size bytes, so every position holds content that depends
// on where it is, and a dropped or reordered chunk changes the result. A size of 0 yields an empty
// array.
QByteArray bodyOf(int size)
{
    QByteArray body;
    for (int i = 0; body.size() < size; ++i)
        body += QByteArray::number(i) + ',';
    body.truncate(size);
    return body;
}

TEST(InternetSession, FetchesABodyInChunksAndAnswersHeaderQueries)
{
    const QByteArray body = bodyOf(3000);
    ScriptedHttpServer server([&](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response("HTTP/1.1 200 OK",
            { "Server: Scripted/1.0", "Content-Type: text/plain", "Content-Length: 3000",
                "Last-Modified: Tue, 01 Dec 2026 10:00:00 GMT" },
            body) } };
    });
    auto session = openSession();
    ASSERT_TRUE(session);
    auto request = session->openUrl(urlOf(server, "/dir/file.txt?x=1"));
    ASSERT_TRUE(request) << lastError();

    EXPECT_EQ(header(*request, query::StatusCode), "200");
    EXPECT_EQ(header(*request, query::StatusText), "OK");
    EXPECT_EQ(header(*request, query::Version), "HTTP/1.1");
    EXPECT_EQ(header(*request, query::ContentLength), "3000");
    EXPECT_EQ(header(*request, query::ContentType), "text/plain");
    EXPECT_EQ(header(*request, query::Server), "Scripted/1.0");
    EXPECT_EQ(header(*request, query::LastModified), "Tue, 01 Dec 2026 10:00:00 GMT");
    EXPECT_EQ(header(*request, query::Forwarded), "<none>");
    EXPECT_EQ(lastError(), error::HeaderNotFound);
    const QByteArray raw = header(*request, query::RawHeaders);
    // In RawHeaders the lines are separated by NUL bytes, and the explicit length 37 keeps the
    // embedded NULs that a plain C string would stop at: "HTTP/1.1 200 OK" is 15, plus a NUL is
    // 16, plus the 20 bytes of the Server line is 36, plus its NUL is 37.
    EXPECT_TRUE(raw.startsWith(QByteArray("HTTP/1.1 200 OK\0Server: Scripted/1.0\0", 37)))
        << raw.toStdString();
    // The CRLF form ends with the blank line that closes the header block.
    EXPECT_TRUE(header(*request, query::RawHeadersCrLf).endsWith("GMT\r\n\r\n"));

    // The request as it went out: the line the control's redirect tracking reads, the
    // agent, no cache.
    const QByteArray sent = header(*request, query::FlagRequestHeaders | query::RawHeadersCrLf);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(sent, server.requests().first());
    EXPECT_TRUE(sent.startsWith("GET /dir/file.txt?x=1 HTTP/1.1\r\n")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("\r\nUser-Agent: VORNA UserAgent\r\n"));
    EXPECT_EQ(header(*request, query::FlagRequestHeaders | query::UserAgent), "VORNA UserAgent");
    EXPECT_EQ(header(*request, query::FlagRequestHeaders | query::Pragma), "no-cache");
    EXPECT_EQ(header(*request, query::FlagRequestHeaders | query::RequestMethod), "GET");
    // Without the request flag, the method query gives the same answer.
    EXPECT_EQ(header(*request, query::RequestMethod), "GET");
    EXPECT_EQ(request->finalUrl(), urlOf(server, "/dir/file.txt?x=1"));

    // Each read fills the chunk until the body ends.
    const ReadResult read = readAll(*request, 1024);
    EXPECT_TRUE(read.ok) << read.error;
    // The 3000 bytes in 1024-byte reads come as 1024 and 1024 (2048 in all), then the 952 that
    // remain, then a zero-count read at the end of the body.
    EXPECT_EQ(read.counts, (QList<quint32> { 1024, 1024, 952, 0 }));
    EXPECT_EQ(read.body, body);
}

TEST(InternetSession, HeadersAndBodySplitOverManyReads)
{
    const QByteArray body = bodyOf(500);
    const QByteArray whole = ScriptedResponse::response(
        "HTTP/1.1 200 OK", { "Content-Type: text/html", "Content-Length: 500" }, body);
    // The server sends the response in small pieces with pauses, so the status line, the headers
    // and the body each span several socket reads.
    ScriptedHttpServer server([&](const QByteArray &) { return ScriptedResponse::inPieces(whole, 7, 2); });
    auto session = openSession();
    auto request = session->openUrl(urlOf(server, "/"));
    ASSERT_TRUE(request) << lastError();
    EXPECT_EQ(header(*request, query::ContentType), "text/html");
    EXPECT_EQ(header(*request, query::ContentLength), "500");
    const ReadResult read = readAll(*request, 2048);
    EXPECT_TRUE(read.ok);
    // Although the data came in pieces, one read fills its buffer until the body ends, so all 500
    // bytes arrive in a single call.
    EXPECT_EQ(read.counts, (QList<quint32> { 500, 0 }));
    EXPECT_EQ(read.body, body);
}

TEST(InternetSession, BodyWithoutContentLengthEndsWithTheConnection)
{
    const QByteArray body = bodyOf(5000);
    ScriptedHttpServer server([&](const QByteArray &) {
        // With no Content-Length the only end of the body is the server closing the connection,
        // and the large pieces still must all be read.
        return ScriptedResponse::inPieces(
            ScriptedResponse::response("HTTP/1.1 200 OK", { "Connection: close" }, body), 1500, 10);
    });
    auto session = openSession();
    auto request = session->openUrl(urlOf(server, "/"));
    ASSERT_TRUE(request) << lastError();
    EXPECT_EQ(header(*request, query::ContentLength), "<none>");
    EXPECT_EQ(lastError(), error::HeaderNotFound);
    const ReadResult read = readAll(*request, 32767);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.body, body);
}

TEST(InternetSession, ChunkedBody)
{
    ScriptedHttpServer server([](const QByteArray &) {
        // The chunk sizes are hexadecimal, 5 and 6, and a zero-size chunk ends the body. Decoding
        // joins them into the 11 bytes of "hello world".
        return ScriptedResponse { { ScriptedResponse::response("HTTP/1.1 200 OK",
            { "Transfer-Encoding: chunked" }, "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n") } };
    });
    auto session = openSession();
    auto request = session->openUrl(urlOf(server, "/"));
    ASSERT_TRUE(request);
    EXPECT_EQ(readAll(*request, 1024).body, "hello world");
}

TEST(InternetSession, NotFoundPageIsAnOrdinaryResponse)
{
    const QByteArray page = "<html><head><title>Error 404</title></head></html>";
    ScriptedHttpServer server([&](const QByteArray &) {
        // A 404 is still a successful open; its status and page are read like any other.
        return ScriptedResponse { { ScriptedResponse::response(
            "HTTP/1.1 404 Not Found", { "Content-Length: " + QByteArray::number(page.size()) }, page) } };
    });
    auto session = openSession();
    auto request = session->openUrl(urlOf(server, "/missing.html"));
    ASSERT_TRUE(request) << lastError();
    EXPECT_EQ(header(*request, query::StatusCode), "404");
    EXPECT_EQ(header(*request, query::StatusText), "Not Found");
    EXPECT_EQ(readAll(*request, 1024).body, page);
}

TEST(InternetSession, BodyCutShortOfContentLengthFailsAfterItsBytes)
{
    ScriptedHttpServer server([](const QByteArray &) {
        // The header promises 100 bytes but only 10 come before the close. The reads deliver those
        // 10, then fail with ConnectionAborted.
        return ScriptedResponse { { ScriptedResponse::response(
            "HTTP/1.1 200 OK", { "Content-Length: 100" }, "only ten!!") } };
    });
    auto session = openSession();
    auto request = session->openUrl(urlOf(server, "/"));
    ASSERT_TRUE(request);
    const ReadResult read = readAll(*request, 1024);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, error::ConnectionAborted);
    EXPECT_EQ(read.body, "only ten!!");
}

// One row of the table: the reason shown when the row fails, the address handed to openUrl, and
// the error code expected.
struct OpenFailure {
    const char *reason;
    QString url;
    int error;
};

TEST(InternetSession, OpenFailuresCarryTheirCodes)
{
    const quint16 refusedPort = closedPort();

    // InvalidUrl covers a missing host, a port beyond 65535 such as 99999, an empty string and a
    // control character. UnrecognizedScheme covers a scheme that is not http or https, and text
    // before the first colon that is not a valid scheme. That includes a first colon that only
    // comes after a slash or a query mark.
    const OpenFailure cases[] = {
        { "unresolved host", "http://no-such-host.invalid/", error::NameNotResolved },
        { "nobody listening", QStringLiteral("http://127.0.0.1:%1/").arg(refusedPort), error::CannotConnect },
        { "no host", "http://", error::InvalidUrl },
        { "port out of range", "http://127.0.0.1:99999/", error::InvalidUrl },
        { "empty", "", error::InvalidUrl },
        { "control character", "http://127.0.0.1/a\nb", error::InvalidUrl },
        { "ftp is not fetched here", "ftp://127.0.0.1/file", error::UnrecognizedScheme },
        { "unknown scheme", "gopher://127.0.0.1/", error::UnrecognizedScheme },
        { "no scheme", "www.example.com/index.html", error::UnrecognizedScheme },
        { "a blank before the scheme", " http://127.0.0.1/", error::UnrecognizedScheme },
        { "a scheme starting with a digit", "1http://127.0.0.1/", error::UnrecognizedScheme },
        { "a blank inside the scheme", "ht tp://127.0.0.1/", error::UnrecognizedScheme },
        { "a letter beyond ASCII in the scheme", QString::fromUtf8("htt\u00fe://127.0.0.1/"),
            error::UnrecognizedScheme },
        { "the first colon after a slash", "127.0.0.1/http://x", error::UnrecognizedScheme },
        { "the first colon after a query", "?u=http://127.0.0.1/", error::UnrecognizedScheme },
        { "only a colon", ":", error::UnrecognizedScheme },
    };
    auto session = openSession();
    for (const OpenFailure &c : cases) {
        // Clears the code so one left over from an earlier row cannot satisfy the check.
        setLastError(0);
        EXPECT_EQ(session->openUrl(c.url), nullptr) << c.reason;
        EXPECT_EQ(lastError(), c.error) << c.reason;
    }
}

TEST(InternetSession, TheSchemeIsReadInAnyCase)
{
    ScriptedHttpServer server([](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response(
            "HTTP/1.1 200 OK", { "Content-Length: 2" }, "ok") } };
    });
    auto session = openSession();
    for (const QString &scheme : { QStringLiteral("HTTP"), QStringLiteral("HtTp") }) {
        // Swaps the helper URL's first four characters, its lowercase scheme, for the same scheme
        // in other case.
        const QString url = scheme + urlOf(server, "/").mid(4);
        auto request = session->openUrl(url);
        ASSERT_TRUE(request) << qPrintable(url) << " " << lastError();
        EXPECT_EQ(readAll(*request, 1024).body, "ok") << qPrintable(url);
    }
}

TEST(InternetSession, RetriesARefusedConnectThenGivesUp)
{
    const quint16 port = closedPort();
    // 0xFFFFFFFF is what a host's retry count of -1 becomes: it must end too.
    for (const quint32 retries : { 3u, 0xFFFFFFFFu }) {
        Options options;
        options.connectRetries = retries;
        auto session = openSession(options);
        EXPECT_EQ(session->openUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), nullptr) << retries;
        EXPECT_EQ(lastError(), error::CannotConnect) << retries;
    }
}

TEST(InternetSession, HttpsSpeaksTlsAndReportsAFailedHandshake)
{
    // A server that answers anything with plain text: the TLS handshake must fail cleanly.
    QTcpServer plain;
    // Port 0 lets the system choose a free port, which serverPort() then reports.
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&plain, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = plain.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            // Answers in plain text, so the client's TLS handshake gets bytes that are not TLS and
            // has to fail with SecurityChannelError.
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
        });
    });
    auto session = openSession();
    EXPECT_EQ(session->openUrl(QStringLiteral("https://127.0.0.1:%1/").arg(plain.serverPort())), nullptr);
    EXPECT_EQ(lastError(), error::SecurityChannelError);
}

TEST(InternetSession, HttpsRefusesACertificateNobodyVouchesFor)
{
    QFile certificateFile(INET_TEST_TLS_DIR "/test-only.crt");
    QFile keyFile(INET_TEST_TLS_DIR "/test-only.key");
    ASSERT_TRUE(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(&certificateFile));
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
    QSslServer server;
    server.setSslConfiguration(tls);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    bool handshakeStarted = false;
    QObject::connect(&server, &QSslServer::startedEncryptionHandshake, [&] { handshakeStarted = true; });
    auto session = openSession();
    EXPECT_EQ(session->openUrl(QStringLiteral("https://127.0.0.1:%1/").arg(server.serverPort())), nullptr);
    EXPECT_EQ(lastError(), error::InvalidCa);
    // A started handshake shows the refusal came during TLS and not from a failed connect.
    EXPECT_TRUE(handshakeStarted);
}

TEST(InternetSession, OptionsAreKeptAndChecked)
{
    auto session = InternetSession::open("agent/1");
    ASSERT_TRUE(session);
    // Each option takes zero, then a value unique to it (1234 plus its number), so a value stored
    // under another option's slot would show.
    const quint32 options[] = { option::ConnectTimeout, option::ReceiveTimeout, option::SendTimeout,
        option::ConnectRetries, option::DataSendTimeout, option::DataReceiveTimeout };
    for (const quint32 o : options) {
        EXPECT_TRUE(session->setOption(o, 0u)) << o;
        EXPECT_EQ(session->queryOption(o), 0u) << o;
        EXPECT_TRUE(session->setOption(o, 1234u + o)) << o;
        EXPECT_EQ(session->queryOption(o), 1234u + o) << o;
    }
    // 99 names no option, so setOption fails with InvalidOption.
    EXPECT_FALSE(session->setOption(99, 1u));
    EXPECT_EQ(lastError(), error::InvalidOption);
    const quint16 shortValue = 1;
    // A 2-byte value for a 4-byte option is refused with BadOptionLength instead of being read
    // past its end.
    EXPECT_FALSE(session->setOption(option::ReceiveTimeout, &shortValue, sizeof shortValue));
    EXPECT_EQ(lastError(), error::BadOptionLength);

    quint32 version[2] = {};
    quint32 length = sizeof version;
    // The version query writes two 32-bit numbers, so the length it reports is 8.
    ASSERT_TRUE(session->queryOption(option::Version, version, &length));
    EXPECT_EQ(length, 8u);
    EXPECT_GE(version[0], 7u); // libcurl's own version
    char agent[4];
    length = sizeof agent;
    // "agent/1" is 7 characters plus a terminator, so a 4-byte buffer fails with
    // InsufficientBuffer and the length is set to the 8 needed.
    EXPECT_FALSE(session->queryOption(option::UserAgent, agent, &length));
    EXPECT_EQ(lastError(), error::InsufficientBuffer);
    EXPECT_EQ(length, 8u);

    // Once the session is closed, both setOption and openUrl fail with IncorrectHandleState.
    session->close();
    EXPECT_FALSE(session->setOption(option::ReceiveTimeout, 1u));
    EXPECT_EQ(lastError(), error::IncorrectHandleState);
    EXPECT_EQ(session->openUrl("http://127.0.0.1/"), nullptr);
    EXPECT_EQ(lastError(), error::IncorrectHandleState);
}

TEST(InternetSession, EmptyAgentSendsNoUserAgentLine)
{
    ScriptedHttpServer server([](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response("HTTP/1.1 204 No Content", {}, {}) } };
    });
    // A null agent string means no User-Agent line is sent at all, and the request-header query
    // finds none.
    auto session = openSession({}, QString());
    auto request = session->openUrl(urlOf(server, "/"));
    ASSERT_TRUE(request);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(server.requests().first().contains("User-Agent"));
    EXPECT_EQ(header(*request, query::FlagRequestHeaders | query::UserAgent), "<none>");
}

TEST(InternetSession, BlanksAndNonAsciiInTheAddressAreEncoded)
{
    ScriptedHttpServer server([](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response(
            "HTTP/1.1 200 OK", { "Content-Length: 0" }, {}) } };
    });
    auto session = openSession();
    auto request = session->openUrl(urlOf(server, QStringLiteral("/a b/\u00e9.txt")));
    ASSERT_TRUE(request) << lastError();
    ASSERT_EQ(server.requests().size(), 1);
    // The blank becomes %20 and é is written as its UTF-8 bytes C3 A9, each percent-encoded.
    EXPECT_TRUE(server.requests().first().startsWith("GET /a%20b/%C3%A9.txt HTTP/1.1\r\n"));
}

TEST(InternetSession, ClosedRequestRefusesFurtherCalls)
{
    ScriptedHttpServer server([](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response(
            "HTTP/1.1 200 OK", { "Content-Length: 4" }, "body") } };
    });
    auto session = openSession();
    auto request = session->openUrl(urlOf(server, "/"));
    ASSERT_TRUE(request);
    request->close();
    request->close(); // a second close does nothing
    char buffer[8];
    quint32 count = 99;
    // After close, reads and queries both fail with IncorrectHandleState, and queryInfo returns no
    // value.
    EXPECT_FALSE(request->readFile(buffer, sizeof buffer, &count));
    EXPECT_EQ(lastError(), error::IncorrectHandleState);
    EXPECT_FALSE(request->queryInfo(query::StatusCode).has_value());
    EXPECT_EQ(lastError(), error::IncorrectHandleState);
}

} // namespace
