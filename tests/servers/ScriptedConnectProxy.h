#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// An HTTP proxy on loopback that knows only CONNECT, on the test's own thread: it reads
// the request up to its empty line, records it, and either opens the tunnel to the host
// and port it names (answering 200 and then passing bytes both ways untouched) or, when
// told to refuse, answers refusal and closes.
class ScriptedConnectProxy : public QObject {
    Q_OBJECT

public:
    explicit ScriptedConnectProxy(QObject *parent = nullptr);
    quint16 port() const { return m_server.serverPort(); }
    // The status line answered instead of opening a tunnel (empty: tunnels are opened).
    void refuseWith(const QByteArray &statusLine) { m_refusal = statusLine; }
    // Every request received, exactly as its bytes came in.
    const QList<QByteArray> &requests() const { return m_requests; }
    // Bytes that went from the client through a tunnel (to check they were not plain HTTP).
    const QByteArray &tunnelledFromClient() const { return m_fromClient; }

private:
    void onNewConnection();
    void openTunnel(QTcpSocket *client, const QByteArray &request);

    QTcpServer m_server;
    QByteArray m_refusal;
    QList<QByteArray> m_requests;
    QByteArray m_fromClient;
};
