#include "SocketControl.h"

#include "CertificateRefusal.h"
#include "SocketErrors.h"

#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <optional>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

SocketControl::SocketControl(QObject *parent)
    : QObject(parent)
{
}

SocketControl::~SocketControl()
{
    Close();
}

namespace {

quint16 portNumber(const QString &text)
{
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        throw SocketError(sckInvalidPropertyValue, SocketControl::tr("Invalid port number \"%1\"").arg(text));
    return quint16(port);
}

// Qt finds the system's authorities on demand only while none is added: with a CA file
// they are listed whole, and parsing them costs about a quarter of a second, so a run
// reads them once.
const QList<QSslCertificate> &systemAuthorities()
{
    static const QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    return authorities;
}

// The system's trust store, and the authorities of caFile beside it.
QSslConfiguration tlsConfiguration(const QString &caFile)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (caFile.isEmpty())
        return configuration;
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
    if (extra.isEmpty())
        throw SocketError(sckInvalidArg,
            SocketControl::tr("The CA file \"%1\" holds no certificate that can be read").arg(caFile));
    configuration.setCaCertificates(systemAuthorities() + extra);
    return configuration;
}

} // namespace

void SocketControl::setTunnelProxy(const TunnelProxy &proxy)
{
    m_tunnel = proxy;
    m_tunnel->host = proxy.host.trimmed();
}

void SocketControl::clearTunnelProxy()
{
    m_tunnel.reset();
}

void SocketControl::Connect(const QString &remoteHost, const QString &remotePort)
{
    if (State() != sckClosed)
        throw SocketError(sckInvalidOp, tr("Invalid operation at current state"));
    const quint16 port = portNumber(remotePort);
    if (remoteHost.trimmed().isEmpty())
        throw SocketError(sckInvalidArg, tr("No remote host given"));
    const QString host = remoteHost.trimmed();

    // Everything that can be refused is checked before a socket exists.
    const std::optional<QSslConfiguration> tls
        = m_secure ? std::optional(tlsConfiguration(m_caFile)) : std::nullopt;
    std::optional<QNetworkProxy> tunnel;
    if (m_tunnel) {
        if (m_tunnel->host.isEmpty())
            throw SocketError(sckInvalidArg, tr("No proxy host given"));
        const bool socks = m_tunnel->kind == TunnelKind::Socks5;
        tunnel.emplace(socks ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy, m_tunnel->host,
            portNumber(m_tunnel->port), m_tunnel->user, m_tunnel->password);
        if (socks)
            tunnel->setCapabilities(tunnel->capabilities() | QNetworkProxy::HostNameLookupCapability);
        else
            tunnel->setRawHeader("User-Agent", m_tunnel->userAgent);
    }

    QTcpSocket *socket = nullptr;
    if (tls) {
        auto *secure = new QSslSocket(this);
        secure->setSslConfiguration(*tls);
        socket = secure;
    } else {
        socket = new QTcpSocket(this);
    }
    socket->setProxy(tunnel.value_or(QNetworkProxy(QNetworkProxy::NoProxy)));
    adopt(socket);
    if (m_localPort != 0 && !socket->bind(QHostAddress::AnyIPv4, m_localPort)) {
        const int number = winsockErrorNumber(socket->error());
        const QString text = socket->errorString();
        releaseSocket();
        throw SocketError(number, text);
    }
    if (auto *secure = qobject_cast<QSslSocket *>(socket))
        secure->connectToHostEncrypted(host, port);
    else
        socket->connectToHost(host, port);
}

void SocketControl::adopt(QTcpSocket *socket)
{
    m_forcedState = -1;
    m_socket = socket;
    socket->setParent(this);
    socket->setReadBufferSize(m_readBufferSize);
    m_sslErrors.clear();
    m_wasEncrypted = false;
    if (socket->state() == QAbstractSocket::ConnectedState)
        watchConnection();
    const auto announce = [this] {
        dispatch([this] {
            watchConnection();
            emit Connected();
        });
    };
    if (auto *secure = qobject_cast<QSslSocket *>(socket)) {
        // The connection stands for its user once the server has proved who it is.
        connect(secure, &QSslSocket::encrypted, this, [this, secure, announce] {
            if (secure == m_socket)
                m_wasEncrypted = true;
            announce();
        });
        connect(secure, &QSslSocket::sslErrors, this, [this, socket](const QList<QSslError> &errors) {
            if (socket == m_socket)
                m_sslErrors = errors;
        });
    } else {
        connect(socket, &QTcpSocket::connected, this, announce);
    }
    connect(socket, &QTcpSocket::readyRead, this, [this] { dispatch([this] { onReadyRead(); }); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        dispatch([this, socket] {
            if (socket == m_socket)
                onDisconnected();
        });
    });
    connect(socket, &QTcpSocket::bytesWritten, this,
        [this](qint64 bytes) { dispatch([this, bytes] { onBytesWritten(bytes); }); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        dispatch([this, socket] {
            if (socket == m_socket)
                onErrorOccurred();
        });
    });
}

// Counts one handler for its whole run, however it ends: a handler that throws still
// leaves the depth as it found it, so the sockets retired under it are freed.
class SocketControl::DispatchScope {
public:
    explicit DispatchScope(SocketControl &control)
        : m_control(control)
    {
        ++m_control.m_dispatchDepth;
    }
    ~DispatchScope()
    {
        if (--m_control.m_dispatchDepth == 0) {
            for (const QPointer<QTcpSocket> &socket : std::exchange(m_control.m_retired, {})) {
                if (socket)
                    socket->deleteLater();
            }
        }
    }
    DispatchScope(const DispatchScope &) = delete;
    DispatchScope &operator=(const DispatchScope &) = delete;

private:
    SocketControl &m_control;
};

template <typename Handler> void SocketControl::dispatch(Handler handler)
{
    const DispatchScope scope(*this);
    handler();
}

void SocketControl::watchConnection()
{
    unwatchConnection();
    if (m_socket && m_socket->socketDescriptor() >= 0)
        m_watchFd = ::dup(int(m_socket->socketDescriptor()));
}

void SocketControl::unwatchConnection()
{
    if (m_watchFd >= 0)
        ::close(std::exchange(m_watchFd, -1));
}

bool SocketControl::connectionWasReset() const
{
    // After a clean close by the peer the connection waits for ours (CLOSE_WAIT); a reset
    // has closed it outright. Qt reports both alike and has closed its own descriptor by
    // now, so the state is read through the duplicate kept for this.
    tcp_info info {};
    socklen_t length = sizeof info;
    return m_watchFd >= 0 && ::getsockopt(m_watchFd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0
        && info.tcpi_state == TCP_CLOSE;
}

void SocketControl::releaseSocket()
{
    unwatchConnection();
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    if (m_dispatchDepth > 0)
        m_retired << socket;
    else
        socket->deleteLater();
}

void SocketControl::Close()
{
    releaseSocket();
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    for (const auto &pending : std::as_const(m_pending)) {
        if (pending) {
            pending->abort();
            pending->deleteLater();
        }
    }
    m_pending.clear();
    m_forcedState = -1;
}

void SocketControl::SendData(const QByteArray &data)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        throw SocketError(
            sckBadState, tr("Wrong protocol or connection state for the requested transaction or request"));
    m_socket->write(data);
}

QByteArray SocketControl::GetData()
{
    return m_socket ? m_socket->readAll() : QByteArray();
}

void SocketControl::GetData(QByteArray &data, qint64 maxBytes)
{
    qint64 available = m_socket ? m_socket->bytesAvailable() : 0;
    if (maxBytes >= 0)
        available = std::min(available, maxBytes);
    data.resize(available); // keeps the capacity a larger read left
    if (available > 0)
        data.resize(std::max<qint64>(m_socket->read(data.data(), available), 0));
}

qint64 SocketControl::BytesReceived() const
{
    return m_socket ? m_socket->bytesAvailable() : 0;
}

short SocketControl::State() const
{
    if (m_forcedState >= 0)
        return m_forcedState;
    if (m_server)
        return sckListening;
    if (!m_socket)
        return sckClosed;
    switch (m_socket->state()) {
    case QAbstractSocket::UnconnectedState:
        return sckClosed;
    case QAbstractSocket::HostLookupState:
        return sckResolvingHost;
    case QAbstractSocket::ConnectingState:
        return sckConnecting;
    case QAbstractSocket::ConnectedState:
        return sckConnected;
    case QAbstractSocket::BoundState:
        return sckOpen;
    case QAbstractSocket::ListeningState:
        return sckListening;
    case QAbstractSocket::ClosingState:
        return sckClosing;
    }
    return sckClosed;
}

quint16 SocketControl::LocalPort() const
{
    if (m_socket && m_socket->localPort() != 0)
        return m_socket->localPort();
    if (m_server)
        return m_server->serverPort();
    return m_localPort;
}

void SocketControl::setReadBufferSize(qint64 bytes)
{
    m_readBufferSize = bytes;
    if (m_socket)
        m_socket->setReadBufferSize(bytes);
}

void SocketControl::setLocalPort(quint16 port)
{
    m_localPort = port;
}

QString SocketControl::LocalIP() const
{
    if (m_socket && !m_socket->localAddress().isNull())
        return m_socket->localAddress().toString();
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return QHostAddress(QHostAddress::LocalHost).toString();
}

QString SocketControl::RemoteHostIP() const
{
    if (!m_requestPeer.isNull())
        return m_requestPeer.toString();
    if (!m_socket)
        return {};
    QHostAddress peer = m_socket->peerAddress();
    // An IPv4 peer reached over a dual-stack socket reads as ::ffff:a.b.c.d.
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : peer.toString();
}

quint16 SocketControl::RemotePort() const
{
    return m_socket ? m_socket->peerPort() : 0;
}

void SocketControl::Listen()
{
    if (State() != sckClosed)
        throw SocketError(sckInvalidOp, tr("Invalid operation at current state"));
    auto *server = new QTcpServer(this);
    if (!server->listen(QHostAddress::Any, m_localPort)) {
        const int number = winsockErrorNumber(server->serverError());
        const QString text = server->errorString();
        server->deleteLater();
        throw SocketError(number, text);
    }
    m_server = server;
    connect(server, &QTcpServer::newConnection, this, &SocketControl::onNewConnection);
}

void SocketControl::onNewConnection()
{
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        const int requestID = m_nextRequestID++;
        socket->setParent(this);
        m_pending.insert(requestID, socket);
        bool isV4 = false;
        const quint32 v4 = socket->peerAddress().toIPv4Address(&isV4);
        m_requestPeer = isV4 ? QHostAddress(v4) : socket->peerAddress();
        emit ConnectionRequest(requestID);
        m_requestPeer = QHostAddress();
        // A request the handler did not accept is refused.
        if (QPointer<QTcpSocket> left = m_pending.take(requestID)) {
            left->abort();
            left->deleteLater();
        }
    }
}

void SocketControl::Accept(int requestID)
{
    QPointer<QTcpSocket> socket = m_pending.take(requestID);
    if (!socket)
        throw SocketError(sckInvalidArg, tr("No such connection request"));
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    releaseSocket();
    adopt(socket);
    // Data may have come in before the request was accepted.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &SocketControl::onReadyRead, Qt::QueuedConnection);
}

void SocketControl::onReadyRead()
{
    if (m_socket && m_socket->bytesAvailable() > 0)
        emit DataArrival(m_socket->bytesAvailable());
}

void SocketControl::onDisconnected()
{
    // The peer's close_notify has already been announced as its close.
    if (!m_socket || m_forcedState == sckClosing)
        return;
    // Announce what is still unread before the close, so no piece is lost after Close.
    if (m_socket->bytesAvailable() > 0)
        emit DataArrival(m_socket->bytesAvailable());
    if (!m_socket)
        return;
    const bool reset = connectionWasReset();
    unwatchConnection();
    if (reset) {
        // A reset is never the end of what the peer meant to send.
        m_forcedState = sckError;
        emit Error(sckConnectionReset, tr("The connection was reset by the remote side"));
        return;
    }
    if (m_wasEncrypted) {
        // Anyone on the way can end TCP; only the server's close_notify ends what it sent.
        m_forcedState = sckError;
        emit Error(sckConnectAborted, tr("The server closed the connection without ending its TLS session"));
        return;
    }
    announceClose();
}

void SocketControl::announceClose()
{
    m_forcedState = sckClosing;
    emit Closed();
}

bool SocketControl::peerEndedTls() const
{
    // Qt reports the close_notify with the same error as the TCP close that may follow it,
    // told apart only by its text.
    return qobject_cast<QSslSocket *>(m_socket) != nullptr
        && m_socket->errorString() == QSslSocket::tr("The TLS/SSL connection has been closed");
}

void SocketControl::onBytesWritten(qint64 bytes)
{
    if (!m_socket)
        return;
    const qint64 remaining = m_socket->bytesToWrite();
    emit SendProgress(bytes, remaining);
    if (remaining == 0 && m_socket)
        emit SendComplete();
}

void SocketControl::onErrorOccurred()
{
    if (!m_socket)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    // The peer's close is announced by the Close event, not as an error. A TLS peer may
    // keep TCP open after its close_notify, waiting for ours: the close is announced now.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        if (peerEndedTls() && m_forcedState != sckClosing) {
            if (m_socket->bytesAvailable() > 0)
                emit DataArrival(m_socket->bytesAvailable());
            if (m_socket && m_forcedState < 0) {
                unwatchConnection();
                announceClose();
            }
        }
        return;
    }
    unwatchConnection();
    m_forcedState = sckError;
    if (error == QAbstractSocket::SslHandshakeFailedError && !m_sslErrors.isEmpty()) {
        const CertificateRefusal refusal = describeCertificateErrors(m_sslErrors, m_socket->peerName());
        emit Error(refusal.number, refusal.description);
        return;
    }
    emit Error(winsockErrorNumber(error), m_socket->errorString());
}

} // namespace platform::net
