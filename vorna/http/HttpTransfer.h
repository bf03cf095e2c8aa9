#pragma once

#include "DownloadRequest.h"
#include "DownloadSession.h"
#include "DownloadWriter.h"
#include "HttpAnswer.h"
#include "HttpAuthentication.h"
#include "HttpBodyReader.h"
#include "HttpProtocol.h"
#include "RatePacer.h"
#include "TransferOutcome.h"

#include <QTimer>

#include <functional>
#include <optional>

class EventLog;
namespace platform::file {
class TargetFile;
}
namespace platform::net {
class SocketControl;
}

// The HTTP side of a transfer, driven by the socket's events: the request on Connect,
// the header and the body on DataArrival, the end on Close or Error. Every answer is read
// on its own, checked against what was asked, and its body goes straight to the target
// file; the transfer ends once, through the end handler.
class HttpTransfer {
public:
    using EndHandler = std::function<void(const TransferEnd &end)>;
    using NameHandler = std::function<void(const QString &name)>;
    // Told each accepted answer before a byte of it is written, with its header: the one
    // place that may still set where this connection stops (stopAt).
    using AcceptHandler = std::function<void(const http::AnswerVerdict &verdict, const QByteArray &header)>;
    // Told where the written part ends after each read, in place of the session's count:
    // the figures of a file fetched over several connections are the sum of theirs.
    using ProgressHandler = std::function<void(qint64 writtenEnd)>;

    HttpTransfer(
        DownloadSession &session, platform::net::SocketControl &socket, EventLog &log, EndHandler onEnded);

    // Starts the exchange of one connection for request into target. With no byte from the
    // server for timeoutSeconds (connecting included) the transfer ends as interrupted.
    void begin(const DownloadRequest &request, platform::file::TargetFile &target, int timeoutSeconds);
    // Forgets the connection (pause, stop): nothing more is read, written or reported.
    void abandon();
    // Told the name an accepted answer gives the file, when it gives one.
    void setNameHandler(NameHandler onNamed) { m_onNamed = std::move(onNamed); }
    void setAcceptHandler(AcceptHandler onAccepted) { m_onAccepted = std::move(onAccepted); }
    void setProgressHandler(ProgressHandler onProgress) { m_onProgress = std::move(onProgress); }
    // The connection ends as completed once the file is written up to end (exclusive), even
    // when the server would send more: another connection fetches what lies beyond. A
    // connection that stops short of the file's end sums nothing; whoever runs the pieces
    // sums the file once it is whole. An end the writer has reached already ends the
    // connection at once (from the event loop), without waiting for the server's next bytes.
    void stopAt(qint64 end);
    // Sees each run of the answer's bytes once it is on disk, on the writing thread.
    void observeWrites(platform::file::QueuedFileWriter::WrittenObserver observer)
    {
        m_observer = std::move(observer);
    }
    bool isActive() const { return m_target != nullptr; }

    void onConnected();
    void onDataArrival();
    void onClosed();
    void onError(int number, const QString &description);

private:
    // Reads on as far as the writer has room and the limits allow.
    void readOn();
    // Takes at most maxBytes (all when negative) of what the socket holds.
    void takeData(qint64 maxBytes = -1);
    // Takes what is still unread in the socket: the peer's close may come while the
    // transfer waits for the disk.
    void takeRest();
    bool takeHeader();
    void takeServerName();
    // A 401 (407) that the request's login (the proxy's) can answer: the challenge is
    // taken and the request goes again on a new connection. False when the login cannot help.
    bool answerChallenge();
    void reconnect();
    // The request as this connection sends it: with the login's credentials once the
    // server has asked for them.
    QByteArray requestText();
    // The words for a server that asked for a login, with or without one given.
    QString loginRefusedText() const;
    void takeBody(QByteArrayView bytes);
    void onInactive();
    TransferEnd impossibleSize() const;
    void end(const TransferEnd &end);
    QString progressText() const;

    DownloadSession &m_session;
    DownloadRequest m_request; // the running attempt's
    platform::net::SocketControl &m_socket;
    EventLog &m_log;
    EndHandler m_onEnded;
    NameHandler m_onNamed;
    AcceptHandler m_onAccepted;
    ProgressHandler m_onProgress;
    qint64 m_stopAt = 0; // 0: at the end of the answer
    platform::file::QueuedFileWriter::WrittenObserver m_observer;
    platform::file::TargetFile *m_target = nullptr;
    QByteArray m_read; // each read's bytes, in storage kept between reads
    http::ResponseHeaderReader m_header;
    std::optional<http::HttpBodyReader> m_body;
    std::optional<DownloadWriter> m_writer;
    bool m_checkReported = false;
    bool m_connected = false; // this connection was made (and its request sent)
    QTimer m_inactivity;
    http::LoginExchange m_serverLogin { http::LoginExchange::Party::Server };
    http::LoginExchange m_proxyLogin { http::LoginExchange::Party::Proxy };
    int m_challengesTaken = 0; // in this attempt: a server that asks on and on is refused
    int m_timeoutSeconds = 30;
    RatePacer m_pacer { &m_inactivity, [this] { readOn(); } };
};
