/*
 * Cuts the bytes after a response header down to the file's bytes, using the framing chosen at
 * construction, and counts what it passes on in m_delivered. ExactLength slices each feed at the
 * remaining length. Chunked hands the framing to HttpChunkedDecoder and checks the total against
 * an announced length. UntilClose passes everything on. A failure sticks: once feed has returned
 * Invalid, every later call does too.
 */
#include "HttpBodyReader.h"

namespace http {

HttpBodyReader::HttpBodyReader(Framing framing, std::optional<qint64> length)
    : m_framing(framing)
    , m_length(framing == Framing::UntilClose ? std::nullopt : length)
{
    // An ExactLength with no length, or a negative one, becomes 0, so it is complete before any
    // byte arrives.
    if (m_framing == Framing::ExactLength)
        m_length = std::max<qint64>(m_length.value_or(0), 0);
}

bool HttpBodyReader::isComplete() const
{
    switch (m_framing) {
    case Framing::ExactLength:
        return m_delivered == *m_length;
    case Framing::Chunked:
        return !m_failed && m_chunks.isComplete();
    case Framing::UntilClose:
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
    if (m_failed)
        return Status::Invalid;
    switch (m_framing) {
    case Framing::ExactLength: {
        // Only the bytes still owed are passed on. With 100 announced, 90 delivered and 25
        // arriving, 10 go out and 15 are dropped.
        const QByteArrayView piece
            = raw.first(qsizetype(std::min<qint64>(*m_length - m_delivered, raw.size())));
        if (!piece.isEmpty()) {
            m_delivered += piece.size();
            if (!out(piece))
                return Status::Stopped;
        }
        return isComplete() ? Status::Complete : Status::NeedMore;
    }
    case Framing::Chunked:
        return feedChunks(raw, out);
    case Framing::UntilClose:
        if (raw.isEmpty())
            return Status::NeedMore;
        m_delivered += raw.size();
        return out(raw) ? Status::NeedMore : Status::Stopped;
    }
    return Status::Invalid;
}

HttpBodyReader::Status HttpBodyReader::feedChunks(
    QByteArrayView raw, const std::function<bool(QByteArrayView)> &out)
{
    bool tooLong = false;
    const auto counted = [&](QByteArrayView piece) {
        // Of a part longer than announced, not one byte past the announced length is written.
        if (m_length && piece.size() > *m_length - m_delivered) {
            piece = piece.first(qsizetype(*m_length - m_delivered));
            tooLong = true;
        }
        m_delivered += piece.size();
        return (piece.isEmpty() || out(piece)) && !tooLong;
    };
    const HttpChunkedDecoder::Status status = m_chunks.feed(raw, counted);
    const auto failWith = [this](const QString &error) {
        m_failed = true;
        m_error = error;
        return Status::Invalid;
    };
    // A part that runs past the announced length, or a last chunk that leaves it short, is refused
    // even when the chunks themselves were well formed. This check comes before the switch, so a
    // stop caused by tooLong is reported as Invalid, not Stopped.
    if (tooLong || (status == HttpChunkedDecoder::Status::Complete && m_length && m_delivered != *m_length))
        return failWith(QStringLiteral("The server's chunked answer does not hold the %1 bytes it announced.")
                            .arg(*m_length));
    switch (status) {
    case HttpChunkedDecoder::Status::NeedMore:
        return Status::NeedMore;
    case HttpChunkedDecoder::Status::Complete:
        return Status::Complete;
    case HttpChunkedDecoder::Status::Invalid:
        return failWith(m_chunks.errorText());
    case HttpChunkedDecoder::Status::Stopped:
        return Status::Stopped;
    }
    return Status::Invalid;
}

} // namespace http
