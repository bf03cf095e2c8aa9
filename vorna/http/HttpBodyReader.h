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

    // For ExactLength, length is the body's; for Chunked, when given, the chunks must carry
    // exactly that many bytes (a 206 names its part in Content-Range, and a part that
    // ends short or runs long is not the file). UntilClose takes none.
    explicit HttpBodyReader(
        Framing framing = Framing::UntilClose, std::optional<qint64> length = std::nullopt);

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
    const QString &errorText() const { return m_error; }

private:
    Status feedChunks(QByteArrayView raw, const std::function<bool(QByteArrayView)> &out);

    Framing m_framing;
    std::optional<qint64> m_length;
    qint64 m_delivered = 0;
    bool m_failed = false;
    HttpChunkedDecoder m_chunks;
    QString m_error;
};

} // namespace http
