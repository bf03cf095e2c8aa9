#pragma once

#include "CFtpConnection.h"
#include "DownloadRequest.h"
#include "PieceTransport.h"
#include "TransferOutcome.h"
#include "file/QueuedFileWriter.h"

#include <QMutex>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <optional>

class DownloadPrompts;
class DownloadWriter;
class EventLog;
class SettingsStore;
class StopAtSink;
struct DownloadSession;
struct FtpAddress;
namespace platform::file {
class TargetFile;
}

// The FTP download driver: one CFtpConnection per run, logged in with the
// URL's user (or anonymously), in the URL's directory, downloading the file into the
// target from the restart offset. A failure of the server or the connection asks Retry or
// Cancel, unless a new connection may cure it and downloads resume by themselves: then the
// run ends as retryable and the window resumes it. A failure of the file itself (the disk,
// a server file that changed) ends the run.
// A run that fetches a piece of a file shared by several connections (the request's
// RangeEnd, or an end set by stopAt) asks nothing: its failure is its end, for whoever runs
// the pieces to judge. A piece's own connection says nothing in the log either, beyond its
// end, and takes the file only when SIZE and MDTM name the version the request gives.
// The client's dialogue goes to the event log and its progress into the session. The driver
// blocks its thread for the run, as the client does; the FTP transport gives it one of its own.
class FtpDownloadDriver : public QObject {
    Q_OBJECT

public:
    FtpDownloadDriver(DownloadSession &session, DownloadPrompts &prompts, EventLog &log,
        const SettingsStore &settings, QObject *parent = nullptr);
    ~FtpDownloadDriver() override;

    // Downloads the request's DownloadURL into target (open and held by the caller),
    // resuming it when the request's ResumeMode says so, and returns how it ended. The
    // session takes the run's figures. Events of
    // this thread are dispatched while it waits. A run ended by cancelTransfer or
    // breakConnection returns TransferEnd::endedByUser().
    TransferEnd run(const DownloadRequest &request, platform::file::TargetFile &target);
    // Both return with every byte that came on disk and no later one written, so the caller
    // may close the target at once. They act on the running run's connection, when one
    // exists: CancelTransfer for a pause, BreakeConnection for a stop (which says whether
    // there was one).
    void cancelTransfer();
    bool breakConnection();

    // The running transfer's connection, or null between runs.
    CFtpConnection *connection() const { return m_client; }

    // Where the transfer stops (exclusive), 0 for the end of the file; from any thread, as a
    // run reads it before each piece of data it writes. Set for a run before it starts.
    void stopAt(qint64 end) { m_stopAt.store(end); }
    // On the run's thread, after stopAt: a transfer whose writer is there already ends now,
    // as it would at its next bytes.
    void endIfStopReached();
    // Sees each run of bytes a run writes once it is on disk, on the writing thread. From any
    // thread; an answer handler may set it for the run that waits on it.
    void observeWrites(const platform::file::QueuedFileWriter::WrittenObserver &observer);
    // Told on the run's thread what the server said of the file (its size, and whether it
    // restarts transfers anywhere when the request asks ranges), before a byte is written.
    void setAnswerHandler(std::function<void(const FileAnswer &answer)> onAnswer)
    {
        m_onAnswer = std::move(onAnswer);
    }

signals:
    // The run has changed the session's progress fields.
    void sessionChanged();

private:
    // This run fetches a piece of a file that other connections share.
    bool sharesFile() const { return m_request.RangeEnd > 0 || m_stopAt.load() > 0; }
    platform::file::QueuedFileWriter::WrittenObserver observer();
    void settleWriter();
    bool ended() const;
    bool askRetry(const QString &text, bool errorIcon);
    // The end of the run for a failure that a new connection may cure, when downloads resume
    // by themselves; nothing otherwise, and the user is asked Retry or Cancel.
    std::optional<TransferEnd> curableEnd(const CFtpConnection &client, const QString &raised,
        platform::file::TargetFile &target, TransferCause cause) const;
    TransferEnd download(CFtpConnection &client, const FtpAddress &url, platform::file::TargetFile &target);
    void onStateChanged(qint32 state);
    void onReplyMessage(const QString &message);
    void onDownloadProgress(qint64 bytes);
    void onTotalSizeFound(qint64 size);

    DownloadSession &m_session;
    DownloadRequest m_request; // the running run's
    DownloadPrompts &m_prompts;
    EventLog &m_log;
    const SettingsStore &m_settings;
    QPointer<CFtpConnection> m_client;
    platform::file::TargetFile *m_target = nullptr; // the running run's
    DownloadWriter *m_writer = nullptr; // the running attempt's
    StopAtSink *m_sink = nullptr; // the running attempt's
    bool m_cancelled = false; // the user's last answer was Cancel
    bool m_unasked = false; // a failure ended the run without a question
    bool m_quiet = false; // a piece's own connection: its dialogue stays out of the log
    bool m_rangesTaken = false; // FEAT listed REST STREAM
    bool m_versionChanged = false; // SIZE named another file than the request's
    std::atomic<qint64> m_stopAt { 0 };
    QMutex m_observerMutex;
    platform::file::QueuedFileWriter::WrittenObserver m_observer; // under m_observerMutex
    std::function<void(const FileAnswer &answer)> m_onAnswer;
    bool m_endedByUser = false; // pause or stop ended the run
};
