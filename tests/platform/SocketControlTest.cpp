/*
 * Exercises SocketControl against loopback peers. It covers the order of its events and the data
 * they deliver, the error numbers that methods throw directly or report through the Error event,
 * listening and accepting on one object, and handlers that close or throw while a signal is
 * running. EventRecorder subscribes to every event, so its list shows arrival order and its buffer
 * holds every byte read through GetData. The tests wait with waitUntil, which polls a condition
 * while the event loop runs.
 */
#include "net/SocketControl.h"
#include "common/ClosedPort.h"
#include "common/Wait.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::net;

namespace {

// Records the control's events in the order they arrive, with the data read in each.
struct EventRecorder {
    // Construct the recorder before Connect or Listen so that no early event is missed.
    explicit EventRecorder(SocketControl &socket)
    {
        QObject::connect(&socket, &SocketControl::Connected, [this] { events << "Connect"; });
        // GetData is called inside each handler, so data accumulates across all arrivals; the
        // qint64 byte count is ignored.
        QObject::connect(&socket, &SocketControl::DataArrival, [this, &socket](qint64) {
            events << "DataArrival";
            data += socket.GetData();
        });
        QObject::connect(&socket, &SocketControl::Closed, [this] { events << "Close"; });
        QObject::connect(&socket, &SocketControl::SendComplete, [this] { events << "SendComplete"; });
        // Only the number is kept, and a later Error overwrites an earlier one.
        QObject::connect(&socket, &SocketControl::Error, [this](int number, const QString &) {
            events << "Error";
            errorNumber = number;
        });
    }
    QStringList events;
    QByteArray data;
    int errorNumber = 0;
};

} // namespace

TEST(SocketControl, ConnectDataAndCloseArriveInOrder)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    SocketControl socket;
    EventRecorder recorder(socket);
    socket.Connect(QStringLiteral("127.0.0.1"), QString::number(server.serverPort()));
    // Connect returns before the connection completes, so the state only has to have left
    // sckClosed.
    EXPECT_NE(socket.State(), sckClosed);

    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
    QTcpSocket *peer = server.nextPendingConnection();
    ASSERT_TRUE(waitUntil([&] { return socket.State() == sckConnected; }));
    socket.SendData("GET / HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return recorder.events.contains("SendComplete"); }));
    // 18 is "GET / HTTP/1.0" (14 characters) plus the two CRLFs.
    ASSERT_TRUE(waitUntil([&] { return peer->bytesAvailable() == 18; }));

    peer->write("first piece ");
    peer->flush();
    // The second piece is written only after the first piece's 12 bytes were read, so the data
    // arrives in at least two DataArrival events.
    ASSERT_TRUE(waitUntil([&] { return recorder.data.size() == 12; }));
    peer->write("and the last");
    peer->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return recorder.events.contains("Close"); }));

    EXPECT_EQ(recorder.data, QByteArray("first piece and the last"));
    EXPECT_EQ(recorder.events.first(), "Connect");
    EXPECT_EQ(recorder.events.last(), "Close");
    // After a remote close the control stays in sckClosing until its own Close moves it to
    // sckClosed.
    EXPECT_EQ(socket.State(), sckClosing); // closed by the peer, not yet by us
    socket.Close();
    EXPECT_EQ(socket.State(), sckClosed);
}

TEST(SocketControl, RefusedConnectionRaisesErrorEventWithSocketNumber)
{
    SocketControl socket;
    EventRecorder recorder(socket);
    // closedPort() supplies a loopback port with nothing listening on it, so the connect is
    // refused.
    socket.Connect(QStringLiteral("127.0.0.1"), QString::number(closedPort()));
    // errorNumber starts at 0, so any nonzero value means the Error event has come.
    ASSERT_TRUE(waitUntil([&] { return recorder.errorNumber != 0; }));
    EXPECT_EQ(recorder.errorNumber, sckConnectionRefused);
    // A failed connect leaves the state at sckError, and Close still returns it to sckClosed.
    EXPECT_EQ(socket.State(), sckError);
    socket.Close();
    EXPECT_EQ(socket.State(), sckClosed);
}

TEST(SocketControl, MethodsFailWithTheControlsNumbers)
{
    struct Case {
        const char *why;
        std::function<void(SocketControl &)> call;
        int number;
    };
    // Each case must throw SocketError synchronously. "http" is not numeric, 70000 is beyond the
    // 16-bit port range, and 42 is a request ID that no ConnectionRequest has offered.
    const Case cases[] = {
        { "port is not a number", [](SocketControl &s) { s.Connect("127.0.0.1", "http"); },
            sckInvalidPropertyValue },
        { "port out of range", [](SocketControl &s) { s.Connect("127.0.0.1", "70000"); },
            sckInvalidPropertyValue },
        { "sending while closed", [](SocketControl &s) { s.SendData("x"); }, sckBadState },
        { "accepting an unknown request", [](SocketControl &s) { s.Accept(42); }, sckInvalidArg },
    };
    for (const Case &c : cases) {
        // A fresh control for each case, so every call starts from the closed state.
        SocketControl socket;
        try {
            c.call(socket);
            ADD_FAILURE() << c.why << ": no error raised";
        } catch (const SocketError &error) {
            EXPECT_EQ(error.number(), c.number) << c.why;
        }
    }
}

TEST(SocketControl, ConnectOnAnOpenSocketIsAnInvalidOperation)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    SocketControl socket;
    socket.Connect(QStringLiteral("127.0.0.1"), QString::number(server.serverPort()));
    try {
        // Called right after the first Connect with no wait, so the socket is open but not
        // necessarily connected yet.
        socket.Connect(QStringLiteral("127.0.0.1"), QString::number(server.serverPort()));
        ADD_FAILURE() << "second Connect accepted";
    } catch (const SocketError &error) {
        EXPECT_EQ(error.number(), sckInvalidOp);
    }
}

TEST(SocketControl, ListenAcceptsARequestOnTheSameSocket)
{
    SocketControl listener;
    // Listen with no port given binds a free local port, which LocalPort reads back.
    listener.Listen();
    EXPECT_EQ(listener.State(), sckListening);
    ASSERT_NE(listener.LocalPort(), 0);

    QString requester;
    // Accept is called on the listener itself, which then becomes the connected socket.
    // RemoteHostIP already gives the requester's address inside this handler.
    QObject::connect(&listener, &SocketControl::ConnectionRequest, [&](int requestID) {
        requester = listener.RemoteHostIP();
        listener.Accept(requestID);
    });
    EventRecorder recorder(listener);

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener.LocalPort());
    ASSERT_TRUE(waitUntil([&] { return listener.State() == sckConnected; }));
    EXPECT_EQ(requester, QStringLiteral("127.0.0.1"));
    client.write("data over the accepted connection");
    client.disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return recorder.events.contains("Close"); }));
    EXPECT_EQ(recorder.data, QByteArray("data over the accepted connection"));
}

TEST(SocketControl, UnknownHostIsReportedAsHostNotFound)
{
    SocketControl socket;
    EventRecorder recorder(socket);
    socket.Connect(QStringLiteral("no-such-host.invalid"), QStringLiteral("80"));
    // Resolving a name in the reserved .invalid domain can be slow, so this wait allows 30000 ms.
    ASSERT_TRUE(waitUntil([&] { return recorder.errorNumber != 0; }, 30000));
    EXPECT_EQ(recorder.errorNumber, sckHostNotFound);
}

TEST(SocketControl, AHandlerMayCloseItsSocketAndWaitBeforeReturning)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    SocketControl socket;
    int arrivals = 0;
    bool waited = false;
    // The handler closes its own socket during DataArrival and then runs the event loop for 50
    // rounds, including deferred deletions. That must neither free what is still on the stack nor
    // deliver a second DataArrival.
    QObject::connect(&socket, &SocketControl::DataArrival, [&](qint64) {
        ++arrivals;
        socket.GetData();
        socket.Close();
        // A wait that dispatches events, as the FTP client's waits do, with the closed
        // socket's own signal still on the stack.
        for (int i = 0; i < 50; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        waited = true;
    });
    socket.Connect(QStringLiteral("127.0.0.1"), QString::number(server.serverPort()));
    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
    QTcpSocket *peer = server.nextPendingConnection();
    ASSERT_TRUE(waitUntil([&] { return socket.State() == sckConnected; }));
    peer->write("one piece");
    peer->flush();
    ASSERT_TRUE(waitUntil([&] { return waited; }));
    // Bytes written after the Close must not raise DataArrival again, so arrivals stays at 1.
    peer->write("more that nobody reads");
    peer->disconnectFromHost();
    QTest::qWait(100);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(socket.State(), sckClosed);
}

TEST(SocketControl, AHandlerThatThrowsStillLetsItsClosedSocketBeFreed)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    SocketControl socket;
    socket.Connect(QStringLiteral("127.0.0.1"), QString::number(server.serverPort()));
    ASSERT_TRUE(waitUntil([&] { return socket.State() == sckConnected; }));
    // The underlying QTcpSocket is a child of the control; the QPointer to it becomes null once
    // that socket is deleted.
    const QPointer<QTcpSocket> connection = socket.findChild<QTcpSocket *>();
    ASSERT_TRUE(connection);

    // Emitting the QTcpSocket's connected signal by hand drives the control's Connected event, and
    // this handler hooks it.
    QObject::connect(&socket, &SocketControl::Connected, [&] {
        socket.Close();
        throw SocketError(sckConnectAborted, QStringLiteral("the handler gives up"));
    });
    // The socket's own signal runs the handler; its exception leaves the dispatch as a
    // failure inside a handler leaves it for a wait further up that catches it.
    EXPECT_THROW(emit connection->connected(), SocketError);
    EXPECT_EQ(socket.State(), sckClosed);

    // Flushing deferred deletions shows whether the Close inside the throwing handler still
    // scheduled the QTcpSocket for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(connection) << "the socket closed inside the throwing handler was never freed";
}
