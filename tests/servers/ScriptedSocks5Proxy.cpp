/*
 * Runs the server side of SOCKS5 for each accepted connection as a small state machine held in a
 * shared Client. The steps are the greeting with its method choice, an optional user and password
 * exchange, then the CONNECT request, after which openTunnel dials the target and relays bytes
 * both ways. advance consumes whole messages from the pending buffer and returns to wait whenever
 * one is incomplete, so a message split across reads still works. Logins and requests are recorded
 * before they are acted on.
 */
#include "ScriptedSocks5Proxy.h"

#include <QTcpSocket>

#include <memory>

struct ScriptedSocks5Proxy::Client {
    enum class Step { Greeting, Login, Request, Tunnel };
    Step step = Step::Greeting;
    // Bytes received but not yet consumed by the current step.
    QByteArray pending;
};

ScriptedSocks5Proxy::ScriptedSocks5Proxy(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedSocks5Proxy::onNewConnection);
    // Without a port argument the system picks a free one.
    m_server.listen(QHostAddress::LocalHost);
}

void ScriptedSocks5Proxy::requireLogin(const QByteArray &user, const QByteArray &password)
{
    m_user = user;
    m_password = password;
}

void ScriptedSocks5Proxy::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto client = std::make_shared<Client>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, client] {
            // Once tunnelling, the tunnel's own readyRead handler reads this socket, so this one
            // must leave the bytes alone.
            if (client->step == Client::Step::Tunnel)
                return;
            client->pending += socket->readAll();
            advance(socket, *client);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void ScriptedSocks5Proxy::advance(QTcpSocket *socket, Client &client)
{
    QByteArray &in = client.pending;
    const auto byte = [&in](qsizetype at) { return quint8(in.at(at)); };
    if (client.step == Client::Step::Greeting) {
        // The greeting is VER, NMETHODS, then that many method bytes; for 05 02 00 02, byte(1) is
        // 2 and 4 bytes are needed.
        if (in.size() < 2 || in.size() < 2 + byte(1))
            return;
        const QByteArray methods = in.mid(2, byte(1));
        in.remove(0, 2 + byte(1));
        // Method 0 (no authentication) is chosen when no login is set and 2 (user and password)
        // otherwise. The reply 05 FF refuses a client that did not offer it.
        const char wanted = m_user.isEmpty() ? '\x00' : '\x02';
        if (!methods.contains(wanted)) {
            socket->write(QByteArray("\x05\xff", 2));
            socket->disconnectFromHost();
            return;
        }
        socket->write(QByteArray("\x05", 1) + wanted);
        // Control falls through to the next block in the same call, so bytes already buffered for
        // that step are handled at once.
        client.step = m_user.isEmpty() ? Client::Step::Request : Client::Step::Login;
    }
    if (client.step == Client::Step::Login) {
        // The login is VER, ULEN, user, PLEN, password. For user "ab" and password "xyz", byte(1)
        // is 2 and PLEN sits at index 4 with value 3, so 3 + 2 + 3 = 8 bytes are needed.
        if (in.size() < 2 || in.size() < 3 + byte(1) || in.size() < 3 + byte(1) + byte(2 + byte(1)))
            return;
        const QByteArray user = in.mid(2, byte(1));
        const QByteArray password = in.mid(3 + byte(1), byte(2 + byte(1)));
        in.remove(0, 3 + user.size() + password.size());
        // The login is recorded even when it is wrong.
        m_logins << user + ':' + password;
        const bool right = user == m_user && password == m_password;
        socket->write(QByteArray("\x01", 1) + (right ? '\x00' : '\x01'));
        if (!right) {
            socket->disconnectFromHost();
            return;
        }
        client.step = Client::Step::Request;
    }
    if (client.step == Client::Step::Request) {
        // Five bytes reach both the address type at index 3 and a domain length at index 4.
        if (in.size() < 5)
            return;
        QByteArray host;
        qsizetype portAt = 0;
        switch (byte(3)) {
        case 1:
            // IPv4: the four address bytes are at 4 to 7 and the port is at 8 and 9.
            portAt = 8;
            if (in.size() >= portAt + 2)
                host = QHostAddress(quint32(byte(4) << 24 | byte(5) << 16 | byte(6) << 8 | byte(7)))
                           .toString()
                           .toLatin1();
            break;
        case 3:
            // Domain: the length byte is at 4, then the name, then the port; for "a.b" portAt is
            // 8.
            portAt = 5 + byte(4);
            host = in.mid(5, byte(4));
            break;
        default:
            // Any other address type, IPv6 included, gets reply code 8 and the connection is
            // closed.
            socket->write(QByteArray("\x05\x08\x00\x01\x00\x00\x00\x00\x00\x00", 10));
            socket->disconnectFromHost();
            return;
        }
        if (in.size() < portAt + 2)
            return;
        // The port is big-endian: bytes 1F 90 give 8080.
        const quint16 port = quint16(byte(portAt) << 8 | byte(portAt + 1));
        in.remove(0, portAt + 2);
        m_connects << host + ':' + QByteArray::number(port);
        // The step is set before openTunnel, so later reads bypass advance.
        client.step = Client::Step::Tunnel;
        openTunnel(socket, host, port);
    }
}

void ScriptedSocks5Proxy::openTunnel(QTcpSocket *client, const QByteArray &host, quint16 port)
{
    // The target socket is a child of the client socket, so deleting the client after its
    // disconnect also deletes it.
    auto *server = new QTcpSocket(client);
    connect(server, &QTcpSocket::connected, client,
        [client] { client->write(QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10)); });
    connect(server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
    connect(client, &QTcpSocket::readyRead, server, [client, server] { server->write(client->readAll()); });
    // Bytes from the target that are still unread are forwarded before the client is closed.
    connect(server, &QTcpSocket::disconnected, client, [client, server] {
        client->write(server->readAll());
        client->disconnectFromHost();
    });
    connect(client, &QTcpSocket::disconnected, server, [server] { server->disconnectFromHost(); });
    connect(server, &QTcpSocket::errorOccurred, client, [client, server](QAbstractSocket::SocketError error) {
        // A close by the target is handled by the disconnected connection above.
        if (error == QAbstractSocket::RemoteHostClosedError)
            return;
        // "Host unreachable" for a name it cannot resolve, "connection refused" otherwise.
        if (server->state() != QAbstractSocket::ConnectedState)
            client->write(QByteArray("\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00", 10));
        client->disconnectFromHost();
    });
    // A name added with addHost is replaced by its address; anything else is passed on as given.
    server->connectToHost(m_hosts.value(host, QString::fromLatin1(host)), port);
}
