#pragma once

#include "InternetConstants.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace platform::inet {

class CurlMulti;
class Transfer;
class UrlRequest;

// A root handle: the agent, the time-out and retry options, and the requests opened
// through it. Lives on the Qt GUI thread; every wait inside its calls keeps dispatching
// the thread's events (a QCoreApplication must exist).
//
// Handles are independent: closing or destroying the session does not end the URL
// handles it opened, and the order in which they are closed does not matter.
class InternetSession {
public:
    // Opens a root handle with the given agent (sent as "User-Agent"; empty sends none).
    // The system's proxy settings (http_proxy, https_proxy, no_proxy) apply. Returns null
    // and sets lastError() when the client library cannot be set up, or InvalidParameter
    // when the agent holds a CR or LF (it would add request headers).
    static std::unique_ptr<InternetSession> open(const QString &agent);

    ~InternetSession();
    InternetSession(const InternetSession &) = delete;
    InternetSession &operator=(const InternetSession &) = delete;

    // Sets a 32-bit option (option::ConnectTimeout ... option::DataReceiveTimeout). The
    // value applies to URLs opened afterwards. Fails with error::InvalidOption for another
    // option, error::BadOptionLength when length is not 4, IncorrectHandleState when closed.
    bool setOption(quint32 option, const void *value, quint32 length);
    bool setOption(quint32 option, quint32 value);
    // Sets a text option (option::Proxy, option::CaFile) for URLs opened afterwards.
    // Fails with error::InvalidOption for another option, IncorrectHandleState when closed.
    bool setTextOption(quint32 option, const QString &value);

    // Reads an option into buffer: the six 32-bit options (their defaults before a set:
    // 60000 ms connect, 5 retries, 0 for the rest: no limit), option::Version (8 bytes:
    // major and minor of libcurl), option::UserAgent (the text and a zero). On a too
    // small buffer: error::InsufficientBuffer with *length = the size needed.
    bool queryOption(quint32 option, void *buffer, quint32 *length) const;
    std::optional<quint32> queryOption(quint32 option) const;

    QString agent() const;

    // Opens an http or https URL with GET. Redirections are followed inside the call; it
    // returns once the final response's status line and headers are in (the body is not
    // read yet), dispatching events meanwhile. `flags` may hold flag::Reload. `headers`
    // are extra request lines ("Name: value", separated by CR LF), usually none.
    // Returns null and sets lastError() on failure: error::InvalidUrl, UnrecognizedScheme
    // (also for ftp: and a URL without scheme), NameNotResolved, CannotConnect (after the
    // retries), Timeout, ConnectionAborted/Reset, InvalidServerResponse, RedirectFailed,
    // SecurityChannelError, InvalidCa, IncorrectHandleState (session closed).
    std::unique_ptr<UrlRequest> openUrl(
        const QString &url, quint32 flags = flag::Reload, const QByteArray &headers = {});

    // Ends every request opened through this session that is still open, at once: an
    // openUrl or readFile waiting on one fails with error::OperationCancelled and its
    // connection is dropped. Safe from an event handler that runs inside such a wait.
    void cancel();

    // InternetCloseHandle. Later calls fail with error::IncorrectHandleState.
    void close();
    bool isOpen() const { return m_open; }

private:
    explicit InternetSession(const QString &agent, std::shared_ptr<CurlMulti> multi);

    QString m_agent;
    std::shared_ptr<CurlMulti> m_multi;
    bool m_open = true;
    quint32 m_connectTimeout = 60000;
    quint32 m_connectRetries = 5;
    quint32 m_sendTimeout = 0;
    quint32 m_receiveTimeout = 0;
    quint32 m_dataSendTimeout = 0;
    quint32 m_dataReceiveTimeout = 0;
    std::optional<QString> m_proxy;
    QString m_caFile;
    std::vector<std::weak_ptr<Transfer>> m_transfers; // for cancel()
};

} // namespace platform::inet
