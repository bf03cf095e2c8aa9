#include "FaultMatrix.h"

#include "DownloadController.h"
#include "FtpTransport.h"
#include "LumbroUrlCleaner.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "common/TempConfigHome.h"
#include "common/Wait.h"
#include "main/DownloadFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <functional>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace faults {
namespace {

// Short, so a stalled server ends a case within seconds. Each case is about what one
// misbehaviour leaves behind, so the program does not resume by itself (that has tests of
// its own).
// One stream: the scripted faults answer a range as a resume.
const QMap<QString, QString> kTimeouts { { settings::kHttpTimeout, QStringLiteral("2") },
    { settings::kFtpTimeout, QStringLiteral("2") }, { settings::kAutoResume, QStringLiteral("0") },
    { settings::kConnections, QStringLiteral("1") } };
constexpr int kRunBoundMs = 60000;
// A cut-off waits for its bytes this long: far less than a case's time-out.
constexpr int kCutOffBoundMs = 8000;
// A file system keeps a little beyond a file's bytes on its own.
constexpr qint64 kAllocationSlack = 64 * 1024;

std::optional<QByteArray> fileAt(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

qint64 allocatedFor(const QString &path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_blocks) * 512 : 0;
}

// Waits until the file holds the bytes a cut-off waits for, or the run ends first.
bool waitForCutOff(const QString &path, const Before &setup, const std::function<bool()> &ended)
{
    return waitUntil([&] { return ended() || QFileInfo(path).size() >= setup.cutOffAt; }, kCutOffBoundMs)
        && !ended();
}

void prepare(const QString &url, const QString &path, const Before &setup)
{
    QFile::remove(path);
    if (!setup.existing)
        return;
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(*setup.existing);
    }
    if (setup.origin) {
        EXPECT_TRUE(platform::file::StoreOrigin(path, url, *setup.origin)) << "no extended attributes here";
    }
}

QMap<QString, QString> settingsOf(const Before &setup)
{
    QMap<QString, QString> all = kTimeouts;
    for (auto it = setup.settings.begin(); it != setup.settings.end(); ++it)
        all[it.key()] = it.value();
    return all;
}

} // namespace

ServedFile::ServedFile(const QString &path, const QByteArray &content)
    : m_path(path)
{
    QFile file(path);
    m_written = file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
        && file.setPermissions(file.permissions() | QFileDevice::ReadOther);
}

ServedFile::~ServedFile()
{
    QFile::remove(m_path);
}

QByteArray remoteContent(int size, int seed)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * seed + i / 251) & 0xff);
    return data;
}

QList<RealServerCase> realServerCases(const QByteArray &remote)
{
    // One byte changed, before the rollback point of the partial file below and within
    // the span a resume compares.
    QByteArray changed = remote;
    changed[remote.size() / 2 - 1024] = char(changed[remote.size() / 2 - 1024] ^ 0x5a);
    const QByteArray otherPartial = changed.left(remote.size() / 2 + 1000);
    const QByteArray longer = remote + QByteArray(5000, 'L');
    QList<RealServerCase> cases {
        { "whole file", { std::nullopt, false, {} }, Expect::complete(remote) },
        { "resume", { remote.left(remote.size() * 3 / 4), true, {} }, Expect::complete(remote) },
        { "resume of a file that changed since", { otherPartial, true, {} },
            Expect::leaves(otherPartial,
                QStringLiteral("The file on the server has changed since the partial download.")) },
        { "local file longer than the remote one", { longer, true, {} },
            Expect::leaves(longer, QStringLiteral("is longer than the file on the server")) },
    };
    // A real server never stalls on purpose, but on a loaded machine vsftpd has been seen
    // to take 3 s over a login: its cases wait as long as a user's settings would.
    for (RealServerCase &c : cases) {
        c.before.settings[settings::kHttpTimeout] = QStringLiteral("30");
        c.before.settings[settings::kFtpTimeout] = QStringLiteral("30");
    }
    return cases;
}

Result runInWindow(const QString &url, const QString &path, const Before &setup)
{
    prepare(url, path, setup);
    FixedSettings settings;
    const QMap<QString, QString> values = settingsOf(setup);
    for (auto it = values.begin(); it != values.end(); ++it)
        settings.set(it.key(), it.value());
    RecordingFrontEnd frontEnd;
    frontEnd.existChoice = setup.resume ? DownloadPrompts::Resume : DownloadPrompts::Overwrite;
    DownloadController controller(frontEnd, frontEnd, frontEnd, settings);
    FtpTransport::attachTo(controller.download(), frontEnd, frontEnd, settings);
    std::optional<TempConfigHome> home; // the control registers itself there, as on a first run
    std::optional<LumbroUrlCleaner> cleaner;
    if (setup.cleanUrl) {
        home.emplace();
        cleaner.emplace(settings);
        controller.setUrlCleaner(&*cleaner);
    }
    // The start may wait inside the Download click (Clean URL): the user's Stop comes
    // from the event loop, as a click does.
    QTimer stopper;
    if (setup.stopWhen) {
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            if (setup.stopWhen()) {
                stopper.stop();
                controller.onToolbarButton(QStringLiteral("Stop"));
            }
        });
        stopper.start(20);
    }

    QList<TransferOutcome> outcomes;
    QObject::connect(&controller, &DownloadController::transferFinished,
        [&](TransferOutcome outcome, const QString &) { outcomes << outcome; });
    Result run;
    // The cut-off comes from a timer, as the user's click would.
    QElapsedTimer sinceStart;
    sinceStart.start();
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!outcomes.isEmpty() || !watch.isActive())
            return;
        const bool reached = QFileInfo(path).size() >= setup.cutOffAt;
        if (!reached && sinceStart.elapsed() < kCutOffBoundMs)
            return;
        watch.stop();
        run.cutOff = reached;
        if (reached && setup.cutOff == CutOff::Crash)
            run.file = fileAt(path); // what a crash now would leave
        controller.onToolbarButton(QStringLiteral("Stop"));
    });
    if (setup.cutOff != CutOff::None)
        watch.start();
    frontEnd.url = url;
    frontEnd.savePath = path;
    controller.onToolbarButton(QStringLiteral("Download"));

    run.ended = waitUntil([&] { return !outcomes.isEmpty(); }, kRunBoundMs)
        && (setup.cutOff == CutOff::None || run.cutOff);
    watch.stop();
    run.completed = run.ended && outcomes.first() == TransferOutcome::Completed;
    // The status tells a stop, which shows no message.
    run.said = (frontEnd.messages + frontEnd.questions + QStringList { frontEnd.statusBar })
                   .join(QLatin1Char('\n'));
    run.status = frontEnd.statusBar;
    run.idle = frontEnd.buttons.value(QStringLiteral("Download"))
        && !frontEnd.buttons.value(QStringLiteral("Pause")) && !frontEnd.buttons.value(QStringLiteral("Stop"))
        && frontEnd.statusBar != QStringLiteral("Downloading ...")
        && frontEnd.statusLabel != QStringLiteral("Downloading ...") && !controller.isTransferring();
    if (!run.ended)
        controller.onToolbarButton(QStringLiteral("Stop"));
    if (!run.cutOff || setup.cutOff != CutOff::Crash)
        run.file = fileAt(path);
    run.allocated = allocatedFor(path);
    return run;
}

Result runInVornaGet(const QString &url, const QString &path, const Before &setup)
{
    prepare(url, path, setup);
    TempConfigHome home; // vorna-get reads the settings store of this folder
    const QMap<QString, QString> values = settingsOf(setup);
    for (auto it = values.begin(); it != values.end(); ++it)
        settings::save(it.key(), it.value());

    QProcess process;
    // Clean URL runs as it runs in the window's run, so both make the same requests of a
    // scripted server.
    QStringList arguments { setup.resume ? QStringLiteral("--resume") : QStringLiteral("--overwrite"),
        QStringLiteral("-o"), path, url };
    if (!setup.cleanUrl)
        arguments.prepend(QStringLiteral("--no-clean"));
    process.start(QStringLiteral(VORNA_BIN_DIR "/vorna-get"), arguments);
    Result run;
    bool stopped = false;
    const auto finished = [&] { return process.state() == QProcess::NotRunning; };
    // The scripted servers live on this thread: serve them while the tool runs.
    if (setup.cutOff != CutOff::None) {
        run.cutOff = waitForCutOff(path, setup, finished);
        if (run.cutOff)
            ::kill(pid_t(process.processId()), setup.cutOff == CutOff::Crash ? SIGKILL : SIGINT);
    }
    run.ended = waitUntil(
                    [&] {
                        if (setup.stopWhen && !stopped && !finished() && setup.stopWhen()) {
                            stopped = true;
                            ::kill(pid_t(process.processId()), SIGINT); // Ctrl+C
                        }
                        return finished();
                    },
                    kRunBoundMs)
        && (setup.cutOff == CutOff::None || run.cutOff);
    if (!finished()) {
        process.kill();
        process.waitForFinished();
    }
    const bool byItself = run.ended && process.exitStatus() == QProcess::NormalExit;
    run.completed = byItself && process.exitCode() == 0;
    run.exitStatus = byItself ? process.exitCode() : -1;
    run.said = QString::fromLocal8Bit(process.readAllStandardError());
    run.file = fileAt(path);
    run.allocated = allocatedFor(path);
    return run;
}

QStringList brokenRules(const Result &run, const Expect &expect, bool window)
{
    QStringList broken;
    if (!run.ended)
        broken << QStringLiteral("the run did not end");
    if (run.completed != expect.completed)
        broken << (run.completed ? QStringLiteral("reported complete")
                                 : QStringLiteral("not reported complete"));
    if (expect.piecesOf) {
        const QByteArray file = run.file.value_or(QByteArray());
        bool onlyItsBytes = file.size() <= expect.piecesOf->size();
        for (qsizetype i = 0; onlyItsBytes && i < file.size(); ++i)
            onlyItsBytes = file[i] == (*expect.piecesOf)[i] || file[i] == 0;
        if (!onlyItsBytes)
            broken << QStringLiteral(
                "the file (%1 bytes) holds bytes that are neither the remote's nor holes")
                          .arg(file.size());
    } else if (expect.prefixOf) {
        const QByteArray file = run.file.value_or(QByteArray());
        if (!expect.prefixOf->startsWith(file) || file.size() < expect.minimumPrefix)
            broken << QStringLiteral("the file (%1 bytes) is not a correct prefix of at least %2 bytes")
                          .arg(file.size())
                          .arg(expect.minimumPrefix);
    } else if (run.file != expect.file) {
        broken << (run.file
                ? QStringLiteral("the file (%1 bytes) is not the one expected").arg(run.file->size())
                : QStringLiteral("the file is missing"));
    }
    const bool partOnDisk = run.file && !run.file->isEmpty();
    if (!expect.completed && !(run.cutOff && !window && run.exitStatus < 0)) {
        if (run.allocated > run.file.value_or(QByteArray()).size() + kAllocationSlack)
            broken << QStringLiteral("the unfinished file holds %1 bytes of disk").arg(run.allocated);
        if (!partOnDisk && run.said.contains(QStringLiteral("part on disk is kept")))
            broken << QStringLiteral("a part is said to be kept where there is none");
        if (!window && partOnDisk && (run.exitStatus == 5 || run.exitStatus == 130)
            && !run.said.contains(QStringLiteral("Resume it with")))
            broken << QStringLiteral("the part is not said to be resumable");
    }
    if (!window && expect.exitStatus && run.exitStatus != *expect.exitStatus)
        broken << QStringLiteral("exit status %1, not %2").arg(run.exitStatus).arg(*expect.exitStatus);
    if (!window) {
        for (const QChar c : run.said) {
            if ((c < QChar(0x20) && c != QLatin1Char('\n') && c != QLatin1Char('\t')) || c == QChar(0x7f)
                || (c >= QChar(0x80) && c <= QChar(0x9f))) {
                broken
                    << QStringLiteral("a control character (%1) reached the terminal").arg(int(c.unicode()));
                break;
            }
        }
    }
    if (!expect.completed) {
        if (!run.said.contains(expect.cause))
            broken << QStringLiteral("the cause \"%1\" was not said; said: %2").arg(expect.cause, run.said);
        if (window && !run.idle)
            broken << QStringLiteral("the window is not idle (status \"%1\")").arg(run.status);
    }
    return broken;
}

void expectBothWays(
    const QString &name, const QString &url, const QString &path, const Before &before, const Expect &expect)
{
    for (const bool window : { true, false }) {
        const Result run = window ? runInWindow(url, path, before) : runInVornaGet(url, path, before);
        const QStringList broken = brokenRules(run, expect, window);
        EXPECT_TRUE(broken.isEmpty()) << (window ? "window: " : "vorna-get: ") << name.toStdString() << " ("
                                      << url.toStdString() << "): " << broken.join("; ").toStdString();
    }
}

} // namespace faults
