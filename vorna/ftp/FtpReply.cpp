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
    const qsizetype firstEnd = buffer.indexOf("\r\n");
    if (firstEnd < 0)
        return 0;
    const bool multiLine = startsWithCode(buffer, 0) && buffer.size() > 3 && buffer[3] == '-';
    if (!multiLine)
        return firstEnd + 2;
    // RFC 959: the reply ends with a line that starts with the same code and a blank.
    const QByteArray closing = buffer.left(3) + ' ';
    qsizetype lineStart = firstEnd + 2;
    while (lineStart < buffer.size()) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", lineStart);
        if (lineEnd < 0)
            return 0;
        if (buffer.mid(lineStart, 4) == closing)
            return lineEnd + 2;
        lineStart = lineEnd + 2;
    }
    return 0;
}

QByteArray takeComplete(QByteArray &buffer)
{
    const qsizetype length = completeLength(buffer);
    const QByteArray reply = buffer.left(length);
    buffer.remove(0, length);
    return reply;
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
