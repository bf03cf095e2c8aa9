#pragma once

#include "DownloadPrompts.h"
#include "DownloadSession.h"
#include "DownloadView.h"
#include "HttpProtocol.h"
#include "TransferOutcome.h"

#include <functional>

class EventLog;
namespace platform::net {
class SocketControl;
}

// The HTTP side of a transfer, driven by the socket's events: the request on Connect,
// the header and the body on DataArrival, the end on Close or Error.
class HttpTransfer {
public:
    // Called when the transfer fails on this side; the window's logic clears the session.
    using FailureHandler = std::function<void(const QString &message)>;
    // Called when the server has closed the connection after the header.
    using CloseHandler = std::function<void()>;

    HttpTransfer(DownloadSession &session, platform::net::SocketControl &socket, DownloadView &view,
                 DownloadPrompts &prompts, EventLog &log, FailureHandler onFailure, CloseHandler onClosed);

    // Forgets the previous connection's header; called before every connect.
    void prepareConnection() { m_header.reset(); }

    void onConnected();
    void onDataArrival();
    void onClosed();
    void onError(int number, const QString &description);

private:
    bool takeHeader();
    bool writeBody();
    void measureSpeed();
    void fail(const QString &message, const QString &title, DownloadPrompts::Icon icon);

    DownloadSession &m_session;
    platform::net::SocketControl &m_socket;
    DownloadView &m_view;
    DownloadPrompts &m_prompts;
    EventLog &m_log;
    FailureHandler m_onFailure;
    CloseHandler m_onClosed;
    http::ResponseHeaderReader m_header;
};
