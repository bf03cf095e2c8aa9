#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A SOCKS5 proxy on loopback (RFC 1928, CONNECT only), on the test's own thread, with or
// without a user and password (RFC 1929). It resolves the names it is asked for from its
// own table first, so a host only it knows can be reached through it, and records what
// each client asked for.
class ScriptedSocks5Proxy : public QObject {
    Q_OBJECT

public:
    explicit ScriptedSocks5Proxy(QObject *parent = nullptr);
    quint16 port() const { return m_server.serverPort(); }
    // Asks every client for this login; a client that offers none, or another, is refused.
    void requireLogin(const QByteArray &user, const QByteArray &password);
    // A name only this proxy resolves.
    void addHost(const QByteArray &name, const QString &address) { m_hosts.insert(name, address); }
    // "name:port" or "address:port" of each CONNECT, as the client sent it.
    const QList<QByteArray> &connects() const { return m_connects; }
    // The logins clients offered, as "user:password".
    const QList<QByteArray> &logins() const { return m_logins; }

private:
    struct Client;
    void onNewConnection();
    void advance(QTcpSocket *socket, Client &client);
    void openTunnel(QTcpSocket *socket, const QByteArray &host, quint16 port);

    QTcpServer m_server;
    QByteArray m_user;
    QByteArray m_password;
    QHash<QByteArray, QString> m_hosts;
    QList<QByteArray> m_connects;
    QList<QByteArray> m_logins;
};
