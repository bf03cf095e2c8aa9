#pragma once

#include "DownloadSession.h"
#include "FrontEndRelay.h"
#include "PieceTransport.h"
#include "SettingsStore.h"

#include <QThread>

class Download;
class FtpWorker;

// FTP through the program's own client, which blocks its thread for each command and
// waits with its own event loops: each attempt runs on this transport's thread, so the
// window and other downloads go on meanwhile. The run works on a copy of the session; its
// figures come back to the session here, on the thread that owns the transport.
// As one connection of several for one file, it has its own login and data connection;
// its first answer is the size SIZE gives, with ranges where FEAT lists REST STREAM.
class FtpTransport : public PieceTransport {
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

    void setAcceptHandler(AcceptHandler onAccepted) override { m_onAccepted = std::move(onAccepted); }
    void setProgressHandler(ProgressHandler onProgress) override { m_onProgress = std::move(onProgress); }
    void stopAt(qint64 end) override;
    void observeWrites(WrittenObserver observer) override;
    std::unique_ptr<PieceTransport> another(DownloadSession &session, EventLog &log) const override;
    // Refused or reset, or too many logins (421, 530).
    bool turnedAway(const TransferEnd &end) const override;

private:
    friend class FtpWorker;
    void halt(bool breakConnection);
    // Takes what the run measured and learned into the session.
    void takeFigures(const DownloadSession &run);
    // The same, and where the run's written part ends for the progress handler.
    void takeProgress(const DownloadSession &run);
    void onRunEnded(quint64 run, const DownloadSession &after, const TransferEnd &end);
    void onAnswer(quint64 run, const DownloadSession &before, const FileAnswer &answer);

    DownloadSession &m_session;
    const SettingsStore &m_settings;
    AcceptHandler m_onAccepted;
    ProgressHandler m_onProgress;
    WrittenObserver m_observer;
    FrontEndRelay m_relay;
    QThread m_thread;
    FtpWorker *m_worker = nullptr; // lives on m_thread from the first start
    // The attempt whose reports count; those of an attempt halted since are stale.
    quint64 m_run = 0;
    bool m_running = false;
};
