#pragma once

#include <QByteArray>
#include <QByteArrayView>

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

// What the control connection delivered and no command has taken yet. Each piece is
// scanned once as it arrives, so a reply that comes in many pieces costs no more than one
// that comes whole, and a reply that never ends is noticed once it passes kMaxReplySize.
class ReplyBuffer {
public:
    // Far above any real reply: a long multi-line greeting or help text is a few KiB.
    static constexpr qsizetype kMaxReplySize = 64 * 1024;

    void append(QByteArrayView bytes);
    // Whether the reply at the head is complete.
    bool hasComplete() const { return m_complete > 0; }
    // Removes and returns the complete reply at the head (empty when there is none).
    QByteArray takeComplete();
    // The reply at the head has grown past kMaxReplySize without ending.
    bool overflowed() const { return m_complete == 0 && m_bytes.size() > kMaxReplySize; }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    void clear();

private:
    void scan();

    QByteArray m_bytes;
    qsizetype m_lineStart = 0; // the first line of the head reply not yet seen whole
    qsizetype m_searchFrom = 0; // where the next line end may begin
    QByteArray m_closing; // "ddd " of a multi-line head reply, once its first line is in
    qsizetype m_complete = 0; // length of the complete head reply, 0 while incomplete
};

// The text a log shows for one received chunk: unchanged when it ends with CR LF,
// otherwise without its last two characters and with CR LF added.
QByteArray echo(const QByteArray &chunk);

// Whether the text can travel inside one command line.
bool isSafeArgument(const QByteArray &argument);

} // namespace ftpreply
