/*
 * Picks the message box title and icon for a transfer that did not complete, from its outcome
 * first and then its cause.
 */
#include "EndPresentation.h"

EndPresentation presentationOf(const TransferEnd &end)
{
    using Icon = DownloadPrompts::Icon;
    // The part on disk stays whatever broke the connection: the window says so first.
    if (end.outcome == TransferOutcome::Interrupted)
        return { QStringLiteral("Download Interrupted") };
    switch (end.cause) {
    case TransferCause::NotFound:
        // Only a missing file drops the icon; every other title keeps the default Error icon.
        return { QStringLiteral("File Not Found"), Icon::None };
    case TransferCause::Unreachable:
        return { QStringLiteral("Connection Failed") };
    case TransferCause::ResumeRefused:
        return { QStringLiteral("No Resuming Support") };
    case TransferCause::FileChanged:
        return { QStringLiteral("File Changed") };
    case TransferCause::ChecksumMismatch:
        return { QStringLiteral("Checksum mismatch") };
    case TransferCause::None:
    case TransferCause::Refused:
    case TransferCause::BrokeOff:
    case TransferCause::LocalFile:
    case TransferCause::LocalFileLonger:
    case TransferCause::Invalid:
    case TransferCause::BadUrl:
    case TransferCause::ByUser:
        break;
    }
    // Refused, broken-off, local-file, invalid, bad-address, user-ended and cause-less ends all
    // share this generic title.
    return { QStringLiteral("Download Failed") };
}
