#include "FtpReply.h"

namespace ftpreply {
namespace {

bool startsWithCode(const QByteArray &text, qsizetype at)
{
    if (text.size() < at + 3)
        return false;
    for (qsizetype i = at; i < at + 3; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

} // namespace

int code(const QByteArray &text)
{
    if (!startsWithCode(text, 0))
        return 0;
    return (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
}

qsizetype completeLength(const QByteArray &buffer)
{
    ReplyBuffer replies;
    replies.append(buffer);
    return replies.takeComplete().size();
}

QByteArray takeComplete(QByteArray &buffer)
{
    const QByteArray reply = buffer.left(completeLength(buffer));
    buffer.remove(0, reply.size());
    return reply;
}

void ReplyBuffer::append(QByteArrayView bytes)
{
    m_bytes.append(bytes);
    if (m_complete == 0)
        scan();
}

QByteArray ReplyBuffer::takeComplete()
{
    const QByteArray reply = m_bytes.left(m_complete);
    m_bytes.remove(0, m_complete);
    m_lineStart = 0;
    m_searchFrom = 0;
    m_closing.clear();
    m_complete = 0;
    scan();
    return reply;
}

void ReplyBuffer::clear()
{
    m_bytes.clear();
    m_lineStart = 0;
    m_searchFrom = 0;
    m_closing.clear();
    m_complete = 0;
}

void ReplyBuffer::scan()
{
    for (;;) {
        const qsizetype lineEnd = m_bytes.indexOf("\r\n", m_searchFrom);
        if (lineEnd < 0) {
            // A CR at the very end may be the first half of the line end still to come.
            m_searchFrom = qMax(m_lineStart, m_bytes.size() - 1);
            return;
        }
        if (m_lineStart == 0) {
            const bool multiLine = startsWithCode(m_bytes, 0) && m_bytes.size() > 3 && m_bytes[3] == '-';
            if (!multiLine) {
                m_complete = lineEnd + 2;
                return;
            }
            // RFC 959: the reply ends with a line that starts with the same code and a blank.
            m_closing = m_bytes.left(3) + ' ';
        } else if (QByteArrayView(m_bytes).sliced(m_lineStart).startsWith(m_closing)) {
            m_complete = lineEnd + 2;
            return;
        }
        m_lineStart = lineEnd + 2;
        m_searchFrom = m_lineStart;
    }
}

QByteArray echo(const QByteArray &chunk)
{
    if (chunk.endsWith("\r\n"))
        return chunk;
    // A chunk of one character (a lone line end split off) has nothing of its own to log.
    if (chunk.size() < 2)
        return chunk == "\r" || chunk == "\n" ? QByteArray() : chunk + "\r\n";
    return chunk.chopped(2) + "\r\n";
}

bool isSafeArgument(const QByteArray &argument)
{
    return !argument.contains('\r') && !argument.contains('\n');
}

} // namespace ftpreply
