/*
 * Cuts the raw bytes after a response header down to the file's bytes, by the framing fixed at
 * construction: a counted length, chunks through the chunked decoder, or everything until the
 * connection closes. Each feed passes file bytes to the caller's sink and reports whether more is
 * needed, the body is whole or invalid, or the sink stopped.
 */
#include "HttpBodyReader.h"

namespace http {

HttpBodyReader::HttpBodyReader(Framing framing, qint64 length)
    : m_framing(framing)
    , m_remaining(framing == Framing::ExactLength ? std::max<qint64>(length, 0) : 0)
{
}

bool HttpBodyReader::isComplete() const
{
    switch (m_framing) {
    case Framing::ExactLength:
        return m_remaining == 0;
    case Framing::Chunked:
        return m_chunks.isComplete();
    case Framing::UntilClose:
        // Without a length only the connection's close can end the body, which completeOnClose
        // reports.
        return false;
    }
    return false;
}

bool HttpBodyReader::completeOnClose() const
{
    return m_framing == Framing::UntilClose || isComplete();
}

HttpBodyReader::Status HttpBodyReader::feed(
    QByteArrayView raw, const std::function<bool(QByteArrayView)> &out)
{
    // Counts what reaches out, whichever framing cut it.
    const auto counted = [this, &out](QByteArrayView piece) {
        m_delivered += piece.size();
        return out(piece);
    };
    switch (m_framing) {
    case Framing::ExactLength: {
        if (m_remaining == 0)
            return Status::Complete;
        // Bytes past the announced length are dropped: with 10 remaining and 25 read, only the
        // first 10 go out.
        const QByteArrayView piece = raw.first(qsizetype(std::min<qint64>(m_remaining, raw.size())));
        if (piece.isEmpty())
            return Status::NeedMore;
        // Both counts move before the sink runs, so a piece the sink refuses still counts as
        // delivered.
        m_remaining -= piece.size();
        if (!counted(piece))
            return Status::Stopped;
        return m_remaining == 0 ? Status::Complete : Status::NeedMore;
    }
    case Framing::Chunked:
        switch (m_chunks.feed(raw, counted)) {
        case HttpChunkedDecoder::Status::NeedMore:
            return Status::NeedMore;
        case HttpChunkedDecoder::Status::Complete:
            return Status::Complete;
        case HttpChunkedDecoder::Status::Invalid:
            return Status::Invalid;
        case HttpChunkedDecoder::Status::Stopped:
            return Status::Stopped;
        }
        break;
    case Framing::UntilClose:
        if (raw.isEmpty())
            return Status::NeedMore;
        return counted(raw) ? Status::NeedMore : Status::Stopped;
    }
    return Status::Invalid;
}

} // namespace http
