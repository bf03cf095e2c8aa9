// vorna-get: the download window's transfer logic from a terminal.

#include "DownloadController.h"
#include "FtpDownloadDriver.h"
#include "FtpFolderListing.h"
#include "RedirectStep.h"
#include "SettingsStore.h"
#include "TerminalFrontEnd.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorna-get"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Downloads an http://, https:// or ftp:// URL into a file, with the settings of VORNA (proxy, rollback)."));
    parser.addHelpOption();
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The file to write."), QStringLiteral("PATH"));
    const QCommandLineOption overwrite(QStringLiteral("overwrite"), QStringLiteral("Replace an existing file."));
    const QCommandLineOption resume(QStringLiteral("resume"), QStringLiteral("Continue an existing file."));
    const QCommandLineOption retries(QStringLiteral("retries"),
                                     QStringLiteral("Answer Retry to this many Retry/Cancel questions (default 0)."),
                                     QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption verbose({QStringLiteral("v"), QStringLiteral("verbose")},
                                     QStringLiteral("Print the event log (response headers, FTP dialogue)."));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("List the ftp:// folder URL names."));
    parser.addOptions({output, overwrite, resume, retries, verbose, list, RedirectStep::noCleanOption()});
    parser.addPositionalArgument(QStringLiteral("URL"), QStringLiteral("The address to download."));
    parser.process(app);

    if (parser.isSet(list)) {
        if (parser.positionalArguments().size() != 1) {
            std::fputs("usage: vorna-get --list ftp://host/dir/\n", stderr);
            return 2;
        }
        return listFtpFolder(parser.positionalArguments().constFirst(), RegistrySettings());
    }

    if (parser.positionalArguments().size() != 1 || !parser.isSet(output)) {
        std::fputs("usage: vorna-get [--overwrite | --resume] -o PATH URL\n       vorna-get --list ftp://host/dir/\n", stderr);
        return 2;
    }
    if (parser.isSet(overwrite) && parser.isSet(resume)) {
        std::fputs("vorna-get: --overwrite and --resume exclude each other\n", stderr);
        return 2;
    }

    TerminalFrontEnd::Answers answers;
    answers.targetPath = QDir::current().absoluteFilePath(parser.value(output));
    answers.whenFileExists = parser.isSet(overwrite) ? DownloadPrompts::Overwrite
        : parser.isSet(resume)                       ? DownloadPrompts::Resume
                                                     : DownloadPrompts::Cancel;
    answers.retries = parser.value(retries).toInt();
    answers.verbose = parser.isSet(verbose);

    const RegistrySettings settings;
    TerminalFrontEnd frontEnd(answers);
    DownloadController controller(frontEnd, frontEnd, frontEnd, settings);
    FtpDownloadDriver ftpDriver(controller.session(), frontEnd, frontEnd, settings);
    controller.setFtpDriver(&ftpDriver);
    const RedirectStep redirects(parser, controller);
    frontEnd.setUrlText(DownloadController::TrimmedUrl(parser.positionalArguments().constFirst()));

    int exitCode = 1;
    QObject::connect(&controller, &DownloadController::transferFinished, &app,
        [&](TransferOutcome outcome, const QString &) {
            // The cause has been printed as its message or question already.
            frontEnd.finishProgressLine();
            exitCode = outcome == TransferOutcome::Completed ? 0 : 1;
            QCoreApplication::exit(exitCode);
        });
    QTimer::singleShot(0, &controller, &DownloadController::BeginDownload);
    app.exec();
    return exitCode;
}
