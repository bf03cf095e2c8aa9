/*
 * Accepts loopback connections and gathers each connection's bytes until the blank line that ends
 * the request headers. It then records the request with its arrival number and asks the handler
 * for a ScriptedResponse. play writes that response's pieces one by one, chained through
 * single-shot timers, and finally closes the connection, resets it or leaves it open as the
 * response says.
 */
#include "ScriptedHttpServer.h"

#include "SocketFaults.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

ScriptedResponse ScriptedResponse::inPieces(const QByteArray &whole, int chunkSize, int pauseMs)
{
    ScriptedResponse result;
    result.pauseMs = pauseMs;
    // For a 10-byte text and chunkSize 4, at takes 0, 4 and 8, giving pieces of 4, 4 and 2 bytes;
    // mid clamps the last piece to what is left.
    for (qsizetype at = 0; at < whole.size(); at += chunkSize)
        result.pieces << whole.mid(at, chunkSize);
    return result;
}

ScriptedResponse ScriptedResponse::stalledAfter(const QByteArray &sent)
{
    ScriptedResponse result { { sent } };
    result.closeAfter = false;
    return result;
}

ScriptedResponse ScriptedResponse::resetAfterSending(const QByteArray &sent)
{
    ScriptedResponse result { { sent } };
    result.resetAfter = true;
    return result;
}

QByteArray ScriptedResponse::response(
    const QByteArray &statusLine, const QList<QByteArray> &headers, const QByteArray &body)
{
    QByteArray text = statusLine + "\r\n";
    for (const QByteArray &header : headers)
        text += header + "\r\n";
    return text + "\r\n" + body;
}

ScriptedHttpServer::ScriptedHttpServer(Handler handler, QObject *parent)
    : ScriptedHttpServer(IndexedHandler([handler = std::move(handler)](
                                            const QByteArray &request, int) { return handler(request); }),
        parent)
{
}

ScriptedHttpServer::ScriptedHttpServer(IndexedHandler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    // Port 0 lets the system choose a free port, which port() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedHttpServer::onNewConnection);
}

QString ScriptedHttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void ScriptedHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        auto request = std::make_shared<QByteArray>();
        // The buffer is shared with this lambda for the connection's life; each readyRead appends
        // to it until the header terminator appears.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            if (request->endsWith("\r\n\r\n"))
                return; // already answered; anything further is ignored
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            // The index is the count before appending, so the first request gets 0, as
            // IndexedHandler expects.
            const int index = int(m_requests.size());
            m_requests << *request;
            play(socket, m_handler(*request, index), 0);
        });
    }
}

void ScriptedHttpServer::play(QTcpSocket *socket, ScriptedResponse response, int index)
{
    if (index < response.pieces.size()) {
        socket->write(response.pieces[index]);
        socket->flush();
        // The guard becomes null if the socket is destroyed before the timer fires, so the next
        // piece is never written to a freed socket.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(
            index + 1 < response.pieces.size() ? response.pauseMs : 0, this, [this, guard, response, index] {
                if (guard)
                    play(guard, response, index + 1);
            });
        return;
    }
    // resetAfter is tested first, so it wins over closeAfter; with neither set the socket stays
    // open.
    if (response.resetAfter)
        SocketFaults::resetWhenDelivered(socket, this);
    else if (response.closeAfter)
        socket->disconnectFromHost();
}
