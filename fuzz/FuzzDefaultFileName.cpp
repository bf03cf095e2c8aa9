// An address as the user or a redirection gives it, and the file name vorna-get saves it
// under without -o.

#include "DefaultFileName.h"
#include "DownloadUrl.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString url = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &address : { url, QStringLiteral("ftp://") + url, QStringLiteral("http://") + url }) {
        // The name never leaves the current folder.
        const QString name = defaultFileName(DownloadUrl::parse(address));
        FUZZ_CHECK(!name.isEmpty());
        FUZZ_CHECK(!name.contains(QLatin1Char('/')));
        FUZZ_CHECK(name != QStringLiteral(".") && name != QStringLiteral(".."));
        for (const QChar c : name)
            FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7f);
    }
    const DownloadUrl address = DownloadUrl::parse(QStringLiteral("ftp://") + url);
    for (const bool folder : { false, true }) {
        const FtpAddress ftp = folder ? address.ftpFolder() : address.ftpFile();
        if (!ftp.valid) {
            FUZZ_CHECK(!ftp.error.isEmpty());
            continue;
        }
        FUZZ_CHECK(!ftp.host.isEmpty());
        bool portOk = false;
        const int port = ftp.port.toInt(&portOk);
        FUZZ_CHECK(portOk && port > 0 && port <= 65535);
        FUZZ_CHECK(!folder || ftp.fileName.isEmpty());
        FUZZ_CHECK(!ftp.fileName.contains(QLatin1Char('/')));
    }
    return 0;
}
