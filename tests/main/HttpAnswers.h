#pragma once

// Answers of a scripted HTTP server that the download tests share: content, a whole
// answer, a part from a range, and a server that honours ranges.

#include "servers/ScriptedHttpServer.h"

#include <QByteArray>

#include <algorithm>

namespace httpanswers {

inline QByteArray body(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 251) & 0xff);
    return data;
}

inline QByteArray okResponse(const QByteArray &content, const QByteArray &status = "HTTP/1.0 200 OK")
{
    return ScriptedResponse::response(status,
        { "Content-Type: application/octet-stream", "Content-Length: " + QByteArray::number(content.size()) },
        content);
}

// The "Range: bytes=N-" of a request, or -1.
inline qint64 rangeStart(const QByteArray &request)
{
    const qsizetype at = request.indexOf("Range: bytes=");
    if (at < 0)
        return -1;
    return request.mid(at + 13, request.indexOf('-', at + 13) - at - 13).toLongLong();
}

// The last byte of a "Range: bytes=N-M" of a request, or -1 for an open range or none.
inline qint64 rangeLast(const QByteArray &request)
{
    const qsizetype at = request.indexOf("Range: bytes=");
    if (at < 0)
        return -1;
    const qsizetype dash = request.indexOf('-', at + 13);
    const QByteArray last = request.mid(dash + 1, request.indexOf('\r', dash) - dash - 1);
    return last.isEmpty() ? -1 : last.toLongLong();
}

// A 206 answer with the part of content from offset on (up to last, when it is given), as a
// server that honours ranges sends it.
inline QByteArray partialResponse(const QByteArray &content, qint64 from, qint64 last = -1)
{
    const qint64 end = last < 0 ? content.size() - 1 : std::min<qint64>(last, content.size() - 1);
    const QByteArray part = content.mid(from, end - from + 1);
    return ScriptedResponse::response("HTTP/1.0 206 Partial Content",
        { "Content-Type: application/octet-stream", "Content-Length: " + QByteArray::number(part.size()),
            "Content-Range: bytes " + QByteArray::number(from) + "-" + QByteArray::number(end) + "/"
                + QByteArray::number(content.size()) },
        part);
}

// The answer to request (the whole content, or the part a range asks for), cut after the
// byte at offset end of content: a server that drops the connection there.
inline QByteArray answerUpTo(const QByteArray &content, const QByteArray &request, qint64 end)
{
    const qint64 from = rangeStart(request);
    const QByteArray whole = from < 0 ? okResponse(content) : partialResponse(content, from);
    return whole.left(whole.size() - (content.size() - end));
}

// Serves content, answering a range with 206 and the rest of the content.
inline ScriptedHttpServer::Handler rangeServer(const QByteArray &content, int chunk = 0, int pauseMs = 0)
{
    return [content, chunk, pauseMs](const QByteArray &request) {
        const qint64 from = rangeStart(request);
        const QByteArray whole
            = from < 0 ? okResponse(content) : partialResponse(content, from, rangeLast(request));
        return chunk > 0 ? ScriptedResponse::inPieces(whole, chunk, pauseMs) : ScriptedResponse { { whole } };
    };
}

} // namespace httpanswers
