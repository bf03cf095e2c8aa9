/*
 * Forwards each call of the URL handle to the shared Transfer that does the work: header queries
 * to its HeaderQuery, reads to its read, close and isOpen to its state. The handle checks only
 * that the transfer is open and, for queryOption, the option and buffer rules; otherwise the
 * transfer sets lastError().
 */
#include "UrlRequest.h"

#include "LastError.h"
#include "Transfer.h"

#include <cstring>

namespace platform::inet {

UrlRequest::UrlRequest(std::shared_ptr<Transfer> transfer)
    : m_transfer(std::move(transfer))
{
}

UrlRequest::~UrlRequest()
{
    close();
}

bool UrlRequest::queryInfo(quint32 level, char *buffer, quint32 *length, quint32 *index) const
{
    if (!m_transfer->isOpen()) {
        setLastError(error::IncorrectHandleState);
        return false;
    }
    return m_transfer->headers().query(level, buffer, length, index);
}

std::optional<QByteArray> UrlRequest::queryInfo(quint32 level, quint32 bufferSize) const
{
    QByteArray buffer(qsizetype(bufferSize), '\0');
    quint32 length = bufferSize;
    if (!queryInfo(level, buffer.data(), &length))
        return std::nullopt;
    // On success length counts the bytes without the trailing zero, so truncating drops that zero
    // and the unused room.
    buffer.truncate(qsizetype(length));
    return buffer;
}

bool UrlRequest::readFile(char *buffer, quint32 size, quint32 *read)
{
    // A handler running inside the wait may destroy this object; the transfer outlives it.
    const std::shared_ptr<Transfer> transfer = m_transfer;
    return transfer->read(buffer, size, read);
}

QString UrlRequest::finalUrl() const
{
    return m_transfer->finalUrl();
}

QList<Redirection> UrlRequest::redirections() const
{
    return m_transfer->redirections();
}

bool UrlRequest::queryOption(quint32 option, void *buffer, quint32 *length) const
{
    if (!m_transfer->isOpen()) {
        setLastError(error::IncorrectHandleState);
        return false;
    }
    if (option != option::Url) {
        setLastError(error::InvalidOption);
        return false;
    }
    if (!length) {
        setLastError(error::InvalidParameter);
        return false;
    }
    const QByteArray url = m_transfer->finalUrl().toUtf8();
    const quint32 needed = quint32(url.size()) + 1;
    // needed counts the zero byte: an 18-byte final URL needs 19, and on success *length is set
    // back to 18.
    if (!buffer || *length < needed) {
        *length = needed;
        setLastError(error::InsufficientBuffer);
        return false;
    }
    std::memcpy(buffer, url.constData(), size_t(url.size()) + 1);
    *length = quint32(url.size());
    return true;
}

void UrlRequest::close()
{
    // Only the transfer is closed; the handle keeps its reference, so later calls see it closed.
    m_transfer->close();
}

bool UrlRequest::isOpen() const
{
    return m_transfer->isOpen();
}

} // namespace platform::inet
