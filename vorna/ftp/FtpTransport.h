#pragma once

#include "DownloadSession.h"
#include "FrontEndRelay.h"
#include "SettingsStore.h"
#include "Transport.h"

#include <QThread>

class Download;
class FtpWorker;

// FTP through the program's own client, which blocks its thread for each command and
// waits with its own event loops: each attempt runs on this transport's thread, so the
// window and other downloads go on meanwhile. The run works on a copy of the session; its
// figures come back to the session here, on the thread that owns the transport.
class FtpTransport : public Transport {
    Q_OBJECT

public:
    FtpTransport(DownloadSession &session, DownloadPrompts &prompts, EventLog &log,
        const SettingsStore &settings, QObject *parent = nullptr);
    ~FtpTransport() override;

    // Gives download a transport on its own session. prompts, log and settings must
    // outlive the download.
    static FtpTransport &attachTo(
        Download &download, DownloadPrompts &prompts, EventLog &log, const SettingsStore &settings);

    void start(const DownloadRequest &request, platform::file::TargetFile &target) override;
    void pause() override { halt(false); }
    void stop() override { halt(true); }

    // An attempt runs (or unwinds after a pause or a stop).
    bool isRunning() const;

private:
    friend class FtpWorker;
    void halt(bool breakConnection);
    // Takes what the run measured and learned into the session.
    void takeFigures(const DownloadSession &run);
    void onRunEnded(quint64 run, const DownloadSession &after, const TransferEnd &end);

    DownloadSession &m_session;
    const SettingsStore &m_settings;
    FrontEndRelay m_relay;
    QThread m_thread;
    FtpWorker *m_worker = nullptr; // lives on m_thread from the first start
    // The attempt whose reports count; those of an attempt halted since are stale.
    quint64 m_run = 0;
    bool m_running = false;
};
