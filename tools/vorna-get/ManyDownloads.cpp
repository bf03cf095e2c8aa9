/*
 * Reads the addresses from the command line and the input file, refuses the options that fit only
 * one download, and adds each address to a DownloadList with its own absolute target in the
 * current folder. A list callback gives every download the run's proxy, rate limit, connections,
 * login and cookies. Addresses refused here or by the list count as failed at once. The Qt event
 * loop then runs: entryChanged announces each start, entryFinished counts each end and raises the
 * worst exit status, and an interrupt stops every entry. A zero-delay check ends the loop once no
 * entry waits or runs, and a summary line closes the run.
 */
#include "ManyDownloads.h"

#include "CommandLine.h"
#include "CookiesOption.h"
#include "DefaultFileName.h"
#include "Download.h"
#include "DownloadList.h"
#include "DownloadUrl.h"
#include "ExitStatus.h"
#include "FtpTransport.h"
#include "InterruptWatch.h"
#include "RedirectStep.h"
#include "SettingsStore.h"
#include "TerminalFrontEnd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// One address to download and where it was given, for the messages about it.
struct Address {
    QString url;
    QString origin; // "argument 2", "line 7"
};

// The addresses of the command line, then those of the input file; false with why when
// the file cannot be read.
bool readAddresses(const Options &options, QList<Address> &addresses, QString &why)
{
    // Command-line URLs come first and are numbered from 1, so the third URL is named "argument
    // 3".
    for (int i = 0; i < options.urls.size(); ++i)
        addresses.append({ options.urls[i], QStringLiteral("argument %1").arg(i + 1) });
    if (options.inputFile.isEmpty())
        return true;
    QFile file;
    const bool fromStandardInput = options.inputFile == QStringLiteral("-");
    const bool opened = fromStandardInput
        ? file.open(stdin, QIODevice::ReadOnly)
        : (file.setFileName(options.inputFile), file.open(QIODevice::ReadOnly));
    if (!opened) {
        why = QStringLiteral("cannot read %1: %2").arg(options.inputFile, file.errorString());
        return false;
    }
    for (int number = 1; !file.atEnd(); ++number) {
        const QString text = QString::fromUtf8(file.readLine()).trimmed();
        // The test runs on the trimmed text, so an indented "#" also marks a comment.
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        addresses.append({ text, QStringLiteral("line %1").arg(number) });
    }
    // A read error part-way fails the whole read, even though some addresses were appended
    // already.
    if (file.error() != QFileDevice::NoError) {
        why = QStringLiteral("cannot read %1: %2").arg(options.inputFile, file.errorString());
        return false;
    }
    return true;
}

// True when no entry is Waiting or Running; an empty list counts as settled.
bool settled(const DownloadList &list)
{
    return std::none_of(list.entries().cbegin(), list.entries().cend(), [](const ListEntry &entry) {
        return entry.state == EntryState::Waiting || entry.state == EntryState::Running;
    });
}

} // namespace

int runMany(const Options &options)
{
    QList<Address> addresses;
    QString why;
    if (!readAddresses(options, addresses, why)) {
        std::fprintf(stderr, "vorna-get: %s\n", why.toLocal8Bit().constData());
        return exitstatus::Usage;
    }
    if (addresses.isEmpty()) {
        std::fprintf(stderr, "vorna-get: %s holds no URL\n", options.inputFile.toLocal8Bit().constData());
        return exitstatus::Usage;
    }

    if (options.checksum) {
        std::fprintf(stderr, "vorna-get: --checksum names the sum of one file; give it with one URL\n");
        return exitstatus::Usage;
    }
    // With several downloads, a --user without its password is refused instead of asked for.
    if (!options.login.isEmpty() && !options.loginHasPassword) {
        std::fprintf(
            stderr, "vorna-get: with several URLs, give the password with the user: --user USER:PASSWORD\n");
        return exitstatus::Usage;
    }
    std::shared_ptr<CookiesFile> cookies;
    if (!readCookiesOption(options, cookies))
        return exitstatus::Usage;

    TerminalFrontEnd::Answers answers;
    answers.retries = options.retries;
    answers.verbose = options.verbose;
    answers.quiet = options.quiet;
    answers.whenFileExists = options.whenFileExists;
    // Declared before frontEnd and list, so it is destroyed after both of them.
    const RegistrySettings settings;
    TerminalFrontEnd frontEnd(answers);
    DownloadList list(frontEnd, frontEnd, settings);
    list.setMaxRunning(options.jobs);
    list.setWhenTargetExists(DownloadList::WhenTargetExists::Ask);
    // The callback captures locals by reference; they all live until runMany returns, after
    // list.shutdown().
    list.setEquip([&](Download &download) {
        FtpTransport::attachTo(download, frontEnd, frontEnd, settings);
        // What the command line asks of every request; a login in an address wins over --user.
        download.setOwnFields(options.fields, cookies);
        download.setProxy(options.proxy);
        download.setRateLimit(options.limitRate);
        download.setConnections(options.connections);
        download.setLogin(options.login);
        // Zero or less keeps the download's own auto-resume second length.
        if (options.autoResumeSecondMs > 0)
            download.autoResume().setSecondLength(std::chrono::milliseconds(options.autoResumeSecondMs));
    });
    RedirectStep redirects(options.clean, settings);
    redirects.setProxy(options.proxy);
    // The cleaner is set only when the step is on; it points to a local that outlives the event
    // loop.
    if (redirects.isOn())
        list.setUrlCleaner(&redirects);

    int worst = exitstatus::Completed;
    int completed = 0;
    int failed = 0;
    bool partsKept = false;
    QHash<qint64, QString> origins;
    QSet<QString> targets;
    for (const Address &address : std::as_const(addresses)) {
        const DownloadUrl url = DownloadUrl::parse(address.url);
        // An absolute path, so two addresses that give the same file name compare equal in
        // targets.
        const QString target = QDir::current().absoluteFilePath(defaultFileName(url));
        QString refusal;
        // Only valid URLs are checked for a repeated target; an invalid one is left for list.add
        // to judge.
        if (url.isValid() && targets.contains(target))
            refusal = QStringLiteral("\"%1\" is the file of an earlier URL already; left out").arg(target);
        qint64 id = 0;
        if (refusal.isEmpty()) {
            const DownloadList::Added added = list.add(address.url, target);
            id = added.id;
            refusal = added.error;
        }
        // An id of 0 means the address was not added, refused either here or by list.add with its
        // own error text; each such address counts as failed and lifts worst to at least Usage.
        if (id == 0) {
            frontEnd.sayError(QStringLiteral("vorna-get: %1: %2").arg(address.origin, refusal));
            worst = std::max<int>(worst, exitstatus::Usage);
            ++failed;
            continue;
        }
        // Only added addresses record an origin and a target, so a refused address does not block
        // a later one with the same file name.
        origins.insert(id, address.origin);
        targets.insert(target);
    }

    // The check is deferred through a zero-delay timer so it runs after the current signal's
    // handlers have finished; the loop ends only when nothing waits or runs.
    const auto finishWhenSettled = [&] {
        QTimer::singleShot(0, &list, [&] {
            if (settled(list))
                QCoreApplication::exit();
        });
    };
    QSet<qint64> announced;
    QObject::connect(&list, &DownloadList::entryChanged, &list, [&](int row) {
        const ListEntry &entry = list.entries()[row];
        // Each id is announced once, even if its entry changes again while running.
        if (entry.state == EntryState::Running && !announced.contains(entry.id)) {
            announced.insert(entry.id);
            frontEnd.say(QStringLiteral("Saving to: \"%1\" (%2)").arg(entry.targetFile, entry.shownUrl()));
        }
    });
    QObject::connect(&list, &DownloadList::entryFinished, &list, [&](qint64 id, const TransferEnd &end) {
        const ListEntry *entry = list.entry(id);
        // worst only rises: an earlier failure is never lowered by a later success.
        worst = std::max<int>(worst, exitstatus::forEnd(end));
        if (end.outcome == TransferOutcome::Completed) {
            ++completed;
            frontEnd.say(QStringLiteral("Completed: \"%1\" (%2 bytes)")
                             .arg(entry->targetFile)
                             .arg(entry->bytesReceived));
        } else {
            ++failed;
            // A question that answered for it has said why already (an existing file).
            if (end.outcome != TransferOutcome::Cancelled && end.outcome != TransferOutcome::Aborted)
                frontEnd.sayError(QStringLiteral("vorna-get: %1: %2: %3")
                                      .arg(origins.value(id), entry->shownUrl(), entry->cause));
            // A non-empty file left at the target counts as a kept part, which adds the --resume
            // hint to the summary; a missing file has size 0.
            partsKept = partsKept || QFileInfo(entry->targetFile).size() > 0;
        }
        finishWhenSettled();
    });

    InterruptWatch interrupts;
    bool interrupted = false;
    // origins holds exactly the ids that were added, so every entry is stopped.
    QObject::connect(&interrupts, &InterruptWatch::interrupted, &list, [&] {
        interrupted = true;
        // As the window's Stop, for each: the transfers end at once, the parts on disk stay.
        for (const qint64 id : origins.keys())
            list.stop(id);
        finishWhenSettled();
    });

    // Also checked once before the loop: if every address was refused, the list is already settled
    // and exec returns as soon as it starts.
    finishWhenSettled();
    QCoreApplication::exec();
    list.shutdown();

    // Addresses that reached neither end: with 5 addresses, 2 completed and 1 failed, the summary
    // says "2 not run".
    const int notRun = int(addresses.size()) - completed - failed;
    QString summary
        = QStringLiteral("vorna-get: %1 of %2 downloads completed").arg(completed).arg(addresses.size());
    if (failed > 0)
        summary += QStringLiteral(", %1 failed").arg(failed);
    if (notRun > 0)
        summary += QStringLiteral(", %1 not run").arg(notRun);
    if (partsKept)
        summary += QStringLiteral(
            "; the parts on disk are kept, run the same command with --resume to continue them");
    // On full success the summary goes to the status stream; otherwise it goes to standard error.
    if (worst == exitstatus::Completed)
        frontEnd.say(summary);
    else
        frontEnd.sayError(summary);
    // An interrupt makes the status Cancelled, even when every download had completed.
    return interrupted ? exitstatus::Cancelled : worst;
}
