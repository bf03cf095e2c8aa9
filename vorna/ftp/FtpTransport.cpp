#include "FtpTransport.h"

#include "Download.h"
#include "FtpDownloadDriver.h"
#include "FtpSettings.h"
#include "Settings.h"

#include <QMetaObject>
#include <QMutex>
#include <QSemaphore>

#include <atomic>
#include <optional>

namespace {

// Where no one is asked: a piece's own connection ends on a failure instead.
class Unasked : public DownloadPrompts {
public:
    ExistChoice askFileExists(const QString &, qint64) override { return Cancel; }
    QString askSavePath(const QString &, const QString &) override { return {}; }
    void showMessage(const QString &, const QString &, Icon) override { }
    bool askRetryCancel(const QString &, const QString &, Icon) override { return false; }
    bool askYesNo(const QString &, const QString &, Icon) override { return false; }
};

// Every setting an FTP run reads, taken on the owning thread when the run starts.
QStringList settingsOfARun()
{
    return { settings::kFtpTimeout, settings::kFtpPasv, settings::kVerifyResume, settings::kAutoResume,
        ftpsettings::kAnonymousPassword, ftpsettings::kUrlAnonymousPassword };
}

} // namespace

// The transport's side on its thread: the driver and the copy of the session it works on.
class FtpWorker : public QObject {
public:
    explicit FtpWorker(FtpTransport &transport)
        : m_transport(transport)
        , m_driver(m_session, transport.m_relay, transport.m_relay, m_settings, this)
    {
        connect(&m_driver, &FtpDownloadDriver::sessionChanged, this, &FtpWorker::publishProgress);
        // The answer is taken on the transport's thread before the run goes on: where the
        // connection stops may be set there, before a byte is written.
        m_driver.setAnswerHandler([this](const FileAnswer &answer) {
            m_transport.m_relay.perform([transport = &m_transport, run = m_run, before = m_session, answer] {
                transport->onAnswer(run, before, answer);
            });
        });
    }

    void stopAt(qint64 end)
    {
        m_driver.stopAt(end);
        QMetaObject::invokeMethod(
            this, [this] { m_driver.endIfStopReached(); }, Qt::QueuedConnection);
    }
    void observeWrites(const PieceTransport::WrittenObserver &observer) { m_driver.observeWrites(observer); }

    // Runs the attempt, or keeps it for when the one below this call returns: a run starts
    // from an event, and the events of a halted run that still unwinds may be where it
    // was posted.
    void requestRun(quint64 run, const DownloadRequest &request, const DownloadSession &session,
        const FixedSettings &settings, platform::file::TargetFile *target)
    {
        m_pending = Job { run, request, session, settings, target };
        if (m_inRun)
            return;
        m_inRun = true;
        while (std::optional<Job> job = std::exchange(m_pending, std::nullopt)) {
            m_session = job->session;
            m_settings = job->settings;
            m_run = job->run;
            const TransferEnd end = m_driver.run(job->request, *job->target);
            QMetaObject::invokeMethod(
                &m_transport,
                [transport = &m_transport, run = job->run, after = m_session, end] {
                    transport->onRunEnded(run, after, end);
                },
                Qt::QueuedConnection);
        }
        m_inRun = false;
    }

    // Ends the running attempt; returns the session as it ended, and whether it is run's:
    // a run still waiting to start has no figures of its own.
    DownloadSession halt(bool breakConnection, quint64 run, bool *ofRun)
    {
        *ofRun = m_inRun && m_run == run;
        m_pending.reset();
        if (breakConnection)
            m_driver.breakConnection();
        else
            m_driver.cancelTransfer();
        return m_session;
    }

private:
    struct Job {
        quint64 run;
        DownloadRequest request;
        DownloadSession session;
        FixedSettings settings;
        platform::file::TargetFile *target;
    };

    // Hands the latest figures over, at most one hand-over waiting at a time however
    // fast the blocks come.
    void publishProgress()
    {
        {
            const QMutexLocker lock(&m_progressMutex);
            m_progress = m_session;
        }
        if (m_progressPosted.exchange(true))
            return;
        QMetaObject::invokeMethod(
            &m_transport,
            [this, run = m_run] {
                m_progressPosted = false;
                DownloadSession latest;
                {
                    const QMutexLocker lock(&m_progressMutex);
                    latest = m_progress;
                }
                if (m_transport.m_running && run == m_transport.m_run)
                    m_transport.takeProgress(latest);
            },
            Qt::QueuedConnection);
    }

    FtpTransport &m_transport;
    DownloadSession m_session;
    FixedSettings m_settings;
    FtpDownloadDriver m_driver;
    std::optional<Job> m_pending;
    bool m_inRun = false;
    quint64 m_run = 0;
    QMutex m_progressMutex;
    DownloadSession m_progress;
    std::atomic<bool> m_progressPosted { false };
};

FtpTransport::FtpTransport(DownloadSession &session, DownloadPrompts &prompts, EventLog &log,
    const SettingsStore &settings, QObject *parent)
    : PieceTransport(parent)
    , m_session(session)
    , m_settings(settings)
    , m_relay(*this, prompts, log)
{
    m_thread.setObjectName(QStringLiteral("FTP transfer"));
}

FtpTransport::~FtpTransport()
{
    halt(true);
    m_relay.abandon();
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

FtpTransport &FtpTransport::attachTo(
    Download &download, DownloadPrompts &prompts, EventLog &log, const SettingsStore &settings)
{
    auto transport = std::make_unique<FtpTransport>(download.session(), prompts, log, settings);
    FtpTransport &attached = *transport;
    download.setFtpTransport(std::move(transport));
    return attached;
}

bool FtpTransport::isRunning() const
{
    return m_running;
}

void FtpTransport::start(const DownloadRequest &request, platform::file::TargetFile &target)
{
    halt(true);
    if (!m_worker) {
        m_worker = new FtpWorker(*this);
        m_worker->moveToThread(&m_thread);
        m_thread.start();
    }
    m_relay.reopen();
    m_worker->stopAt(request.RangeEnd);
    m_worker->observeWrites(m_observer);
    m_running = true;
    const quint64 run = ++m_run;
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, run, request, session = m_session,
            settings = snapshotOf(m_settings, settingsOfARun()),
            target = &target] { worker->requestRun(run, request, session, settings, target); },
        Qt::QueuedConnection);
}

void FtpTransport::halt(bool breakConnection)
{
    if (!m_running)
        return;
    m_running = false;
    const quint64 halted = m_run++;
    // A question the run waits on is answered Cancel: the run is not left waiting for a
    // thread that waits for it.
    m_relay.abandon();
    // The run's thread takes the request inside its next wait (every wait of the client
    // dispatches its events) or at once when it is idle, and answers when every byte that
    // came is on disk.
    QSemaphore done;
    DownloadSession after;
    bool ofRun = false;
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, breakConnection, halted, &after, &ofRun, &done] {
            after = worker->halt(breakConnection, halted, &ofRun);
            done.release();
        },
        Qt::QueuedConnection);
    done.acquire();
    if (ofRun)
        takeProgress(after);
    else
        takeFigures(after);
}

void FtpTransport::takeFigures(const DownloadSession &run)
{
    m_session.KnownVersion = run.KnownVersion;
    m_session.BytesReceived = run.BytesReceived;
    m_session.SpeedFrom = run.SpeedFrom;
    m_session.TotalSize = run.TotalSize;
    m_session.TransferSpeed = run.TransferSpeed;
    m_session.StartTime = run.StartTime;
    m_session.TransferBegun = run.TransferBegun;
    m_session.FtpCompleted = run.FtpCompleted;
}

void FtpTransport::takeProgress(const DownloadSession &run)
{
    takeFigures(run);
    if (m_onProgress)
        m_onProgress(run.BytesReceived);
}

void FtpTransport::onAnswer(quint64 run, const DownloadSession &before, const FileAnswer &answer)
{
    if (!m_running || run != m_run)
        return;
    // The version the run found goes with the answer: the pieces ask for that one.
    takeFigures(before);
    if (m_onAccepted)
        m_onAccepted(answer);
}

void FtpTransport::stopAt(qint64 end)
{
    if (m_worker)
        m_worker->stopAt(end);
}

void FtpTransport::observeWrites(WrittenObserver observer)
{
    m_observer = std::move(observer);
    if (m_worker)
        m_worker->observeWrites(m_observer);
}

std::unique_ptr<PieceTransport> FtpTransport::another(DownloadSession &session, EventLog &log) const
{
    static Unasked unasked;
    return std::make_unique<FtpTransport>(session, unasked, log, m_settings);
}

bool FtpTransport::turnedAway(const TransferEnd &end) const
{
    return turnedAwayWith(end, { 421, 530 });
}

void FtpTransport::onRunEnded(quint64 run, const DownloadSession &after, const TransferEnd &end)
{
    if (!m_running || run != m_run)
        return; // halted: its end is the pause's or the stop's
    m_running = false;
    takeProgress(after);
    emit ended(end);
}
