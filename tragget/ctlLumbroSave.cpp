// SaveURLAs, SaveAs and GetRawHTML: downloaded bytes where a client wants them.
#include "ctlLumbro.h"

#include "LocalFile.h"
#include "LumbroErrors.h"
#include "TraggetTypeLibrary.h"

#include <inet/UrlRequest.h>

#include <cerrno>

namespace tragget {

using platform::automation::AutomationError;
using platform::inet::UrlRequest;

// Downloads strURL through fetch and writes the whole body to destination in one go once the read
// ends. Unlike SaveAs it does not require lbrReady, and on every path it restores the status it
// found.
bool ctlLumbro::SaveURLAs(const QString &strURL, const QString &destination, VariantBool overwrite)
{
    const auto keepAlive = weak_from_this().lock();
    const LbrStatus foundStatus = m_status;
    // Reset at the start of each download.
    m_cancelled = false;
    LocalFile file;
    QByteArray body;
    FetchSteps steps;
    steps.opened = [&](UrlRequest &) {
        raiseStatus(QStringLiteral("Reading URL ") + strURL);
        return true;
    };
    // The body builds up in memory; nothing reaches the disk until ended runs.
    steps.received = [&](QByteArrayView piece) { body.append(piece); };
    steps.ended = [&] {
        // Also after a failed read: what came before the failure is kept.
        if (!file.create(destination))
            throw AutomationError(
                libraryError(file.lastError()), {}, QStringLiteral("Unable to create file ") + destination);
        if (!file.write(body))
            throw AutomationError(
                libraryError(file.lastError()), {}, QStringLiteral("Error writing to disk"));
        file.close();
        raiseStatus(QStringLiteral("Read URL ") + strURL + QStringLiteral(" OK"));
    };
    steps.notFound
        = QStringLiteral("File not found message returned by the server\r\nDestination file corrupted");

    Failure failure;
    try {
        // An existing destination is replaced only when overwrite is exactly kVariantTrue. Any
        // other value fails before the URL is opened.
        if (LocalFile::exists(destination) && overwrite != kVariantTrue)
            throw AutomationError(libraryError(kDestinationExists), {}, kTextDestinationExists);
        raiseStatus(QStringLiteral("Opening URL ") + strURL);
        const int failedCode = fetch(strURL, steps);
        // Zero from fetch means success. Any other code becomes an internet failure and goes
        // through reportFailure, the same as a thrown error.
        if (failedCode == 0) {
            m_status = foundStatus;
            return true;
        }
        failure = Failure::internet(failedCode);
    } catch (const AutomationError &error) {
        failure = { error.number(), error.description() };
    }
    m_status = foundStatus;
    // Closes the file when create succeeded but a later step threw.
    file.close();
    // Only VARIANT_TRUE itself chooses the Error event here.
    return reportFailure(
        failure, QStringLiteral("tragget:SaveURLAs"), m_props.raiseErrorEvent == kVariantTrue, foundStatus);
}

// Writes the downloaded m_rawContent to destination. Like ParseHTML it needs lbrReady, holds
// lbrBusy while writing, and returns to lbrReady whether it succeeds or fails.
bool ctlLumbro::SaveAs(const QString &destination, VariantBool overwrite)
{
    if (m_status != lbrReady)
        return false;
    const auto keepAlive = weak_from_this().lock();
    const QString source = QStringLiteral("tragget:SaveAs");
    LocalFile file;
    try {
        if (LocalFile::exists(destination) && overwrite != kVariantTrue)
            throw AutomationError(libraryError(kDestinationExists), source, kTextDestinationExists);
        m_status = lbrBusy;
        raiseStatus(QStringLiteral("Saving File"));
        const auto fileError = [&file, &source](bool writing) {
            const int err = file.lastErrno();
            // errno chooses the number. A missing path or a component that is not a folder gives
            // PathNotFound. A full disk or an exceeded quota while writing gives DiskFull.
            // Anything else gives PathFileAccess.
            const qint32 number = err == ENOENT || err == ENOTDIR ? runtime::PathNotFound
                : writing && (err == ENOSPC || err == EDQUOT)     ? runtime::DiskFull
                                                                  : runtime::PathFileAccess;
            return runtime::error(number, source);
        };
        if (!file.create(destination))
            throw fileError(false);
        if (!file.write(m_rawContent))
            throw fileError(true);
        file.close();
        raiseStatus(QStringLiteral("File Saved"));
        m_status = lbrReady;
        return true;
    } catch (const AutomationError &error) {
        file.close();
        // Here any value other than kVariantFalse chooses the Error event, whereas SaveURLAs
        // requires kVariantTrue itself.
        return reportFailure({ error.number(), error.description() }, source,
            m_props.raiseErrorEvent != kVariantFalse, lbrReady);
    }
}

// Returns the content with its leading and trailing spaces cut, each byte read as Latin-1: "
// <html> " gives "<html>". Only ' ' is cut, not tabs or line breaks, and content made only of
// spaces gives an empty string.
QString ctlLumbro::GetRawHTML() const
{
    qsizetype start = 0;
    qsizetype end = m_rawContent.size();
    while (start < end && m_rawContent[start] == ' ')
        ++start;
    while (end > start && m_rawContent[end - 1] == ' ')
        --end;
    return QString::fromLatin1(m_rawContent.constData() + start, end - start);
}

} // namespace tragget
