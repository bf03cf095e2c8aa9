#pragma once

#include "CurlMulti.h"
#include "HeaderQuery.h"
#include "Redirection.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform::inet {

// One GET through libcurl's easy handle inside a CurlMulti: it collects the header block
// of every response and keeps the final one, records the bytes of each request as sent,
// buffers the body (pausing libcurl when the reader falls behind) and enforces the
// time-outs that libcurl does not know. Its waits dispatch the thread's events.
class Transfer : public CurlMulti::Client {
public:
    struct Settings {
        QString agent;
        quint32 connectTimeout = 0;
        quint32 connectRetries = 0;
        quint32 sendTimeout = 0;
        quint32 receiveTimeout = 0;
        quint32 dataSendTimeout = 0;
        quint32 dataReceiveTimeout = 0;
        quint32 flags = 0;
        QByteArray extraHeaders;
        std::optional<QString> proxy; // unset: the system's proxy settings
        QString caFile; // trusted beside the system's authorities
    };

    Transfer(std::shared_ptr<CurlMulti> multi, Settings settings);
    ~Transfer();
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    // Starts the request and waits for the final response's headers; false with
    // lastError() set on failure.
    bool open(const QString &url);
    bool read(char *buffer, quint32 size, quint32 *count);
    const HeaderQuery &headers() const { return m_query; }
    QString finalUrl() const { return m_finalUrl; }
    const QList<Redirection> &redirections() const { return m_redirections; }
    void close();
    bool isOpen() const { return m_open; }

    // From libcurl's callbacks (in the .cpp).
    size_t onHeaderLine(const char *data, size_t size);
    size_t onBody(const char *data, size_t size);
    void onRequestSent(const char *data, size_t size);
    void onRequestStarts();
    void transferDone(int curlCode) override;

private:
    // Redirected: the rest of a redirection's answer comes in, then libcurl connects for
    // the next request. Silence there is bounded as while receiving.
    enum class Phase { Connecting, Sending, Receiving, Redirected };

    bool configure(const QByteArray &url);
    bool wait(const std::function<bool()> &ready);
    void abort(int error);
    void endHeaderBlock();
    void takeFinalBlock();
    void resetResponse();
    void resumeIfRoom();
    qsizetype available() const { return m_body.size() - m_bodyPos; }
    // Moves up to size buffered bytes into buffer; returns how many.
    qsizetype takeBuffered(char *buffer, qsizetype size);
    quint32 limitNow() const;

    std::shared_ptr<CurlMulti> m_multi;
    Settings m_settings;
    void *m_easy = nullptr;
    void *m_headerList = nullptr;
    bool m_open = true;
    bool m_done = false;
    int m_error = 0;
    Phase m_phase = Phase::Connecting;
    QElapsedTimer m_activity;
    quint32 m_retriesLeft = 0;

    QByteArray m_block; // the header block being received
    QByteArray m_finalBlock;
    bool m_headersFinal = false;
    bool m_redirecting = false; // a redirection is being followed
    QByteArray m_request; // the bytes of the latest request as sent
    HeaderQuery m_query;
    QString m_finalUrl;
    QList<Redirection> m_redirections;

    QByteArray m_body; // bytes no reader has taken yet
    qsizetype m_bodyPos = 0;
    // The caller's buffer while a read waits with nothing buffered: bytes go there directly.
    struct Reader {
        char *buffer = nullptr;
        qsizetype size = 0;
        qsizetype filled = 0;
    };
    Reader m_reader;
    qsizetype m_highWater = 1 << 20;
    bool m_paused = false;
};

} // namespace platform::inet
