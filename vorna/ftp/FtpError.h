#pragma once

#include "net/SocketErrors.h"

#include <QString>

// An error the FTP client raises to its caller: a number, the procedure that raised it
// ("CFtpConnection.ProcessRETRCommand") and a description. It shares its base with the
// socket control's errors, so one handler takes both.
class FtpError : public platform::net::NumberedError {
public:
    FtpError(qint32 number, const QString &source, const QString &description);
    QString source() const { return m_source; }

private:
    QString m_source;
};

namespace ftperror {

// The client's own error codes (FtpGetLastError). 0 to 36 follow the socket errors, 37 to
// 57 the server's replies.
enum Code : qint32 {
    GreetingServiceReadyLater = 37,
    Reply331 = 38,
    Reply332 = 39,
    Reply350 = 40,
    ServiceNotAvailable = 41,
    TransferAborted = 43,
    TimedOut = 58,
    TransferInProgress = 59,
    // Beyond the socket and reply codes: failures the client detects itself.
    // A reply without a three-digit code, a 227 reply without its address, a reply or a
    // listing longer than the client takes.
    InvalidReply = 60,
    InvalidArgument = 61, // a command argument that holds CR or LF
    LocalWriteFailed = 62, // the local side refused received bytes; the description says why
};

// Added to an unknown error's number when a procedure raises it again.
constexpr quint32 kReraiseOffset = 0x800403E8u;

// The client's code for a socket error number, or -1 when the number is not one of the
// socket control's.
qint32 codeForSocketError(int number);
// The client's code for a negative reply, or -1; description receives the text the
// client stores with it (left untouched for 331, 332 and 350).
qint32 codeForReply(int replyCode, QString *description);
// The number an unknown error carries after one more procedure raised it again.
qint32 reraisedNumber(qint32 number);
// Whether a new connection may cure a failure with this code. The server's transient
// replies (the 4xx class, 421 among them, and 120 "ready later") always may. A connection
// that dropped, went silent or was refused may once the server had begun the transfer;
// before that it most likely names a wrong address or a server that is not there.
bool isCurable(qint32 code, bool transferBegun);

// Numbers of local file failures, as the runtime reports them.
constexpr qint32 kFileNotFound = 53;
constexpr qint32 kFileAccessError = 75;

} // namespace ftperror
