#include "ExitStatus.h"

#include <QStringList>

namespace exitstatus {

Code forEnd(const TransferEnd &end)
{
    switch (end.outcome) {
    case TransferOutcome::Completed:
        return Completed;
    case TransferOutcome::Aborted:
        return Cancelled;
    case TransferOutcome::Cancelled:
        // Nothing was started: the command line did not say what to do with an existing
        // file, or the URL cannot be fetched.
        return Usage;
    case TransferOutcome::Interrupted:
    case TransferOutcome::Failed:
        break;
    }
    switch (end.cause) {
    case TransferCause::Unreachable:
        return Unreachable;
    case TransferCause::Refused:
    case TransferCause::NotFound:
        return Refused;
    case TransferCause::BrokeOff:
        return BrokeOff;
    case TransferCause::LocalFile:
        return LocalFile;
    case TransferCause::ResumeRefused:
    case TransferCause::FileChanged:
    case TransferCause::LocalFileLonger:
        return ResumeRefused;
    case TransferCause::ChecksumMismatch:
        return ChecksumMismatch;
    case TransferCause::BadUrl:
        return Usage;
    case TransferCause::ByUser:
        return Cancelled;
    case TransferCause::None:
    case TransferCause::Invalid:
        break;
    }
    // An interruption whose cause was not told is still one: the part on disk stays.
    return end.outcome == TransferOutcome::Interrupted ? BrokeOff : Failed;
}

QString table()
{
    const QStringList lines {
        QStringLiteral("  0    the file is complete and exact"),
        QStringLiteral("  1    any other failure (an answer that is no valid HTTP or FTP)"),
        QStringLiteral(
            "  2    usage error: bad option or URL, or the file exists without --overwrite or --resume"),
        QStringLiteral("  3    could not resolve or connect to the server"),
        QStringLiteral("  4    the server refused the download (its status is printed)"),
        QStringLiteral("  5    the transfer broke off; the part on disk stays, --resume continues it"),
        QStringLiteral("  6    a local write failed (disk full, no permission, standard output closed)"),
        QStringLiteral("  7    a resume was refused, or the file on the server changed"),
        QStringLiteral("  8    checksum mismatch: the file came whole, but its sum is not the one expected "
                       "(--checksum, or the server's Repr-Digest or Digest); the file is kept"),
        QStringLiteral("  130  cancelled with Ctrl+C; the part on disk stays, --resume continues it"),
    };
    return lines.join(QLatin1Char('\n'));
}

} // namespace exitstatus
