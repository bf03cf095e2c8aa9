// SaveURLAs, SaveAs and GetRawHTML: downloaded bytes where a client wants them.
#include "ctlLumbro.h"

#include "InternetErrorText.h"
#include "LocalFile.h"
#include "LumbroErrors.h"
#include "TraggetTypeLibrary.h"

#include <inet/InternetSession.h>
#include <inet/LastError.h>
#include <inet/UrlRequest.h>

#include <QCoreApplication>

#include <cerrno>

namespace tragget {

using platform::automation::AutomationError;
using platform::inet::InternetSession;
using platform::inet::UrlRequest;

bool ctlLumbro::SaveURLAs(const QString &strURL, const QString &destination, VariantBool overwrite)
{
    const auto keepAlive = weak_from_this().lock();
    const LbrStatus foundStatus = m_status;
    std::unique_ptr<InternetSession> session;
    std::unique_ptr<UrlRequest> request;
    LocalFile file;
    int failedCode = 0;
    std::optional<AutomationError> pending;
    bool result = false;
    try {
        if (LocalFile::exists(destination) && overwrite != kVariantTrue)
            throw AutomationError(kDestinationExists, {}, kTextDestinationExists);
        raiseStatus(QStringLiteral("Opening URL ") + strURL);
        session = openSession();
        if (!session) {
            failedCode = platform::inet::lastError();
        } else {
            request = session->openUrl(strURL);
            if (!request) {
                failedCode = platform::inet::lastError();
                session->close();
                session.reset();
            } else {
                QByteArray buffer(chunkBytes(), '\0');
                raiseStatus(QStringLiteral("Reading URL ") + strURL);
                QByteArray body;
                for (;;) {
                    quint32 count = 0;
                    if (!request->readFile(buffer.data(), quint32(buffer.size()), &count)) {
                        failedCode = platform::inet::lastError();
                        QCoreApplication::processEvents();
                        break;
                    }
                    if (count == 0) {
                        QCoreApplication::processEvents();
                        break;
                    }
                    if (buffer.contains(kNotFoundMarker))
                        throw AutomationError(kNotFoundPage, {},
                                              QStringLiteral("File not found message returned by the server\r\n"
                                                             "Destination file corrupted"));
                    body.append(buffer.constData(), count);
                    QCoreApplication::processEvents();
                }
                // Also after a failed read: what came before the failure is kept.
                if (!file.create(destination))
                    throw AutomationError(file.lastError(), {},
                                          QStringLiteral("Unable to create file ") + destination);
                if (!file.write(body))
                    throw AutomationError(file.lastError(), {}, QStringLiteral("Error writing to disk"));
                file.close();
                request->close();
                request.reset();
                raiseStatus(QStringLiteral("Read URL ") + strURL + QStringLiteral(" OK"));
            }
        }
        if (session) {
            session->close();
            session.reset();
        }
        result = failedCode == 0;
    } catch (const AutomationError &error) {
        pending = error;
    }

    m_status = foundStatus;
    if (!pending && failedCode == 0)
        return result;
    file.close();
    if (request)
        request->close();
    if (session)
        session->close();
    raiseStatus(QStringLiteral("Error"));
    qint32 number = 0;
    QString description;
    if (pending) {
        number = libraryError(pending->number());
        description = pending->description();
    } else {
        number = failedCode;
        description = InternetErrorText(failedCode);
    }
    // Only VARIANT_TRUE itself chooses the Error event here.
    if (m_props.raiseErrorEvent == kVariantTrue) {
        raiseErrorEvent(number, description);
        return false;
    }
    throw AutomationError(number, QStringLiteral("tragget:SaveURLAs"), description);
}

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
            const qint32 number = err == ENOENT || err == ENOTDIR ? runtime::PathNotFound
                                : writing && (err == ENOSPC || err == EDQUOT) ? runtime::DiskFull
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
        raiseStatus(QStringLiteral("Error"));
        m_status = lbrReady;
        if (m_props.raiseErrorEvent != kVariantFalse) {
            raiseErrorEvent(error.number(), error.description());
            return false;
        }
        throw;
    }
}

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
