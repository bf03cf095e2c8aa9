#pragma once

#include "HttpTransfer.h"
#include "Transport.h"
#include "net/SocketControl.h"

class EventLog;
class SettingsStore;
struct DownloadSession;

// HTTP and HTTPS, directly, through the proxy or through its tunnel: the program's own
// socket, driven by its events on the thread that owns the transport.
class HttpTransport : public Transport {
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

    platform::net::SocketControl &socket() { return m_socket; }
    // The exchange of the connection, for whoever runs several of them for one file.
    HttpTransfer &exchange() { return m_http; }

private:
    void halt();

    const SettingsStore &m_settings;
    platform::net::SocketControl m_socket;
    HttpTransfer m_http;
};
