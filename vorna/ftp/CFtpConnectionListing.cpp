// The directory listing: LIST over a data connection, read into CFTPFiles as it arrives;
// and the size of one file, which a download reports before it begins.

#include "CFtpConnection.h"

#include "CFtpConnectionGuard.h"
#include "FtpListing.h"
#include "FtpReply.h"

#include <algorithm>

using namespace platform::net;

bool CFtpConnection::ProcessLISTCommand(const QString &argument)
{
    // "LIST" alone lists the current folder.
    const QByteArray verb = argument.isEmpty() ? QByteArray("LIST") : QByteArray("LIST ");
    return guarded("ProcessLISTCommand", false, [&] { return runTransferCommand(verb, argument, {}); });
}

bool CFtpConnection::EnumFiles(CFTPFiles &oFiles)
{
    m_abandoned.reset();
    BusyScope busy(*this);
    CFTPFiles files;
    const bool listed = runListing(QString(), [this, &files](CFTPFile &&entry) {
        if (files.Count() < kMaxListingEntries) {
            files.Add(entry);
            return;
        }
        abortTransfer({ ftperror::InvalidReply,
            tr("The directory listing has more than %1 entries; it was not read further.")
                .arg(kMaxListingEntries) });
    });
    if (listed)
        oFiles = std::move(files);
    return listed;
}

bool CFtpConnection::runListing(const QString &argument, std::function<void(CFTPFile &&)> keep)
{
    m_listing = ftplisting::ListingReader(std::move(keep));
    // Nothing that arrives after this listing may reach its caller's entries.
    struct Detach {
        CFtpConnection &client;
        ~Detach() { client.m_listing = ftplisting::ListingReader(); }
    } detach { *this };
    if (!openDataConnection())
        return false;
    emit StateChanged(FTP_RETRIEVING_DIRECTORY_INFO);
    if (!ProcessLISTCommand(argument))
        return false;
    if (waitFor([this] { return dataEnded(); }, Watch::None) != WaitResult::Ready
        && !m_lastServerResponse.startsWith("226"))
        return false;
    if (m_abandoned)
        return failAbandoned();
    m_listing.finish();
    emit StateChanged(FTP_DIRECTORY_INFO_COMPLETED);
    return true;
}

std::optional<qint64> CFtpConnection::remoteSize(const QString &sFileName)
{
    // SIZE counts the bytes of the current type: only in binary are they those RETR sends.
    if (m_transferMode != 0) {
        const Exchange answer
            = guarded("ProcessSIZECommand", Exchange {}, [&] { return exchange("SIZE ", sFileName); });
        if (answer.answered && GetReplyCode(answer.reply) == 213) {
            const QByteArray digits = answer.reply.mid(4).trimmed();
            const bool digitsOnly = !digits.isEmpty() && digits.size() <= 18
                && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (digitsOnly)
                return digits.toLongLong();
        }
        if (m_abandoned)
            return std::nullopt;
    }
    // A server without SIZE: the listing of that one file. Some servers list the whole
    // folder instead; only the entry of the file is kept.
    std::optional<qint64> found;
    const QString ownName = sFileName.mid(sFileName.lastIndexOf(QLatin1Char('/')) + 1);
    runListing(sFileName, [&](CFTPFile &&entry) {
        const QString listed = entry.Filename().mid(entry.Filename().lastIndexOf(QLatin1Char('/')) + 1);
        if (!found && !entry.IsDirectory() && listed.compare(ownName, Qt::CaseInsensitive) == 0)
            found = entry.FileSize();
    });
    return found;
}
