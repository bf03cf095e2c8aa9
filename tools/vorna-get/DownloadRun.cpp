#include "DownloadRun.h"

#include "CommandLine.h"
#include "CookiesFile.h"
#include "CookiesOption.h"
#include "DefaultFileName.h"
#include "DownloadController.h"
#include "DownloadUrl.h"
#include "ExitStatus.h"
#include "FtpTransport.h"
#include "InterruptWatch.h"
#include "PasswordPrompt.h"
#include "RedirectStep.h"
#include "ResumeHint.h"
#include "SettingsStore.h"
#include "StandardOutputCopy.h"
#include "TerminalFrontEnd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>

namespace {

// How often what reached the temporary file goes on to standard output.
constexpr int kCopyIntervalMs = 50;

// What is left after a run that did not complete, and how to go on from it.
void sayWhatIsLeft(TerminalFrontEnd &frontEnd, const Options &options, const QString &url,
    const QString &target, bool stoppedByUser, const QStringList &resumeArguments)
{
    const QString how
        = stoppedByUser ? QStringLiteral("vorna-get: stopped. ") : QStringLiteral("vorna-get: ");
    if (options.toStandardOutput()) {
        // The part is in a temporary file that goes with the run.
        frontEnd.sayError(how + QStringLiteral("What reached standard output cannot be resumed."));
        return;
    }
    const QFileInfo file(target);
    if (!file.exists() || file.size() == 0) {
        if (stoppedByUser)
            frontEnd.sayError(how + QStringLiteral("Nothing was written."));
        return;
    }
    frontEnd.sayError(how
        + QStringLiteral("The partial file \"%1\" is kept (%2 bytes). Resume it with:\n  %3")
              .arg(target)
              .arg(file.size())
              .arg(resumeCommand(url, target, options.clean, resumeArguments)));
}

} // namespace

int runDownload(const Options &options)
{
    DownloadUrl address = DownloadUrl::parse(options.url);
    // The login goes with the download, never with the address that is printed and kept
    // with the partial file. --user wins over a login in the address, as with curl.
    Login login = options.login;
    bool hasPassword = options.loginHasPassword;
    // An address refused as it stands stays refused, with the login that broke it.
    if (address.isValid() && address.hasLogin() && !address.isFtp()) {
        bool addressHasPassword = false;
        const Login inAddress = address.login(&addressHasPassword);
        if (login.isEmpty()) {
            login = inAddress;
            hasPassword = addressHasPassword;
        }
        address = address.withoutLogin();
    }
    if (!login.isEmpty() && !hasPassword) {
        const std::optional<QString> password = askPassword(
            QStringLiteral("Password for user \"%1\" on %2: ").arg(login.user, address.hostAndPort()));
        if (!password) {
            std::fprintf(stderr,
                "vorna-get: no password was given for user \"%s\", and there is no terminal to "
                "ask for it on; give it as --user USER:PASSWORD\n",
                login.user.toLocal8Bit().constData());
            return exitstatus::Usage;
        }
        login.password = *password;
    }
    const QString url = address.text();
    const bool toStandardOutput = options.toStandardOutput();
    std::shared_ptr<CookiesFile> cookies;
    if (!readCookiesOption(options, cookies))
        return exitstatus::Usage;

    TerminalFrontEnd::Answers answers;
    answers.retries = options.retries;
    answers.verbose = options.verbose;
    answers.quiet = options.quiet;
    std::optional<StandardOutputCopy> copy;
    if (toStandardOutput) {
        // A reader that goes away is a failed write, not the end of the program.
        std::signal(SIGPIPE, SIG_IGN);
        copy.emplace();
        if (!copy->isValid()) {
            std::fprintf(stderr, "vorna-get: %s\n", copy->errorText().toLocal8Bit().constData());
            return exitstatus::LocalFile;
        }
        answers.targetPath = copy->path();
        answers.whenFileExists = DownloadPrompts::Overwrite;
        answers.statusStream = stderr;
    } else {
        if (!options.output.isEmpty())
            answers.targetPath = QDir::current().absoluteFilePath(options.output);
        answers.whenFileExists = options.whenFileExists;
    }

    const RegistrySettings settings;
    TerminalFrontEnd frontEnd(answers);
    DownloadController controller(frontEnd, frontEnd, frontEnd, settings);
    FtpTransport::attachTo(controller.download(), frontEnd, frontEnd, settings);
    controller.download().setExpectedChecksum(options.checksum);
    controller.download().setRateLimit(options.limitRate);
    // Standard output takes the file from its start without gaps, as one stream writes it.
    controller.download().setConnections(
        options.toStandardOutput() ? std::optional<int>(1) : options.connections);
    controller.download().setOwnFields(options.fields, cookies);
    controller.setLogin(login);
    controller.download().setProxy(options.proxy);
    // A resume asks for the password again rather than print it.
    QStringList resumeArguments = options.requestArguments;
    if (!login.isEmpty())
        resumeArguments << QStringLiteral("--user") << login.user;
    RedirectStep redirects(options.clean, settings);
    redirects.setProxy(options.proxy);
    if (redirects.isOn())
        controller.setUrlCleaner(&redirects);
    if (options.autoResumeSecondMs > 0)
        controller.autoResume().setSecondLength(std::chrono::milliseconds(options.autoResumeSecondMs));
    frontEnd.setUrlText(url);
    QString target = answers.targetPath;
    if (!toStandardOutput && !target.isEmpty())
        frontEnd.say(QStringLiteral("Saving to: \"%1\"").arg(target));
    if (target.isEmpty()) {
        // Named once the redirect step has heard what the server calls the file.
        frontEnd.setSavePathChooser([&] {
            const QString serverName
                = options.contentDisposition ? controller.session().ServerFileName : QString();
            target = QDir::current().absoluteFilePath(defaultFileName(address, serverName));
            frontEnd.say(QStringLiteral("Saving to: \"%1\"").arg(target));
            return target;
        });
    }

    bool outputClosed = false;
    QTimer copyTimer;
    if (copy) {
        copyTimer.setInterval(kCopyIntervalMs);
        QObject::connect(&copyTimer, &QTimer::timeout, &controller, [&] {
            if (!outputClosed && !copy->copyNew()) {
                outputClosed = true;
                controller.StopDownload();
            }
        });
        copyTimer.start();
    }

    InterruptWatch interrupts;
    bool interrupted = false;
    QObject::connect(&interrupts, &InterruptWatch::interrupted, &controller, [&] {
        interrupted = true;
        // As the window's Stop: the transfer ends at once, the part on disk stays.
        controller.StopDownload();
    });

    int status = exitstatus::Failed;
    bool finished = false;
    QObject::connect(&controller, &DownloadController::transferFinished, &controller,
        [&](TransferOutcome, const QString &, const TransferEnd &end) {
            if (finished)
                return;
            finished = true;
            copyTimer.stop();
            // The cause has been printed as its message or question already.
            frontEnd.finishProgressLine();
            status = exitstatus::forEnd(end);
            if (copy && !outputClosed && end.outcome == TransferOutcome::Completed && !copy->copyNew())
                outputClosed = true;
            if (outputClosed) {
                frontEnd.sayError(QStringLiteral("vorna-get: ") + copy->errorText());
                status = exitstatus::LocalFile;
            } else if (status == exitstatus::Refused && end.serverStatus > 0) {
                frontEnd.sayError(
                    QStringLiteral("vorna-get: the server refused with status %1").arg(end.serverStatus));
            } else if (status == exitstatus::BrokeOff || status == exitstatus::Cancelled) {
                sayWhatIsLeft(frontEnd, options, url, target, interrupted, resumeArguments);
            }
            QCoreApplication::exit(status);
        });
    QTimer::singleShot(0, &controller, &DownloadController::BeginDownload);
    QCoreApplication::exec();
    return status;
}
