/*
 * Checks the time-outs of a session. Receive time-outs end an open against a silent server and a
 * body that stalls halfway, and zero means no limit. A limit counts each silence, not the length
 * of the whole exchange. A connect time-out is checked against a port whose accept queue is full,
 * and every retry waits its full time-out. The servers are scripted with pauses, and the tests
 * measure elapsed time where the rule is about duration.
 */
#include "InetTestHelpers.h"

#include "inet/LastError.h"
#include "servers/ScriptedHttpServer.h"

#include "common/Wait.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace platform::inet;
using namespace inettest;

namespace {

// No pieces and no close: the connection stays open and silent, so only a time-out can end the
// client's wait.
ScriptedResponse silent()
{
    return ScriptedResponse { {}, 0, false }; // accepts, reads the request, never answers
}

TEST(InternetTimeout, SilentServerEndsTheOpenWithATimeOut)
{
    ScriptedHttpServer server([](const QByteArray &) { return silent(); });
    Options receive;
    receive.receiveTimeout = 300;
    Options dataReceive;
    dataReceive.dataReceiveTimeout = 300;
    // Each of the two receive time-outs, set alone, is enough to end the open with Timeout.
    for (const Options &options : { receive, dataReceive }) {
        auto session = openSession(options);
        setLastError(0);
        EXPECT_EQ(session->openUrl(urlOf(server, "/")), nullptr);
        EXPECT_EQ(lastError(), error::Timeout);
    }
}

TEST(InternetTimeout, StalledBodyDeliversWhatCameThenTimesOut)
{
    ScriptedHttpServer server([](const QByteArray &) {
        ScriptedResponse response { { ScriptedResponse::response(
            "HTTP/1.1 200 OK", { "Content-Length: 100" }, "first ten!") } };
        // Keeping the connection open means the missing 90 bytes never come and no close ends the
        // read. The 10 that did come are delivered, then the receive time-out fails the read.
        response.closeAfter = false;
        return response;
    });
    Options options;
    options.receiveTimeout = 300;
    auto session = openSession(options);
    auto request = session->openUrl(urlOf(server, "/"));
    ASSERT_TRUE(request) << lastError();
    const ReadResult read = readAll(*request, 1024);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, error::Timeout);
    EXPECT_EQ(read.body, "first ten!");
}

TEST(InternetTimeout, ZeroMeansNoLimitAndTheLimitCountsSilenceOnly)
{
    const QByteArray whole = ScriptedResponse::response(
        "HTTP/1.1 200 OK", { "Content-Length: 30" }, "abcdefghijklmnopqrstuvwxyz0123");
    // Zero: pauses far longer than any default time-out of a few hundred ms are waited out.
    {
        ScriptedHttpServer server(
            [&](const QByteArray &) { return ScriptedResponse::inPieces(whole, 30, 700); });
        auto session = openSession();
        auto request = session->openUrl(urlOf(server, "/"));
        ASSERT_TRUE(request) << lastError();
        const ReadResult read = readAll(*request, 1024);
        EXPECT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.body, "abcdefghijklmnopqrstuvwxyz0123");
    }
    // A limit of 600 ms: a transfer that takes longer in all, with short silences, passes.
    {
        ScriptedHttpServer server(
            [&](const QByteArray &) { return ScriptedResponse::inPieces(whole, 5, 100); });
        Options options;
        options.receiveTimeout = 600;
        options.dataReceiveTimeout = 600;
        auto session = openSession(options);
        QElapsedTimer total;
        total.start();
        auto request = session->openUrl(urlOf(server, "/"));
        ASSERT_TRUE(request) << lastError();
        const ReadResult read = readAll(*request, 1024);
        EXPECT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.body, "abcdefghijklmnopqrstuvwxyz0123");
        EXPECT_GT(total.elapsed(), 600); // the whole exchange outlasted the limit
    }
}

// A listening socket whose accept queue is full drops new connection requests, so a
// connect to it neither succeeds nor is refused: the connect time-out has to end it.
class UnansweredPort {
public:
    // Binds to loopback on a port the system picks, with a backlog of 0, and reads the port back
    // with getsockname. If any of these steps fails, the port stays 0, which the test checks for.
    UnansweredPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_fd, 0) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // Three filler connections occupy the accept queue, since the listening socket never
        // accepts them.
        for (int i = 0; i < 3; ++i) {
            m_fillers.push_back(std::make_unique<QTcpSocket>());
            m_fillers.back()->connectToHost(QHostAddress::LocalHost, m_port);
        }
        // The condition is never true, so this simply waits 300 ms while the event loop carries
        // out the fillers' connects.
        waitUntil([] { return false; }, 300); // let the fillers take the queue
    }
    ~UnansweredPort() { ::close(m_fd); }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};

TEST(InternetTimeout, ConnectTimeOutIsRetriedThenReported)
{
    UnansweredPort port;
    // A port of 0 means the setup above failed.
    ASSERT_NE(port.port(), 0);
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(port.port());
    Options once;
    once.connectTimeout = 400;
    Options retried = once;
    retried.connectRetries = 2;
    for (const Options &options : { once, retried }) {
        auto session = openSession(options);
        QElapsedTimer elapsed;
        elapsed.start();
        setLastError(0);
        // With a 400 ms time-out the single attempt lasts at least 350 ms. With 2 retries the
        // three attempts last at least 1150 ms, which is 3 × 400 with 50 ms of slack.
        EXPECT_EQ(session->openUrl(url), nullptr);
        EXPECT_EQ(lastError(), error::Timeout);
        // Each attempt waits its full time-out, so the retries cannot end sooner.
        EXPECT_GE(elapsed.elapsed(), qint64(options.connectTimeout) * (1 + options.connectRetries) - 50);
    }
}

} // namespace
