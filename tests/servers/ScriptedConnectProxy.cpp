/*
 * Runs a minimal CONNECT proxy on loopback for tests. Each accepted client is read into its own
 * buffer until the header's blank line, and the request is recorded. The client is then either
 * answered with a refusal and closed, or tunnelled to the host it named. Tunnel sockets and their
 * connections use the client socket as parent or context, so they end when the client is deleted
 * after it disconnects.
 */
#include "ScriptedConnectProxy.h"

#include <QTcpSocket>

#include <memory>

ScriptedConnectProxy::ScriptedConnectProxy(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedConnectProxy::onNewConnection);
    // Listens on a free loopback port; port() reports it, or 0 if listening failed.
    m_server.listen(QHostAddress::LocalHost);
}

void ScriptedConnectProxy::onNewConnection()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        // The buffer is shared so that the lambda's copy owns it for as long as the connection
        // lasts.
        auto pending = std::make_shared<QByteArray>();
        connect(client, &QTcpSocket::readyRead, this, [this, client, pending] {
            *pending += client->readAll();
            const qsizetype end = pending->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // The recorded request keeps its terminating "\r\n\r\n".
            const QByteArray request = pending->left(end + 4);
            // Stops header parsing for this client before the tunnel attaches its own readyRead
            // handler.
            disconnect(client, &QTcpSocket::readyRead, this, nullptr);
            m_requests << request;
            // A configured refusal applies even to CONNECT; any other method gets 405.
            if (!m_refusal.isEmpty() || !request.startsWith("CONNECT ")) {
                client->write(
                    (m_refusal.isEmpty() ? QByteArray("HTTP/1.1 405 Method Not Allowed") : m_refusal)
                    + "\r\nContent-Length: 0\r\n\r\n");
                client->disconnectFromHost();
                return;
            }
            openTunnel(client, request);
        });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

void ScriptedConnectProxy::openTunnel(QTcpSocket *client, const QByteArray &request)
{
    // "CONNECT host:port HTTP/1.x"
    const QByteArray authority = request.split(' ').value(1);
    const qsizetype colon = authority.lastIndexOf(':');
    // A child of the client, so it is deleted together with it.
    auto *server = new QTcpSocket(client);
    // The 200 line is sent only once the upstream connection exists, so an unreachable host never
    // gets a success reply.
    connect(server, &QTcpSocket::connected, client,
        [client] { client->write("HTTP/1.1 200 Connection established\r\n\r\n"); });
    connect(server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
    connect(client, &QTcpSocket::readyRead, server, [this, client, server] {
        const QByteArray bytes = client->readAll();
        m_fromClient += bytes;
        server->write(bytes);
    });
    // Forwards what the server sent last before closing the client, so trailing bytes are not
    // lost.
    connect(server, &QTcpSocket::disconnected, client, [client, server] {
        client->write(server->readAll());
        client->disconnectFromHost();
    });
    connect(client, &QTcpSocket::disconnected, server, [server] { server->disconnectFromHost(); });
    // A remote close is left to the disconnected handler above; any other error, such as a refused
    // upstream connection, closes the client.
    connect(server, &QTcpSocket::errorOccurred, client, [client](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError)
            client->disconnectFromHost();
    });
    server->connectToHost(
        QString::fromLatin1(authority.left(colon)), quint16(authority.mid(colon + 1).toUInt()));
}
