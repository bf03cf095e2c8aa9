/*
 * Checks that the waits inside openUrl and readFile keep running the Qt event loop. Timers fire
 * during those waits, and their handlers may close or destroy the request, destroy the session, or
 * run a whole second fetch. Each test sets a short timer that fires while a scripted server holds
 * back its answer, then checks what the waiting call returns.
 */
#include "InetTestHelpers.h"

#include "common/Wait.h"
#include "inet/LastError.h"
#include "servers/ScriptedHttpServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform::inet;
using namespace inettest;

namespace {

// Headers at once, the body after a pause: the waits of both calls have time to serve events.
ScriptedResponse slowBody(const QByteArray &body, int pauseMs)
{
    const QByteArray head
        = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    // The pause falls between the head and the body, so openUrl can return while readFile has to
    // wait.
    ScriptedResponse response { { head, body } };
    response.pauseMs = pauseMs;
    return response;
}

TEST(InternetEvents, HostEventsRunWhileOpenAndReadWait)
{
    ScriptedHttpServer server([](const QByteArray &) {
        // The empty first piece puts the pause before the headers as well, so openUrl itself has
        // to wait the 300 ms.
        ScriptedResponse response { { QByteArray(), "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n",
            "body" } };
        response.pauseMs = 300;
        return response;
    });
    auto session = openSession();
    bool insideOpen = false;
    bool inCall = true;
    // The timer fires at 50 ms. insideOpen becomes true only if this happens while openUrl is
    // still waiting, because inCall is cleared as soon as the call returns.
    QTimer::singleShot(50, [&] { insideOpen = inCall; });
    auto request = session->openUrl(urlOf(server, "/"));
    inCall = false;
    ASSERT_TRUE(request) << lastError();
    EXPECT_TRUE(insideOpen);

    bool insideRead = false;
    inCall = true;
    QTimer::singleShot(50, [&] { insideRead = inCall; });
    EXPECT_EQ(readAll(*request, 1024).body, "body");
    inCall = false;
    EXPECT_TRUE(insideRead);
}

TEST(InternetEvents, ClosingOrDestroyingTheRequestFromAHandlerCancelsTheWaitingRead)
{
    ScriptedHttpServer server([](const QByteArray &) { return slowBody("late", 2000); });
    for (const bool destroy : { false, true }) {
        auto session = openSession();
        std::unique_ptr<UrlRequest> request = session->openUrl(urlOf(server, "/"));
        ASSERT_TRUE(request) << lastError();
        // The raw pointer is kept because the handler may reset the unique_ptr while readFile is
        // running on it.
        UrlRequest *raw = request.get();
        QTimer::singleShot(50, [&] {
            if (destroy)
                request.reset();
            else
                request->close();
        });
        char buffer[16];
        // count starts at 7 so the test can see that the cancelled read sets it to 0.
        quint32 count = 7;
        EXPECT_FALSE(raw->readFile(buffer, sizeof buffer, &count)) << destroy;
        EXPECT_EQ(lastError(), error::OperationCancelled) << destroy;
        EXPECT_EQ(count, 0u);
    }
}

TEST(InternetEvents, DestroyingTheSessionDuringTheOpenLeavesTheRequestWorking)
{
    ScriptedHttpServer server([](const QByteArray &) {
        ScriptedResponse response { { QByteArray(), "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok" } };
        response.pauseMs = 200;
        return response;
    });
    auto session = openSession();
    InternetSession *raw = session.get();
    // The session is reset 30 ms into a 200 ms pause. The open goes on through the raw pointer,
    // and the request it returns must still read its body.
    QTimer::singleShot(30, [&] { session.reset(); });
    auto request = raw->openUrl(urlOf(server, "/"));
    ASSERT_TRUE(request) << lastError();
    EXPECT_FALSE(session);
    EXPECT_EQ(readAll(*request, 1024).body, "ok");
}

TEST(InternetEvents, ANestedFetchRunsToItsEndInsideAWaitingRead)
{
    ScriptedHttpServer outer([](const QByteArray &) { return slowBody("outer body", 400); });
    ScriptedHttpServer inner([](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response(
            "HTTP/1.1 200 OK", { "Content-Length: 10" }, "inner body") } };
    });
    auto session = openSession();
    auto request = session->openUrl(urlOf(outer, "/"));
    ASSERT_TRUE(request);
    QByteArray nested;
    // The inner fetch reads its 10 bytes in chunks of 3 (3, 3, 3, 1, then 0), all inside the outer
    // read's 400 ms wait.
    QTimer::singleShot(50, [&] {
        auto second = openSession();
        auto innerRequest = second->openUrl(urlOf(inner, "/"));
        if (innerRequest)
            nested = readAll(*innerRequest, 3).body;
    });
    EXPECT_EQ(readAll(*request, 1024).body, "outer body");
    EXPECT_EQ(nested, "inner body");
}

TEST(InternetEvents, ClosingAfterTheHeadersStopsTheTransfer)
{
    // A server that announces 50 MB and trickles it: closing after the headers must drop
    // the connection long before the body is through.
    constexpr qint64 total = 50 * 1000 * 1000;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // QPointer lets the trickle timer see that the socket has been deleted after the client
    // disconnects.
    QPointer<QTcpSocket> peer;
    qint64 written = 0;
    bool disconnected = false;
    QTimer trickle;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::disconnected, [&] { disconnected = true; });
        QObject::connect(peer, &QTcpSocket::readyRead, [&] {
            peer->readAll();
            peer->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(total) + "\r\n\r\n");
            // Every 5 ms the timer writes 64 KiB while the peer is connected and under the total.
            // That takes at least about 763 writes, or roughly 3.8 s, so a prompt close leaves
            // written well below total.
            QObject::connect(&trickle, &QTimer::timeout, [&] {
                if (peer && peer->state() == QAbstractSocket::ConnectedState && written < total) {
                    written += peer->write(QByteArray(64 * 1024, 'b'));
                }
            });
            trickle.start(5);
        });
    });
    auto session = openSession();
    auto request = session->openUrl(QStringLiteral("http://127.0.0.1:%1/big").arg(server.serverPort()));
    ASSERT_TRUE(request) << lastError();
    // Checking the length first proves that the headers were in before the close.
    EXPECT_EQ(header(*request, query::ContentLength), QByteArray::number(total));
    request->close();
    EXPECT_TRUE(waitUntil([&] { return disconnected; }));
    EXPECT_LT(written, total);
}

} // namespace
