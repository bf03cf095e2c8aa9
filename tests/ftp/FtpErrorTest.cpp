/*
 * Checks the ftperror mapping functions. Socket error numbers and FTP reply codes translate to the
 * client's own codes, any input outside the tables gives -1, and reraisedNumber adds a fixed
 * offset with 32-bit wrap-around.
 */
#include "FtpError.h"

#include "net/SocketControl.h"

#include <gtest/gtest.h>

using namespace platform::net;

TEST(FtpError, SocketErrorNumbersMapToTheClientsCodes)
{
    // Each socket constant maps to one fixed client code. A constant outside the socket control's
    // table, and a bare number such as 75, both give -1.
    const std::pair<int, qint32> cases[] = {
        { sckAddressInUse, 0 },
        { sckAddressNotAvailable, 1 },
        { sckBadState, 4 },
        { sckConnectionRefused, 6 },
        { sckGetNotSupported, 8 },
        { sckHostNotFound, 9 },
        { sckInvalidArg, 12 },
        { sckInvalidArgument, 13 },
        { sckNotConnected, 23 },
        { sckOutOfMemory, 27 },
        { sckSuccess, 32 },
        { sckTimedout, 33 },
        { sckWouldBlock, 35 },
        { sckWrongProtocol, 36 },
        { sckAccessDenied, -1 }, // not one of the socket control's table: unknown
        { 75, -1 },
    };
    for (const auto &[number, code] : cases)
        EXPECT_EQ(ftperror::codeForSocketError(number), code) << number;
}

TEST(FtpError, ReplyCodesMapWithTheirDescriptions)
{
    QString text = QStringLiteral("unchanged");
    // codeForReply writes a description only when it has one: 331 leaves the text untouched, while
    // 450 and 553 overwrite it. Codes with no mapping, such as 226 and 0, return -1.
    EXPECT_EQ(ftperror::codeForReply(331, &text), 38);
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    EXPECT_EQ(ftperror::codeForReply(450, &text), 44);
    EXPECT_EQ(text, QStringLiteral("Requested file action not taken."));
    EXPECT_EQ(ftperror::codeForReply(553, &text), 57);
    EXPECT_EQ(text, QStringLiteral("Requested action not taken. File name not allowed."));
    EXPECT_EQ(ftperror::codeForReply(226, &text), -1);
    EXPECT_EQ(ftperror::codeForReply(0, &text), -1);
}

TEST(FtpError, ReraisedNumbersWrapAround)
{
    // The offset is 0x800403E8, so 75 gives 75 + 0x800403E8 = 0x80040433, a negative qint32.
    // Applying it twice sums in unsigned 32-bit arithmetic, which wraps modulo 2^32.
    EXPECT_EQ(ftperror::reraisedNumber(75), qint32(0x80040433u));
    EXPECT_EQ(ftperror::reraisedNumber(10013), qint32(10013u + 0x800403E8u));
    // Raised again by a second procedure: offset once more, 32-bit wrap-around.
    EXPECT_EQ(ftperror::reraisedNumber(ftperror::reraisedNumber(75)), qint32(75u + 2u * 0x800403E8u));
}
