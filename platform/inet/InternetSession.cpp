/*
 * Holds an internet session's settings and turns each openUrl call into a Transfer on the
 * session's CurlMulti, wrapped in a UrlRequest. Options are 32-bit numbers or texts kept in
 * members and copied into Transfer::Settings at openUrl, so a changed option affects only later
 * requests. Weak pointers to transfers let cancel() close those still alive without owning them.
 * After close(), the option calls and openUrl fail with IncorrectHandleState, while cancel() still
 * works.
 */
#include "InternetSession.h"

#include "CurlFence.h"
#include "CurlMulti.h"
#include "LastError.h"
#include "Transfer.h"
#include "UrlRequest.h"

#include <cstring>

namespace platform::inet {

namespace {

// Copies bytes and a terminating zero into the caller's buffer under the buffer rules of
// the option queries.
bool copyOut(const QByteArray &bytes, bool terminate, void *buffer, quint32 *length)
{
    // A null buffer or one shorter than needed is the size probe: *length gets the full size,
    // including the zero for text, and the call fails with InsufficientBuffer. On success *length
    // excludes the zero, so agent "abc" needs 4 and returns 3.
    if (!length) {
        setLastError(error::InvalidParameter);
        return false;
    }
    const quint32 needed = quint32(bytes.size()) + (terminate ? 1 : 0);
    if (!buffer || *length < needed) {
        *length = needed;
        setLastError(error::InsufficientBuffer);
        return false;
    }
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    if (terminate)
        static_cast<char *>(buffer)[bytes.size()] = '\0';
    *length = quint32(bytes.size());
    return true;
}

QByteArray asBytes(quint32 value)
{
    // The four bytes of the value in the machine's own order, as a caller's 32-bit buffer holds
    // them.
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

} // namespace

std::unique_ptr<InternetSession> InternetSession::open(const QString &agent)
{
    // A line break in the agent would end the header and start one of the caller's choosing.
    if (agent.contains(u'\r') || agent.contains(u'\n')) {
        setLastError(error::InvalidParameter);
        return nullptr;
    }
    // Any failure here, including a failed global libcurl initialisation, is reported as
    // OutOfHandles.
    std::shared_ptr<CurlMulti> multi = CurlMulti::create();
    if (!multi) {
        setLastError(error::OutOfHandles);
        return nullptr;
    }
    return std::unique_ptr<InternetSession>(new InternetSession(agent, std::move(multi)));
}

InternetSession::InternetSession(const QString &agent, std::shared_ptr<CurlMulti> multi)
    : m_agent(agent)
    , m_multi(std::move(multi))
{
}

InternetSession::~InternetSession() = default;

bool InternetSession::setOption(quint32 option, const void *value, quint32 length)
{
    // The checks run in order: closed state first, then the option number, then the length. An
    // unknown option with a bad length therefore reports InvalidOption.
    if (!m_open) {
        setLastError(error::IncorrectHandleState);
        return false;
    }
    quint32 *target = nullptr;
    switch (option) {
    case option::ConnectTimeout:
        target = &m_connectTimeout;
        break;
    case option::ConnectRetries:
        target = &m_connectRetries;
        break;
    case option::SendTimeout:
        target = &m_sendTimeout;
        break;
    case option::ReceiveTimeout:
        target = &m_receiveTimeout;
        break;
    case option::DataSendTimeout:
        target = &m_dataSendTimeout;
        break;
    case option::DataReceiveTimeout:
        target = &m_dataReceiveTimeout;
        break;
    default:
        setLastError(error::InvalidOption);
        return false;
    }
    if (length != sizeof(quint32) || !value) {
        setLastError(error::BadOptionLength);
        return false;
    }
    // Copying the bytes reads the value without value needing quint32 alignment.
    std::memcpy(target, value, sizeof(quint32));
    return true;
}

bool InternetSession::setOption(quint32 option, quint32 value)
{
    // Goes through the same state, option and length checks as the pointer form.
    return setOption(option, &value, sizeof value);
}

bool InternetSession::setTextOption(quint32 option, const QString &value)
{
    if (!m_open) {
        setLastError(error::IncorrectHandleState);
        return false;
    }
    switch (option) {
    case option::Proxy:
        // The text is stored unchecked and reaches a transfer only through Transfer::Settings at
        // the next openUrl.
        m_proxy = value;
        return true;
    case option::CaFile:
        m_caFile = value;
        return true;
    default:
        setLastError(error::InvalidOption);
        return false;
    }
}

bool InternetSession::queryOption(quint32 option, void *buffer, quint32 *length) const
{
    if (!m_open) {
        setLastError(error::IncorrectHandleState);
        return false;
    }
    switch (option) {
    case option::ConnectTimeout:
        return copyOut(asBytes(m_connectTimeout), false, buffer, length);
    case option::ConnectRetries:
        return copyOut(asBytes(m_connectRetries), false, buffer, length);
    case option::SendTimeout:
        return copyOut(asBytes(m_sendTimeout), false, buffer, length);
    case option::ReceiveTimeout:
        return copyOut(asBytes(m_receiveTimeout), false, buffer, length);
    case option::DataSendTimeout:
        return copyOut(asBytes(m_dataSendTimeout), false, buffer, length);
    case option::DataReceiveTimeout:
        return copyOut(asBytes(m_dataReceiveTimeout), false, buffer, length);
    case option::Version: {
        const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
        // version_num packs major, minor and patch one byte each, so 0x080B02 gives 8 and 11.
        const quint32 major = (info->version_num >> 16) & 0xff;
        const quint32 minor = (info->version_num >> 8) & 0xff;
        // The answer is 8 bytes, so a 4-byte buffer gets InsufficientBuffer with *length 8.
        return copyOut(asBytes(major) + asBytes(minor), false, buffer, length);
    }
    case option::UserAgent:
        return copyOut(m_agent.toUtf8(), true, buffer, length);
    default:
        setLastError(error::InvalidOption);
        return false;
    }
}

std::optional<quint32> InternetSession::queryOption(quint32 option) const
{
    quint32 value = 0;
    quint32 length = sizeof value;
    // The two options whose value is not one 32-bit number are refused before querying, because
    // they could not fit value.
    if (option == option::Version || option == option::UserAgent) {
        setLastError(error::BadOptionLength);
        return std::nullopt;
    }
    if (!queryOption(option, &value, &length))
        return std::nullopt;
    return value;
}

QString InternetSession::agent() const
{
    return m_agent;
}

std::unique_ptr<UrlRequest> InternetSession::openUrl(
    const QString &url, quint32 flags, const QByteArray &headers)
{
    if (!m_open) {
        setLastError(error::IncorrectHandleState);
        return nullptr;
    }
    Transfer::Settings settings;
    settings.agent = m_agent;
    settings.connectTimeout = m_connectTimeout;
    settings.connectRetries = m_connectRetries;
    settings.sendTimeout = m_sendTimeout;
    settings.receiveTimeout = m_receiveTimeout;
    settings.dataSendTimeout = m_dataSendTimeout;
    settings.dataReceiveTimeout = m_dataReceiveTimeout;
    settings.flags = flags;
    settings.extraHeaders = headers;
    settings.proxy = m_proxy;
    settings.caFile = m_caFile;
    // Held here too: a handler that runs during the wait may close this session.
    auto transfer = std::make_shared<Transfer>(m_multi, std::move(settings));
    // Expired entries are pruned on each open, so the list grows only with live transfers. Adding
    // the transfer before open() lets cancel() reach it while open() runs.
    std::erase_if(m_transfers, [](const std::weak_ptr<Transfer> &held) { return held.expired(); });
    m_transfers.push_back(transfer);
    // A failed open returns null, and its expired entry is pruned by a later openUrl.
    if (!transfer->open(url))
        return nullptr;
    return std::unique_ptr<UrlRequest>(new UrlRequest(std::move(transfer)));
}

void InternetSession::cancel()
{
    // A copy: closing a transfer runs no handler, but the list is this object's own.
    const std::vector<std::weak_ptr<Transfer>> transfers = m_transfers;
    for (const std::weak_ptr<Transfer> &held : transfers) {
        if (const std::shared_ptr<Transfer> transfer = held.lock())
            transfer->close();
    }
}

void InternetSession::close()
{
    // Only marks the session closed: transfers already opened keep running, and cancel() still
    // reaches them.
    m_open = false;
}

} // namespace platform::inet
