#pragma once

#include "InternetConstants.h"
#include "Redirection.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace platform::inet {

class Transfer;

// A URL handle: one GET whose final response headers are in. Read the body with
// readFile, ask for headers with queryInfo, end it with close (or by destroying it).
//
// Closing it before the body is read stops the transfer there: the connection is
// dropped and no more of the body is fetched (this is how a caller stops after the
// headers). It is safe to close or destroy the handle from an event handler that runs
// while one of its own calls waits: that call then fails with error::OperationCancelled.
class UrlRequest {
public:
    ~UrlRequest();
    UrlRequest(const UrlRequest &) = delete;
    UrlRequest &operator=(const UrlRequest &) = delete;

    // HttpQueryInfo. Writes the value of `level` (see query::*) into buffer followed by a
    // zero byte, sets *length to the bytes written without that zero (for RawHeaders:
    // including its zero separators) and, when index is given, advances *index to the
    // next occurrence of a repeated header. Fails, leaving the buffer untouched, with
    // error::HeaderNotFound when there is no such header, or error::InsufficientBuffer
    // when the value and its zero need more than *length bytes (then *length = bytes
    // needed). Response levels answer from the final response only; with
    // query::FlagRequestHeaders, from the request as actually sent last.
    bool queryInfo(quint32 level, char *buffer, quint32 *length, quint32 *index = nullptr) const;

    // The same through a buffer of bufferSize bytes (the control uses 1024): the value's
    // bytes, or nullopt with lastError() set, exactly when the call above would fail.
    std::optional<QByteArray> queryInfo(quint32 level, quint32 bufferSize = 1024) const;

    // InternetReadFile. Waits, dispatching events, until `size` bytes are in or the body
    // ended, then copies them and sets *read (0 = end of the body). Fails with Timeout
    // (receive time-outs), ConnectionAborted (the server closed before Content-Length
    // bytes came), ConnectionReset, OperationCancelled or IncorrectHandleState.
    bool readFile(char *buffer, quint32 size, quint32 *read);

    // The URL of the request finally made, after every redirection (what a browser
    // shows). Also available as queryOption(option::Url).
    QString finalUrl() const;
    // The redirections followed to get there, in order; empty when the first answer was final.
    QList<Redirection> redirections() const;

    // option::Url (the text and a zero), with queryOption's buffer rules.
    bool queryOption(quint32 option, void *buffer, quint32 *length) const;

    // InternetCloseHandle. Later calls fail with error::IncorrectHandleState.
    void close();
    bool isOpen() const;

private:
    friend class InternetSession;
    explicit UrlRequest(std::shared_ptr<Transfer> transfer);

    std::shared_ptr<Transfer> m_transfer;
};

} // namespace platform::inet
