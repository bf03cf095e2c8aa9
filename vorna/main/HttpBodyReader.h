#pragma once

#include "HttpChunkedDecoder.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// Turns the raw bytes after a response header into the bytes of the file, and says when
// the file is whole. The answer's framing decides both: a server may send more than its
// Content-Length, frame the body in chunks, or give no length at all, and in none of
// these cases may framing bytes reach the file or a cut-off body pass as complete.
namespace http {

class HttpBodyReader {
public:
    enum class Framing {
        ExactLength, // Content-Length: that many bytes are the file, anything beyond is dropped
        Chunked, // Transfer-Encoding: chunked
        UntilClose, // no length: only a clean close of the connection ends the body
    };
    enum class Status { NeedMore, Complete, Invalid, Stopped };

    // length counts for ExactLength only.
    explicit HttpBodyReader(Framing framing = Framing::UntilClose, qint64 length = 0);

    // Takes the next raw bytes of the body. out receives slices of raw (no copy) holding
    // the file's bytes in order; it may return false to stop at once (Stopped), as after
    // a failed write. Once Complete, every later byte is dropped.
    Status feed(QByteArrayView raw, const std::function<bool(QByteArrayView)> &out);

    Framing framing() const { return m_framing; }
    bool isComplete() const;
    // True when a clean close of the connection leaves the file whole: for a body without
    // length, or one already complete. For any other a close means the body was cut off.
    bool completeOnClose() const;
    // The file bytes passed to out so far.
    qint64 delivered() const { return m_delivered; }
    // Why the body was refused; set when feed returned Invalid.
    QString errorText() const { return m_chunks.errorText(); }

private:
    Framing m_framing;
    qint64 m_remaining;
    qint64 m_delivered = 0;
    HttpChunkedDecoder m_chunks;
};

} // namespace http
