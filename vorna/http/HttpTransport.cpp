/*
 * Ties the program's socket to an HttpTransfer. The constructor routes each socket event to the
 * matching transfer handler, and passes the transfer's end and file name out as this object's
 * signals. start first halts any earlier attempt. It then has the transfer begin before the socket
 * is set up and connected, so the transfer is ready for the socket's first event. halt, behind
 * both pause and stop, abandons the transfer before closing the socket, so what the socket reports
 * while closing is not read, written or reported.
 */
#include "HttpTransport.h"

#include "DownloadSession.h"
#include "HttpDigest.h"
#include "HttpProtocol.h"
#include "Settings.h"
#include "SettingsStore.h"

HttpTransport::HttpTransport(
    DownloadSession &session, EventLog &log, const SettingsStore &settings, QObject *parent)
    : PieceTransport(parent)
    , m_settings(settings)
    , m_http(session, m_socket, log, [this](const TransferEnd &end) { emit ended(end); })
{
    using platform::net::SocketControl;
    m_socket.setReadBufferSize(kReadBufferSize);
    m_http.setNameHandler([this](const QString &name) { emit serverNamedFile(name); });
    connect(&m_socket, &SocketControl::Connected, this, [this] { m_http.onConnected(); });
    connect(&m_socket, &SocketControl::DataArrival, this, [this] { m_http.onDataArrival(); });
    connect(&m_socket, &SocketControl::Closed, this, [this] { m_http.onClosed(); });
    connect(&m_socket, &SocketControl::Error, this,
        [this](int number, const QString &description) { m_http.onError(number, description); });
}

void HttpTransport::start(const DownloadRequest &request, platform::file::TargetFile &target)
{
    // One transport runs one exchange at a time: an earlier connection is closed before the new
    // one is set up.
    halt();
    const http::Endpoint endpoint = http::ConnectEndpoint(request);
    // The transfer begins before Connect, so its inactivity timeout also counts the time spent
    // connecting.
    m_http.begin(request, target, m_settings.timeoutSeconds(settings::kHttpTimeout));
    m_socket.setSecure(request.Secure);
    // The socket is reused across starts, so a plain request clears any CA file a secure one set
    // before.
    m_socket.setCaFile(request.Secure ? m_settings.caFile() : QString());
    // A tunnelled request gives the socket the tunnel's kind (SOCKS5 or HTTP CONNECT), host, port
    // and the proxy's login; otherwise any tunnel a previous start set is cleared.
    if (request.Tunnel)
        m_socket.setTunnelProxy({ request.TunnelSocks ? platform::net::TunnelKind::Socks5
                                                      : platform::net::TunnelKind::HttpConnect,
            request.TunnelHost, request.TunnelPort, http::kUserAgent, request.ProxyLogin.user,
            request.ProxyLogin.password });
    else
        m_socket.clearTunnelProxy();
    // A connect that throws at once is passed to the transfer as a socket error, so the attempt
    // still ends through the transfer's end handler instead of through an exception out of start.
    try {
        m_socket.Connect(endpoint.host, endpoint.port);
    } catch (const platform::net::SocketError &error) {
        m_http.onError(error.number(), error.description());
    }
}

void HttpTransport::halt()
{
    // Nothing more is read, written or reported for the attempt; closing is immediate here.
    m_http.abandon();
    if (m_socket.State() != platform::net::sckClosed) {
        m_socket.Close();
        m_socket.setLocalPort(0);
    }
}

void HttpTransport::setAcceptHandler(AcceptHandler onAccepted)
{
    m_http.setAcceptHandler(
        [onAccepted = std::move(onAccepted)](const http::AnswerVerdict &verdict, const QByteArray &header) {
            // The transfer's verdict and raw header become the transport's accept record: total
            // size, range support, the checksums the header names, and the header itself.
            onAccepted({ verdict.totalSize, verdict.acceptsRanges, http::ServerChecksums(header), header });
        });
}

std::unique_ptr<PieceTransport> HttpTransport::another(DownloadSession &session, EventLog &log) const
{
    // A fresh transport for another connection, with the same settings but its own socket and the
    // session it is given.
    return std::make_unique<HttpTransport>(session, log, m_settings);
}

bool HttpTransport::turnedAway(const TransferEnd &end) const
{
    // 429 and 503 are the two statuses passed here as meaning "come back later".
    return turnedAwayWith(end, { 429, 503 });
}
