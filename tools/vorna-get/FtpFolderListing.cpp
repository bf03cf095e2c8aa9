#include "FtpFolderListing.h"

#include "CFTPFiles.h"
#include "CFtpConnection.h"
#include "DownloadUrl.h"
#include "ExitStatus.h"
#include "FtpClientSetup.h"
#include "FtpError.h"
#include "TerminalText.h"
#include "net/SocketErrors.h"

#include <cstdio>

namespace {

void print(FILE *stream, const QString &text)
{
    std::fputs(terminalText(text).constData(), stream);
    std::fputc('\n', stream);
}

int failed(const CFtpConnection &client, const QString &step, exitstatus::Code status)
{
    print(stderr,
        QStringLiteral("vorna-get: %1 failed: %2 (error %3)")
            .arg(step,
                client.GetFtpErrorDescription().isEmpty() ? client.GetLastServerResponse().trimmed()
                                                          : client.GetFtpErrorDescription())
            .arg(client.FtpGetLastError()));
    return status;
}

} // namespace

int listFtpFolder(const QString &text, const SettingsStore &settings)
{
    const FtpAddress url = DownloadUrl::parse(text).ftpFolder();
    if (!url.valid) {
        print(stderr, QStringLiteral("vorna-get: ") + url.error);
        return exitstatus::Usage;
    }
    // The same settings and login as a download of a file in that folder.
    CFtpConnection client;
    prepareFtpClient(client, url, settings);
    try {
        if (!client.Connect(url.host, url.port))
            return failed(client, QStringLiteral("Connecting to ") + url.host, exitstatus::Unreachable);
        if (!client.SetCurrentDirectory(url.directory))
            return failed(client, QStringLiteral("Changing to ") + url.directory, exitstatus::Refused);
        CFTPFiles files;
        if (!client.EnumFiles(files))
            return failed(client, QStringLiteral("Listing ") + url.directory, exitstatus::Refused);
        print(stdout,
            QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7")
                .arg("type", "size", "modified", "permissions", "owner", "group", "name"));
        for (const CFTPFile &file : files) {
            print(stdout,
                QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7")
                    .arg(file.IsDirectory() ? "dir" : "file")
                    .arg(file.FileSize())
                    .arg(file.LastWriteTime().toString(Qt::ISODate), file.Permissions(), file.Owner(),
                        file.Group(), file.Filename()));
        }
        client.CloseConnection();
    } catch (const platform::net::NumberedError &error) {
        print(
            stderr, QStringLiteral("vorna-get: %1 (error %2)").arg(error.description()).arg(error.number()));
        return exitstatus::BrokeOff;
    }
    return exitstatus::Completed;
}
