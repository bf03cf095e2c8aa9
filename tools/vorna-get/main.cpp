// vorna-get: the download window's transfer logic from a terminal.

#include "CommandLine.h"
#include "DownloadRun.h"
#include "FtpFolderListing.h"
#include "HiddenArguments.h"
#include "ManyDownloads.h"
#include "SettingsStore.h"

#include "VornaVersion.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorna-get"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVornaVersion));

    // Parsed from QCoreApplication's copy of the arguments, before hidePasswords is handed argv.
    const CommandLine line = CommandLine::parse(QCoreApplication::arguments());
    hidePasswords(argc, argv);
    // Parsing already produced the whole answer, such as help or an error, printed on the stream
    // it names.
    if (line.finished) {
        std::fputs(line.text.toLocal8Bit().constData(), line.textIsError ? stderr : stdout);
        return line.exitStatus;
    }
    // The mode picks one of three runs: an FTP folder listing, several URLs, or a single download.
    if (line.options.mode == Options::Mode::List)
        return listFtpFolder(line.options.url, RegistrySettings());
    if (line.options.mode == Options::Mode::Many)
        return runMany(line.options);
    return runDownload(line.options);
}
