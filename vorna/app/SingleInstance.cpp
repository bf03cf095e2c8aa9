#include "SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QTimer>

#include <memory>

#include <unistd.h>

namespace {

constexpr int kConnectMs = 1000;
constexpr int kReadMs = 5000;

} // namespace

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

QString SingleInstance::socketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QDir(runtime).exists())
        return runtime + QStringLiteral("/vornafetch.socket");
    return QDir::tempPath() + QStringLiteral("/vornafetch-%1.socket").arg(getuid());
}

bool SingleInstance::handOffOrListen(const QStringList &urls)
{
    if (handOff(urls))
        return true;
    // Nobody answered: what lies there is left from a program that did not end cleanly.
    QLocalServer::removeServer(socketPath());
    if (m_server.listen(socketPath()))
        return false;
    // Another start won the race to listen: it takes the addresses.
    return handOff(urls);
}

bool SingleInstance::handOff(const QStringList &urls)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kConnectMs))
        return false;
    for (const QString &url : urls)
        socket.write(url.toUtf8() + '\n');
    socket.disconnectFromServer();
    return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(kReadMs);
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // The sender says all and disconnects; what it sent is read then, up to the limit,
        // and a sender that never ends is cut off.
        auto received = std::make_shared<QByteArray>();
        const auto take = [socket, received] {
            received->append(socket->read(kMostBytes - received->size()));
            if (received->size() >= kMostBytes)
                socket->abort();
        };
        connect(socket, &QLocalSocket::readyRead, socket, take);
        QTimer::singleShot(kReadMs, socket, &QLocalSocket::abort);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, received, take] {
            take();
            socket->deleteLater();
            QStringList urls;
            for (const QByteArray &line : received->split('\n')) {
                const QString url = QString::fromUtf8(line).trimmed();
                if (!url.isEmpty())
                    urls.append(url);
            }
            emit this->received(urls);
        });
    }
}
