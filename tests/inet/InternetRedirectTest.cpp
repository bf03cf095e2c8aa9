/*
 * Checks that opening a URL follows HTTP redirects inside the one openUrl call. Each
 * ScriptedHttpServer answers through a lambda that picks its reply from the request path. After
 * the redirects are followed, the request's final URL, header queries and body describe only the
 * last exchange. A redirect loop, or a redirect to a scheme other than HTTP, makes openUrl return
 * null with RedirectFailed.
 */
#include "InetTestHelpers.h"

#include "inet/LastError.h"
#include "servers/ScriptedHttpServer.h"

#include <gtest/gtest.h>

using namespace platform::inet;
using namespace inettest;

namespace {

// Adds a Content-Length equal to the body's size so the client can tell where each response ends.
// For example, "moved" gives "Content-Length: 5" and an empty body gives "Content-Length: 0". The
// result holds a single piece.
ScriptedResponse answer(
    const QByteArray &status, const QList<QByteArray> &headers, const QByteArray &body = {})
{
    QList<QByteArray> all = headers;
    all << "Content-Length: " + QByteArray::number(body.size());
    return ScriptedResponse { { ScriptedResponse::response(status, all, body) } };
}

// Splits on blanks and takes the second field, so "GET /start HTTP/1.1…" yields "/start". value(1)
// gives an empty array when that field is missing, and the handlers then fall through to their
// default answer.
QByteArray pathOf(const QByteArray &request)
{
    return request.split(' ').value(1);
}

TEST(InternetRedirect, SameHostRedirectionsAreFollowedInsideTheCall)
{
    ScriptedHttpServer server([](const QByteArray &request) {
        const QByteArray path = pathOf(request);
        // The Location "next" is relative, so it resolves against /start to /next, which is the
        // second of the three requests counted below.
        if (path == "/start")
            return answer("HTTP/1.1 302 Found", { "Location: next", "X-Hop: 1" }, "moved");
        if (path == "/next")
            return answer("HTTP/1.1 301 Moved Permanently", { "Location: /final/page.html?y=2" });
        return answer("HTTP/1.1 200 OK", { "Content-Type: text/html" }, "done");
    });
    auto session = openSession();
    auto request = session->openUrl(urlOf(server, "/start"));
    ASSERT_TRUE(request) << lastError();

    // The three requests are /start, then /next, then /final/page.html?y=2, all within one
    // openUrl.
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(request->finalUrl(), urlOf(server, "/final/page.html?y=2"));
    // Every query speaks of the final exchange only.
    EXPECT_EQ(header(*request, query::StatusCode), "200");
    EXPECT_EQ(header(*request, 33 /* Location */), "<none>");
    EXPECT_FALSE(header(*request, query::RawHeadersCrLf).contains("X-Hop"));
    const QByteArray sent = header(*request, query::FlagRequestHeaders | query::RawHeadersCrLf);
    EXPECT_TRUE(sent.startsWith("GET /final/page.html?y=2 HTTP/1.1\r\n")) << sent.toStdString();
    // The request headers as recorded match byte for byte what the server received last, so they
    // belong to the final hop, not the first.
    EXPECT_EQ(sent, server.requests().last());
    EXPECT_EQ(readAll(*request, 1024).body, "done");
}

TEST(InternetRedirect, RedirectionToAnotherHostAndPort)
{
    ScriptedHttpServer target(
        [](const QByteArray &) { return answer("HTTP/1.1 200 OK", { "Server: Target" }, "elsewhere"); });
    // The target's port exists only once it listens, so this URL is built after it starts; the
    // origin's lambda captures it by reference.
    const QByteArray otherUrl
        = QStringLiteral("http://localhost:%1/other/file.bin").arg(target.port()).toUtf8();
    ScriptedHttpServer origin([&](const QByteArray &) {
        return answer("HTTP/1.1 307 Temporary Redirect", { "Location: " + otherUrl });
    });
    auto session = openSession();
    auto request = session->openUrl(urlOf(origin, "/file.bin"));
    ASSERT_TRUE(request) << lastError();
    EXPECT_EQ(request->finalUrl(), QString::fromUtf8(otherUrl));
    EXPECT_EQ(header(*request, query::Server), "Target");
    const QByteArray sent = header(*request, query::FlagRequestHeaders | query::RawHeadersCrLf);
    EXPECT_TRUE(sent.startsWith("GET /other/file.bin HTTP/1.1\r\n"));
    // The Host line must name the new port, not the origin's.
    EXPECT_TRUE(sent.contains(QStringLiteral("\r\nHost: localhost:%1\r\n").arg(target.port()).toUtf8()))
        << sent.toStdString();
    // With 4-byte reads the 9 bytes of "elsewhere" take several calls, yet they arrive whole.
    EXPECT_EQ(readAll(*request, 4).body, "elsewhere");
}

TEST(InternetRedirect, ThreeHundredWithoutLocationIsTheFinalResponse)
{
    ScriptedHttpServer server(
        [](const QByteArray &) { return answer("HTTP/1.1 300 Multiple Choices", {}, "pick one"); });
    auto session = openSession();
    auto request = session->openUrl(urlOf(server, "/"));
    ASSERT_TRUE(request) << lastError();
    EXPECT_EQ(header(*request, query::StatusCode), "300");
    EXPECT_EQ(readAll(*request, 1024).body, "pick one");
}

TEST(InternetRedirect, EndlessRedirectionsAndRedirectionsToOtherSchemesFail)
{
    ScriptedHttpServer server([](const QByteArray &request) {
        if (pathOf(request) == "/to-ftp")
            return answer("HTTP/1.1 302 Found", { "Location: ftp://127.0.0.1/file" });
        // Every path but /to-ftp redirects to /loop, so /loop points at itself without end, and
        // the client has to stop on its own.
        return answer("HTTP/1.1 302 Found", { "Location: /loop" });
    });
    auto session = openSession();
    EXPECT_EQ(session->openUrl(urlOf(server, "/loop")), nullptr);
    EXPECT_EQ(lastError(), error::RedirectFailed);
    EXPECT_EQ(session->openUrl(urlOf(server, "/to-ftp")), nullptr);
    EXPECT_EQ(lastError(), error::RedirectFailed);
}

} // namespace
