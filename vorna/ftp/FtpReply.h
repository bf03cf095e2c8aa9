#pragma once

#include <QByteArray>

// Reading FTP replies out of the bytes the control connection delivered, in whatever
// pieces they came.
namespace ftpreply {

// The number of a reply's first three characters; 0 when they are not three digits (a
// continuation line, a chunk that begins mid-line, a text too short).
int code(const QByteArray &text);

// The length of the first complete reply at the head of buffer, or 0 while it is not
// complete. A single-line reply ends at its first CR LF; a multi-line reply ("ddd-" first
// line) ends with the CR LF of its "ddd " closing line.
qsizetype completeLength(const QByteArray &buffer);

// Removes and returns the first complete reply (empty when none is complete); whatever
// follows it stays in the buffer.
QByteArray takeComplete(QByteArray &buffer);

// The text a log shows for one received chunk: unchanged when it ends with CR LF,
// otherwise without its last two characters and with CR LF added.
QByteArray echo(const QByteArray &chunk);

// Whether the text can travel inside one command line.
bool isSafeArgument(const QByteArray &argument);

} // namespace ftpreply
