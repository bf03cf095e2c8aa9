#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>

// Serves a file without end, keeping little in its socket's write buffer,
// and counts the bytes its socket has passed to the network. It runs on a thread of its
// own, so the downloads' thread is never what holds it back.
class MeteredServer : public QObject {
public:
    static constexpr qint64 kQueued = 64 * 1024;

    MeteredServer()
    {
        moveToThread(&m_thread);
        m_server.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_server.listen(QHostAddress::LocalHost);
                m_port = m_server.serverPort();
                connect(&m_server, &QTcpServer::newConnection, this, [this] { onConnection(); });
            },
            Qt::BlockingQueuedConnection);
    }
    ~MeteredServer() override
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                qDeleteAll(findChildren<QTcpSocket *>());
                m_server.close();
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/big.bin").arg(m_port); }
    qint64 sent() const { return m_sent; }

private:
    void onConnection()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            // A small send buffer: the network takes only what the client reads, plus what
            // its receive buffer holds.
            socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 32 * 1024);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequest(socket); });
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket](qint64 written) {
                if (m_answered)
                    m_sent += written;
                feed(socket);
            });
        }
    }
    void onRequest(QTcpSocket *socket)
    {
        m_request += socket->readAll();
        if (m_answered || !m_request.contains("\r\n\r\n"))
            return;
        // No length: the body runs until the close, and no disk space is reserved for it.
        const QByteArray header = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n";
        m_sent -= header.size();
        socket->write(header);
        m_answered = true;
        feed(socket);
    }
    void feed(QTcpSocket *socket)
    {
        static const QByteArray block(16 * 1024, 'v');
        while (m_answered && socket->bytesToWrite() < kQueued)
            socket->write(block);
    }

    QThread m_thread;
    QTcpServer m_server;
    quint16 m_port = 0;
    QByteArray m_request;
    bool m_answered = false;
    std::atomic<qint64> m_sent { 0 };
};
