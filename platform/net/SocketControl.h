#pragma once

#include "SocketErrors.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>

#include <optional>

class QTcpServer;
class QTcpSocket;

namespace platform::net {

// Connection states as the socket control reports them in State().
// A proxy that the connection passes through to its far end: an HTTP proxy with CONNECT,
// or a SOCKS5 proxy, which resolves the far end's name itself. The login, when given,
// answers the proxy's question for one (Basic or Digest for CONNECT, user and password for
// SOCKS5).
enum class TunnelKind { HttpConnect, Socks5 };
struct TunnelProxy {
    TunnelKind kind = TunnelKind::HttpConnect;
    QString host;
    QString port;
    QByteArray userAgent; // what the CONNECT request names as its client
    QString user;
    QString password;
};

enum SocketState : short {
    sckClosed = 0,
    sckOpen = 1,
    sckListening = 2,
    sckConnectionPending = 3,
    sckResolvingHost = 4,
    sckHostResolved = 5,
    sckConnecting = 6,
    sckConnected = 7,
    sckClosing = 8,
    sckError = 9,
};

// Error numbers of the socket control. The FTP client maps exactly these numbers to its
// own error codes, so every failure this layer reports carries one of them.
enum SocketErrorNumber : int {
    sckOutOfMemory = 7,
    sckInvalidPropertyValue = 380,
    sckSetNotSupported = 383,
    sckGetNotSupported = 394,
    sckOpCanceled = 10004,
    sckAccessDenied = 10013,
    sckInvalidArgument = 10014,
    sckWouldBlock = 10035,
    sckInProgress = 10036,
    sckAlreadyComplete = 10037,
    sckNotSocket = 10038,
    sckMsgTooBig = 10040,
    sckPortNotSupported = 10043,
    sckAddressInUse = 10048,
    sckAddressNotAvailable = 10049,
    sckNetworkSubsystemFailed = 10050,
    sckNetworkUnreachable = 10051,
    sckNetReset = 10052,
    sckConnectAborted = 10053,
    sckConnectionReset = 10054,
    sckNoBufferSpace = 10055,
    sckAlreadyConnected = 10056,
    sckNotConnected = 10057,
    sckSocketShutdown = 10058,
    sckTimedout = 10060,
    sckConnectionRefused = 10061,
    sckNotInitialized = 10093,
    sckHostNotFound = 11001,
    sckHostNotFoundTryAgain = 11002,
    sckNonRecoverableError = 11003,
    sckNoData = 11004,
    sckBadState = 40006,
    sckInvalidArg = 40014,
    sckSuccess = 40017,
    sckUnsupported = 40018,
    sckInvalidOp = 40020,
    sckOutOfRange = 40021,
    sckWrongProtocol = 40026,
    // A secure connection that could not be made, by the numbers the Windows internet
    // client gives the same failures.
    sckCertificateDateInvalid = 12037,
    sckCertificateNameInvalid = 12038,
    sckCertificateAuthorityInvalid = 12045,
    sckCertificateErrors = 12055,
    sckSecureChannelError = 12157,
    sckCertificateRevoked = 12170,
};

// A TCP socket with the members, states and events of the socket control that the
// download window and the FTP client were written against. Events arrive on the thread
// that owns the object (the GUI thread), through the event loop, in this order: Connect,
// then DataArrival for each piece, then Close once the peer has closed and all data has
// been announced. A wait that dispatches events receives them. A connection the peer
// resets instead of closing ends with Error (sckConnectionReset), not Close.
//
// A secure connection (setSecure) speaks TLS to the host given to Connect: the Connect
// event comes once the server's certificate has been verified against the system's trust
// store (and the extra anchors of setCaFile) and the host name; a certificate refused for
// any reason ends the connection with Error, naming the reason, before a byte is sent.
// The server's close_notify is its Close, even while TCP stays open. A TCP close without it
// ends a secure connection with Error (sckConnectAborted), as the data may be cut off.
class SocketControl : public QObject {
    Q_OBJECT

public:
    explicit SocketControl(QObject *parent = nullptr);
    ~SocketControl() override;

    // How the next Connect goes. TLS on or off.
    void setSecure(bool secure) { m_secure = secure; }
    bool isSecure() const { return m_secure; }
    // A PEM file of certificate authorities trusted beside the system's (empty: none).
    void setCaFile(const QString &path) { m_caFile = path; }
    // A proxy through which the connection is tunnelled; the host given to Connect is then
    // the far end of the tunnel. Connect refuses an empty proxy host.
    void setTunnelProxy(const TunnelProxy &proxy);
    void clearTunnelProxy();

    // Starts connecting and returns at once. Throws SocketError when the socket is not
    // closed, the port (or the tunnel's) is not a number from 1 to 65535, or the CA file
    // holds no certificate.
    void Connect(const QString &remoteHost, const QString &remotePort);
    void Close();
    // Queues the bytes for sending and returns at once; SendProgress and SendComplete follow.
    void SendData(const QByteArray &data);
    // Everything that has arrived, removed from the socket.
    QByteArray GetData();
    // The same into data, whose storage is kept from one call to the next: a transfer that
    // reads all the time allocates nothing per read. At most maxBytes when it is not
    // negative; the rest stays in the socket, and no new DataArrival announces it.
    void GetData(QByteArray &data, qint64 maxBytes = -1);
    qint64 BytesReceived() const;

    short State() const;
    quint16 LocalPort() const;
    void setLocalPort(quint16 port);
    // The local address of the connection; before a connection stands, the machine's
    // first non-loopback IPv4 address (loopback when it has none).
    QString LocalIP() const;
    // The peer of the connection, or of the pending request inside ConnectionRequest.
    QString RemoteHostIP() const;
    quint16 RemotePort() const;

    // Bounds what the socket holds received but not yet taken (0: no bound). Past it the
    // socket stops reading, so TCP holds the peer back until GetData takes some.
    void setReadBufferSize(qint64 bytes);
    qint64 readBufferSize() const { return m_readBufferSize; }

    // Listens on LocalPort on every interface.
    void Listen();
    // Takes the pending request as this socket's connection and stops listening.
    void Accept(int requestID);

signals:
    void Connected();
    void DataArrival(qint64 bytesTotal);
    void ConnectionRequest(int requestID);
    void SendProgress(qint64 bytesSent, qint64 bytesRemaining);
    void SendComplete();
    void Closed();
    void Error(int number, const QString &description);

private:
    void adopt(QTcpSocket *socket);
    void releaseSocket();
    // A duplicate of the connection's descriptor keeps its TCP state readable after Qt
    // has closed its own, so a reset can be told from a close.
    void watchConnection();
    void unwatchConnection();
    bool connectionWasReset() const;
    // Runs one of the socket's event handlers. A handler may close this control and
    // wait, dispatching events, before it returns: the socket whose signal is still on
    // the stack is then deleted only after the outermost handler has returned.
    template <typename Handler> void dispatch(Handler handler);
    class DispatchScope;
    void onReadyRead();
    void onDisconnected();
    void announceClose();
    bool peerEndedTls() const;
    void onBytesWritten(qint64 bytes);
    void onErrorOccurred();
    void onNewConnection();
    QTcpSocket *newConnectingSocket();

    QPointer<QTcpSocket> m_socket;
    QList<QPointer<QTcpSocket>> m_retired; // released while a handler ran
    int m_dispatchDepth = 0;
    QPointer<QTcpServer> m_server;
    QMap<int, QPointer<QTcpSocket>> m_pending;
    int m_nextRequestID = 1;
    QHostAddress m_requestPeer;
    quint16 m_localPort = 0;
    qint64 m_readBufferSize = 0;
    short m_forcedState = -1; // closing after the peer's close, or the error state
    int m_watchFd = -1;
    bool m_secure = false;
    QString m_caFile;
    std::optional<TunnelProxy> m_tunnel;
    QList<QSslError> m_sslErrors; // the certificate's faults found in this handshake
    // TLS stood on this connection. Qt forgets it before it announces the TCP close.
    bool m_wasEncrypted = false;
};

} // namespace platform::net
