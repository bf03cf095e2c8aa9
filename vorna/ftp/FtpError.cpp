/*
 * Maps the client's error numbers onto one code space and judges failures. A socket error number
 * becomes its index in a fixed table of socket errors, codes 0 to 36, and a negative server reply
 * becomes a code from 38 to 57 with its stock text. isCurable reads both ranges to decide whether
 * a new connection may help, depending on whether the transfer had begun. reraisedNumber gives the
 * number an unknown error carries each time it is raised again.
 */
#include "FtpError.h"

#include "net/SocketControl.h"

#include <array>

using namespace platform::net;

FtpError::FtpError(qint32 number, const QString &source, const QString &description)
    : NumberedError(number, description)
    , m_source(source)
{
}

namespace ftperror {

// A linear search of a 37-entry table whose index is the code. For example, sckAddressInUse gives
// 0, sckConnectionReset gives 7 and sckWrongProtocol gives 36. A number not in the table gives -1.
qint32 codeForSocketError(int number)
{
    // In the order of the client's codes 0 to 36.
    static constexpr std::array<int, 37> numbers = {
        sckAddressInUse,
        sckAddressNotAvailable,
        sckAlreadyComplete,
        sckAlreadyConnected,
        sckBadState,
        sckConnectAborted,
        sckConnectionRefused,
        sckConnectionReset,
        sckGetNotSupported,
        sckHostNotFound,
        sckHostNotFoundTryAgain,
        sckInProgress,
        sckInvalidArg,
        sckInvalidArgument,
        sckInvalidOp,
        sckInvalidPropertyValue,
        sckMsgTooBig,
        sckNetReset,
        sckNetworkSubsystemFailed,
        sckNetworkUnreachable,
        sckNoBufferSpace,
        sckNoData,
        sckNonRecoverableError,
        sckNotConnected,
        sckNotInitialized,
        sckNotSocket,
        sckOpCanceled,
        sckOutOfMemory,
        sckOutOfRange,
        sckPortNotSupported,
        sckSetNotSupported,
        sckSocketShutdown,
        sckSuccess,
        sckTimedout,
        sckUnsupported,
        sckWouldBlock,
        sckWrongProtocol,
    };
    // The table's order defines the codes, so an entry inserted or moved shifts every code after
    // it and every caller comparing against them.
    for (size_t code = 0; code < numbers.size(); ++code) {
        if (numbers[code] == number)
            return qint32(code);
    }
    return -1;
}

// A null description is allowed. The code is still returned, and only the text is skipped.
qint32 codeForReply(int replyCode, QString *description)
{
    struct Entry {
        int reply;
        qint32 code;
        const char *text;
    };
    static constexpr Entry entries[] = {
        { 331, 38, nullptr },
        { 332, 39, nullptr },
        { 350, 40, nullptr },
        { 421, 41, "Service not available, closing control connection." },
        { 425, 42, "Can't open data connection." },
        { 426, 43, "Connection closed; transfer aborted." },
        { 450, 44, "Requested file action not taken." },
        { 451, 45, "Requested action aborted: local error in processing." },
        { 452, 46, "Requested action not taken. Insufficient storage space in system." },
        { 500, 47, "Syntax error, command unrecognized." },
        { 501, 48, "Syntax error in parameters or arguments." },
        { 502, 49, "Command not implemented." },
        { 503, 50, "Bad sequence of commands." },
        { 504, 51, "Command not implemented for that parameter." },
        { 530, 52, "Not logged in." },
        { 532, 53, "Need account for storing files." },
        { 550, 54, "Requested action not taken. File unavailable (e.g., file not found, no access)." },
        { 551, 55, "Requested action aborted: page type unknown." },
        { 552, 56,
            "Requested file action aborted. Exceeded storage allocation (for current directory or "
            "dataset)." },
        { 553, 57, "Requested action not taken. File name not allowed." },
    };
    for (const Entry &entry : entries) {
        if (entry.reply != replyCode)
            continue;
        // Entries 331, 332 and 350 have no text, so a caller's description keeps whatever it held
        // before.
        if (entry.text && description)
            *description = QString::fromLatin1(entry.text);
        return entry.code;
    }
    // Any reply not in the table, positive replies included, gives -1.
    return -1;
}

// The sum is taken as unsigned, so it wraps modulo 2^32 instead of overflowing a signed integer.
// It is then cast back to 32-bit signed.
qint32 reraisedNumber(qint32 number)
{
    // 32-bit wrap-around, as the caller's error numbers are 32-bit.
    return qint32(quint32(number) + kReraiseOffset);
}

// The reply range is taken from codeForReply itself: 421 gives 41 and 452 gives 46, so codes 41 to
// 46 count, along with 37. For example, 42 (reply 425) is curable even before the transfer begins,
// while TimedOut (58) is curable only after it has begun.
bool isCurable(qint32 code, bool transferBegun)
{
    // The transient negative replies, 421 to 452, have consecutive codes.
    if (code == GreetingServiceReadyLater
        || (code >= codeForReply(421, nullptr) && code <= codeForReply(452, nullptr)))
        return true;
    if (!transferBegun)
        return false;
    if (code == TimedOut)
        return true;
    // Each socket number is mapped through the same table, so code 7 (sckConnectionReset) matches
    // here.
    for (const int number :
        { sckConnectAborted, sckConnectionRefused, sckConnectionReset, sckNetReset, sckNetworkUnreachable,
            sckNotConnected, sckSocketShutdown, sckTimedout, sckHostNotFoundTryAgain }) {
        if (code == codeForSocketError(number))
            return true;
    }
    return false;
}

} // namespace ftperror
