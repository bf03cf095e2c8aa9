#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <functional>

// What the scripted server answers to one request: the pieces are written one by one,
// with a pause before each after the first, so the client sees them as separate reads.
struct ScriptedResponse {
    QList<QByteArray> pieces;
    int pauseMs = 0;
    bool closeAfter = true; // false keeps the connection open, as a stalled server does
    // true ends the connection with a TCP reset (RST) instead of a clean close, once every
    // piece has reached the client; it wins over closeAfter.
    bool resetAfter = false;

    // The whole text cut into pieces of chunkSize bytes.
    static ScriptedResponse inPieces(const QByteArray &whole, int chunkSize, int pauseMs = 30);
    // The bytes, then nothing more: the connection stays open, as a server that stalls.
    static ScriptedResponse stalledAfter(const QByteArray &sent);
    // The bytes, then a TCP reset instead of a clean close.
    static ScriptedResponse resetAfterSending(const QByteArray &sent);
    // A status line, the headers given, an empty line and the body, in one piece.
    static QByteArray response(
        const QByteArray &statusLine, const QList<QByteArray> &headers, const QByteArray &body);
};

// An HTTP server on loopback, on the test's own thread, whose answers each test scripts.
// It reads one request on each connection up to its empty line, records it and plays the
// handler's answer.
class ScriptedHttpServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<ScriptedResponse(const QByteArray &request)>;
    // Also given the request's number, 0 for the first one received, so that a test can
    // answer a first request and the one after it (a resume) differently.
    using IndexedHandler = std::function<ScriptedResponse(const QByteArray &request, int index)>;

    explicit ScriptedHttpServer(Handler handler, QObject *parent = nullptr);
    explicit ScriptedHttpServer(IndexedHandler handler, QObject *parent = nullptr);
    quint16 port() const { return m_server.serverPort(); }
    QString hostAndPort() const;
    // Every request received so far, exactly as its bytes came in.
    const QList<QByteArray> &requests() const { return m_requests; }

private:
    void onNewConnection();
    void play(QTcpSocket *socket, ScriptedResponse response, int index);

    QTcpServer m_server;
    IndexedHandler m_handler;
    QList<QByteArray> m_requests;
};
