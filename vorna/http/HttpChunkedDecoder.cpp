/*
 * Decodes a chunked body with a state machine that carries over between feed calls, so a size line
 * or CR LF may be split anywhere between two pieces. Size lines are read one byte at a time into
 * m_remaining. Chunk data goes to out in the largest slices the input allows, and the zero-size
 * line ends the body. Any framing error moves to Failed, which every later feed reports again.
 */
#include "HttpChunkedDecoder.h"

namespace http {
namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// 15 hex digits are 60 bits: more than any file, and no overflow of a qint64.
constexpr int kMaxSizeDigits = 15;

} // namespace

HttpChunkedDecoder::Status HttpChunkedDecoder::failWith(const QString &reason)
{
    m_state = State::Failed;
    m_error = QStringLiteral("The server's chunked answer is malformed: %1.").arg(reason);
    return Status::Invalid;
}

bool HttpChunkedDecoder::endSizeLine()
{
    m_lineBytes = 0;
    m_sizeDigits = 0;
    m_inExtension = false;
    // A zero size marks the last chunk: Done is reached at the end of that size line, and any
    // bytes after it are not examined.
    m_state = m_remaining == 0 ? State::Done : State::Data;
    return m_state == State::Done;
}

HttpChunkedDecoder::Status HttpChunkedDecoder::feed(
    QByteArrayView raw, const std::function<bool(QByteArrayView)> &out)
{
    qsizetype at = 0;
    while (at < raw.size()) {
        switch (m_state) {
        case State::Done:
            return Status::Complete;
        case State::Failed:
            return Status::Invalid;
        case State::Data: {
            // Passes on as much of the chunk as this input holds. The state is updated before a
            // stop is returned, so a later feed resumes at the right byte.
            const qsizetype take = qsizetype(std::min<qint64>(m_remaining, raw.size() - at));
            const bool goOn = out(raw.sliced(at, take));
            at += take;
            m_remaining -= take;
            if (m_remaining == 0)
                m_state = State::DataCarriageReturn;
            if (!goOn)
                return Status::Stopped;
            continue;
        }
        default:
            break;
        }

        // The framing bytes, one at a time: size lines are short, chunks are long.
        const char c = raw[at++];
        switch (m_state) {
        case State::SizeDigits:
        case State::SizeRest:
        case State::SizeLineFeed:
            // Every byte of a size line counts towards kMaxSizeLineBytes, extensions and CR
            // included, so an endless line fails instead of being read forever.
            if (++m_lineBytes > kMaxSizeLineBytes)
                return failWith(
                    QStringLiteral("a chunk size line is longer than %1 bytes").arg(kMaxSizeLineBytes));
            break;
        default:
            break;
        }
        switch (m_state) {
        case State::SizeDigits:
            if (const int digit = hexValue(c); digit >= 0) {
                if (++m_sizeDigits > kMaxSizeDigits)
                    return failWith(QStringLiteral("a chunk size is too large"));
                // Example: "1a" gives 1, then 1*16+10 = 26 bytes of data to come.
                m_remaining = m_remaining * 16 + digit;
                break;
            }
            if (m_sizeDigits == 0)
                return failWith(QStringLiteral("a chunk size line does not begin with a hexadecimal size"));
            m_state = State::SizeRest;
            [[fallthrough]];
        case State::SizeRest:
            // After the size: blanks, then ";name=value" extensions, which carry nothing we use.
            if (c == '\r') {
                m_state = State::SizeLineFeed;
            } else if (c == '\n') {
                // A bare LF after the size ends the line just as CR LF does.
                if (endSizeLine())
                    return Status::Complete;
            } else if (c == ';') {
                m_inExtension = true;
            } else if (!m_inExtension && c != ' ' && c != '\t') {
                return failWith(QStringLiteral("a chunk size is not a hexadecimal number"));
            } else if (m_inExtension && (static_cast<unsigned char>(c) < 0x20 && c != '\t')) {
                return failWith(QStringLiteral("a chunk extension holds a control character"));
            }
            break;
        case State::SizeLineFeed:
            if (c != '\n')
                return failWith(QStringLiteral("a chunk size line does not end with CR LF"));
            if (endSizeLine())
                return Status::Complete;
            break;
        case State::DataCarriageReturn:
            // After a chunk's data, a bare LF or CR LF may follow; any other byte means the data
            // ran past its size.
            if (c == '\n')
                m_state = State::SizeDigits;
            else if (c == '\r')
                m_state = State::DataLineFeed;
            else
                return failWith(QStringLiteral("a chunk is longer than its size says"));
            break;
        case State::DataLineFeed:
            if (c != '\n')
                return failWith(QStringLiteral("a chunk is not followed by CR LF"));
            m_state = State::SizeDigits;
            break;
        default:
            break;
        }
    }
    switch (m_state) {
    case State::Done:
        return Status::Complete;
    case State::Failed:
        return Status::Invalid;
    default:
        return Status::NeedMore;
    }
}

} // namespace http
