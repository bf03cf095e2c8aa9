#pragma once

#include "HttpTransfer.h"
#include "PieceTransport.h"
#include "net/SocketControl.h"

class EventLog;
class SettingsStore;
struct DownloadSession;

// HTTP and HTTPS, directly, through the proxy or through its tunnel: the program's own
// socket, driven by its events on the thread that owns the transport.
class HttpTransport : public PieceTransport {
    Q_OBJECT

public:
    // Bytes the disk has not taken yet stay bounded: past this the socket stops reading
    // and TCP holds the server back, however far the disk lags. It also sizes each read
    // (and the TLS layer's copy of it): below the allocator's 128 KiB mapping threshold,
    // the buffers of one read are reused by the next instead of being mapped, faulted in
    // page by page and handed back every time, which cost HTTPS four times curl's CPU.
    static constexpr qint64 kReadBufferSize = 64 * 1024;

    HttpTransport(
        DownloadSession &session, EventLog &log, const SettingsStore &settings, QObject *parent = nullptr);

    void start(const DownloadRequest &request, platform::file::TargetFile &target) override;
    void pause() override { halt(); }
    void stop() override { halt(); }

    void setAcceptHandler(AcceptHandler onAccepted) override;
    void setProgressHandler(ProgressHandler onProgress) override
    {
        m_http.setProgressHandler(std::move(onProgress));
    }
    void stopAt(qint64 end) override { m_http.stopAt(end); }
    void observeWrites(WrittenObserver observer) override { m_http.observeWrites(std::move(observer)); }
    std::unique_ptr<PieceTransport> another(DownloadSession &session, EventLog &log) const override;
    // Refused or reset, or told to come back later (429, 503).
    bool turnedAway(const TransferEnd &end) const override;

    platform::net::SocketControl &socket() { return m_socket; }
    HttpTransfer &exchange() { return m_http; }

private:
    void halt();

    const SettingsStore &m_settings;
    platform::net::SocketControl m_socket;
    HttpTransfer m_http;
};
