#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

// Servers send "Transfer-Encoding: chunked" even to an HTTP/1.0 request. The size lines
// between the chunks are framing, never file data: this decoder takes them off. It keeps
// no copy of the data and allocates nothing while it runs, since whole files flow through
// it a read at a time, and it bounds what it accepts of a size line, so a peer cannot make
// it buffer without end.
namespace http {

class HttpChunkedDecoder {
public:
    enum class Status { NeedMore, Complete, Invalid, Stopped };

    // A size line (size, extensions and line end) longer than this is not a real server's.
    static constexpr qsizetype kMaxSizeLineBytes = 4096;

    // Decodes the next piece of the raw body. out receives slices of raw: the data of the
    // chunks, in order; when it returns false, decoding stops there (Stopped), as after a
    // failed write. Complete comes with the last chunk (size 0); what follows it (trailer
    // fields, or anything else) is dropped, because no byte of it belongs to the file.
    Status feed(QByteArrayView raw, const std::function<bool(QByteArrayView)> &out);

    bool isComplete() const { return m_state == State::Done; }
    // Why the body was refused, for the message the user sees; set on Invalid.
    const QString &errorText() const { return m_error; }

private:
    enum class State {
        SizeDigits,
        SizeRest,
        SizeLineFeed,
        Data,
        DataCarriageReturn,
        DataLineFeed,
        Done,
        Failed
    };

    Status failWith(const QString &reason);
    // True when the line just ended was the last chunk's.
    bool endSizeLine();

    State m_state = State::SizeDigits;
    qint64 m_remaining = 0; // chunk size being read, then the bytes of the chunk still to come
    int m_sizeDigits = 0;
    qsizetype m_lineBytes = 0;
    bool m_inExtension = false;
    QString m_error;
};

} // namespace http
