// What a caller that only wants the final address needs of the internet layer: HEAD,
// a proxy and further trust of its own choosing, a stalled redirection that ends in the
// receive time-out, and a cancel that ends a wait at once.
#include "InetTestHelpers.h"

#include "inet/LastError.h"
#include "servers/ScriptedConnectProxy.h"
#include "servers/ScriptedHttpServer.h"

#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform::inet;
using namespace inettest;

namespace {

// A server's ordinary answer to HEAD and GET of a file of 100,000 bytes.
ScriptedResponse fileAnswer(const QByteArray &request)
{
    const QByteArray head = ScriptedResponse::response(
        "HTTP/1.1 200 OK", { "Content-Type: application/octet-stream", "Content-Length: 100000" }, "");
    if (request.startsWith("HEAD "))
        return ScriptedResponse { { head } };
    return ScriptedResponse { { head + QByteArray(100'000, 'x') } };
}

TEST(InternetRedirectStep, HeadAsksForTheHeadersAlone)
{
    ScriptedHttpServer server([](const QByteArray &request) { return fileAnswer(request); });
    auto session = openSession();
    auto request = session->openUrl(urlOf(server, "/f.bin"), flag::Reload | flag::HeadOnly);
    ASSERT_TRUE(request) << lastError();
    EXPECT_EQ(header(*request, query::ContentLength), "100000");
    EXPECT_EQ(header(*request, query::RequestMethod | query::FlagRequestHeaders), "HEAD");
    const ReadResult read = readAll(*request, 4096);
    EXPECT_TRUE(read.ok);
    EXPECT_TRUE(read.body.isEmpty());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().first().startsWith("HEAD /f.bin HTTP/1.1\r\n"));
}

// The rest of a redirection's answer never comes: the receive limit ends the wait (it
// waited without limit, as for a connect).
TEST(InternetRedirectStep, ARedirectionWhoseBodyStallsEndsInTheReceiveTimeOut)
{
    ScriptedHttpServer server([](const QByteArray &) {
        ScriptedResponse stalled { { ScriptedResponse::response("HTTP/1.1 302 Found",
            { "Location: /elsewhere", "Content-Length: 1000" }, "only a part of it") } };
        stalled.closeAfter = false;
        return stalled;
    });
    // Only frees a hung test: ends the wait the layer should have ended.
    bool watchdogFired = false;
    std::unique_ptr<InternetSession> session;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        watchdogFired = true;
        session->cancel();
    });
    watchdog.start(20000);
    Options options;
    options.receiveTimeout = 500;
    options.connectTimeout = 500;
    session = openSession(options);
    setLastError(0);
    EXPECT_EQ(session->openUrl(urlOf(server, "/start")), nullptr);
    EXPECT_EQ(lastError(), error::Timeout);
    EXPECT_FALSE(watchdogFired) << "the stalled redirection was waited on past the time-out";
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(InternetRedirectStep, CancelEndsAWaitAtOnceAndDropsTheConnection)
{
    ScriptedHttpServer server([](const QByteArray &) { return ScriptedResponse { {}, 0, false }; });
    auto session = openSession(); // no time-out at all: only the cancel ends the wait
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, [&] { session->cancel(); });
    later.start(200);
    setLastError(0);
    EXPECT_EQ(session->openUrl(urlOf(server, "/")), nullptr);
    EXPECT_EQ(lastError(), error::OperationCancelled);
    // A request opened afterwards is not touched by the earlier cancel.
    ScriptedHttpServer files([](const QByteArray &request) { return fileAnswer(request); });
    EXPECT_TRUE(session->openUrl(urlOf(files, "/f.bin"), flag::Reload | flag::HeadOnly)) << lastError();
}

TEST(InternetRedirectStep, TheProxyOptionCarriesEveryRequestIncludingToHostsOnlyItKnows)
{
    ScriptedHttpServer proxy([](const QByteArray &request) { return fileAnswer(request); });
    auto session = openSession();
    ASSERT_TRUE(session->setTextOption(option::Proxy, QStringLiteral("http://") + proxy.hostAndPort()));
    auto request = session->openUrl(
        QStringLiteral("http://only-the-proxy-knows.invalid/f.bin"), flag::Reload | flag::HeadOnly);
    ASSERT_TRUE(request) << lastError();
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_TRUE(
        proxy.requests().first().startsWith("HEAD http://only-the-proxy-knows.invalid/f.bin HTTP/1.1\r\n"))
        << proxy.requests().first().toStdString();
    EXPECT_EQ(session->setTextOption(option::ConnectTimeout, QString()), false);
    EXPECT_EQ(lastError(), error::InvalidOption);
}

TEST(InternetRedirectStep, HttpsGoesThroughTheProxysTunnel)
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
    // Answers one HEAD once the request's empty line is in.
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            auto *request = new QByteArray;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, request] {
                *request += socket->readAll();
                if (request->contains("\r\n\r\n"))
                    socket->write(ScriptedResponse::response("HTTP/1.1 200 OK", { "Content-Length: 5" }, ""));
            });
            QObject::connect(socket, &QObject::destroyed, [request] { delete request; });
        }
    });
    ScriptedConnectProxy proxy;
    const QString url = QStringLiteral("https://127.0.0.1:%1/f.bin").arg(server.serverPort());

    // Trusted through the further file only; without it the certificate is refused.
    for (const bool trusted : { false, true }) {
        auto session = openSession();
        ASSERT_TRUE(session->setTextOption(option::Proxy, QStringLiteral("127.0.0.1:%1").arg(proxy.port())));
        if (trusted) {
            ASSERT_TRUE(
                session->setTextOption(option::CaFile, QStringLiteral(INET_TEST_TLS_DIR "/test-only.crt")));
        }
        setLastError(0);
        auto request = session->openUrl(url, flag::Reload | flag::HeadOnly);
        if (!trusted) {
            EXPECT_EQ(request, nullptr);
            EXPECT_EQ(lastError(), error::InvalidCa);
            continue;
        }
        ASSERT_TRUE(request) << lastError();
        EXPECT_EQ(header(*request, query::ContentLength), "5");
    }
    ASSERT_EQ(proxy.requests().size(), 2);
    EXPECT_TRUE(proxy.requests().last().startsWith(
        QStringLiteral("CONNECT 127.0.0.1:%1 HTTP/1.1\r\n").arg(server.serverPort()).toLatin1()));
}

} // namespace
