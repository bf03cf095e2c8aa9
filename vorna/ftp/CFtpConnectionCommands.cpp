// The commands that use only the control connection.

#include "CFtpConnection.h"

#include "CFtpConnectionGuard.h"
#include "FtpReply.h"
#include "FtpSettings.h"

#include <algorithm>

namespace {

// The echo replaces the logged PASS line with a fixed run of asterisks, so the log shows neither
// the password nor its length.
constexpr char kMaskedPassLine[] = "PASS **********\r\n";

} // namespace

// Returns 230 (logged in by USER alone) or 331 (a password is wanted); 0 when nothing was sent,
// nothing was answered, or the server gave any other code, which mapFailure then records.
int CFtpConnection::ProcessUSERCommand()
{
    return guarded("ProcessUSERCommand", 0, [this] {
        emit StateChanged(FTP_CONNECTION_AUTHENTICATION);
        if (m_userName.isEmpty())
            m_userName = QStringLiteral("anonymous");
        // The anonymous user with no password takes m_anonymousPassword into m_password, so the
        // PASS that follows sends it; any other user without a password gets 0 before USER is
        // sent.
        if (m_password.isEmpty()) {
            if (m_userName != QLatin1String("anonymous"))
                return 0;
            m_password = m_anonymousPassword;
        }
        const Exchange result = exchange("USER ", m_userName);
        if (!result.answered)
            return 0;
        const int code = GetReplyCode(result.reply);
        if (code == 230 || code == 331)
            return code;
        mapFailure(result.reply);
        return 0;
    });
}

// Returns the reply code itself: 230 means logged in, any other non-zero code has already been
// mapped as a failure, and 0 means no answer came.
int CFtpConnection::ProcessPASSCommand()
{
    return guarded("ProcessPASSCommand", 0, [this] {
        // The log never shows the password itself.
        const Exchange result = exchange("PASS ", m_password, kMaskedPassLine);
        if (!result.answered)
            return 0;
        // The reply is whole, a multi-line 230 included up to its "230 " line.
        const int code = GetReplyCode(result.reply);
        if (code != 230)
            mapFailure(result.reply);
        return code;
    });
}

bool CFtpConnection::ProcessPWDCommand()
{
    return guarded("ProcessPWDCommand", false, [this] {
        const Exchange result = exchange("PWD");
        if (!result.answered)
            return false;
        if (GetReplyCode(result.reply) != 257) {
            mapFailure(result.reply);
            return false;
        }
        // The directory is the text between the first two double quotes, e.g. `257 "/pub" is
        // current` gives /pub; a reply without a closing quote returns false with no error set
        // here.
        const QString reply = QString::fromUtf8(result.reply);
        const qsizetype open = reply.indexOf(QLatin1Char('"'));
        const qsizetype close = open < 0 ? -1 : reply.indexOf(QLatin1Char('"'), open + 1);
        if (close < 0)
            return false;
        m_currentDirectory = reply.mid(open + 1, close - open - 1);
        return true;
    });
}

bool CFtpConnection::simpleCommand(
    const char *procedure, const QByteArray &verb, const QString &argument, int successCode)
{
    // The lambda captures by reference, which holds because guarded runs it before returning.
    return guarded(procedure, false, [&] {
        const Exchange result = exchange(verb, argument);
        if (!result.answered)
            return false;
        if (GetReplyCode(result.reply) == successCode)
            return true;
        mapFailure(result.reply);
        return false;
    });
}

QByteArray CFtpConnection::ModificationTime(const QString &sFileName)
{
    BusyScope busy(*this);
    return guarded("ModificationTime", QByteArray(), [&] {
        const Exchange result = exchange("MDTM ", sFileName);
        if (!result.answered || GetReplyCode(result.reply) != 213)
            return QByteArray();
        // mid(4) drops the three-digit code and its separator. Only 14 to 24 characters of digits
        // and dots pass, so 14 digits with an optional fraction are kept, and any other stamp
        // reads as "not told".
        const QByteArray stamp = result.reply.mid(4).trimmed();
        const bool wellFormed = stamp.size() >= 14 && stamp.size() <= 24
            && std::all_of(
                stamp.begin(), stamp.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
        return wellFormed ? stamp : QByteArray();
    });
}

bool CFtpConnection::RestartsStreams()
{
    BusyScope busy(*this);
    return guarded("RestartsStreams", false, [&] {
        const Exchange result = exchange("FEAT");
        if (!result.answered || GetReplyCode(result.reply) != 211)
            return false;
        // FEAT answers over several lines, each feature on its own indented line; trimming and
        // upper-casing each line lets " rest stream" match as well.
        const QList<QByteArray> lines = result.reply.split('\n');
        return std::any_of(lines.begin(), lines.end(),
            [](const QByteArray &line) { return line.trimmed().toUpper() == "REST STREAM"; });
    });
}

bool CFtpConnection::ProcessCWDCommand(const QString &sNewDirectory)
{
    return simpleCommand("ProcessCWDCommand", "CWD ", sNewDirectory, 250);
}

bool CFtpConnection::ProcessCDUPCommand()
{
    return simpleCommand("ProcessCDUPCommand", "CDUP", QString(), 250);
}

bool CFtpConnection::ProcessTYPECommand(qint32 mode)
{
    // Mode 0 sends TYPE A; every other value sends TYPE I.
    return simpleCommand(
        "ProcessTYPECommand", "TYPE ", mode == 0 ? QStringLiteral("A") : QStringLiteral("I"), 200);
}

bool CFtpConnection::ProcessMKDCommand(const QString &sDirName)
{
    return simpleCommand("ProcessMKDCommand", "MKD ", sDirName, 257);
}

bool CFtpConnection::ProcessRMDCommand(const QString &sDirName)
{
    return simpleCommand("ProcessRMDCommand", "RMD ", sDirName, 250);
}

bool CFtpConnection::ProcessDELECommand(const QString &sFileName)
{
    return simpleCommand("ProcessDELECommand", "DELE ", sFileName, 250);
}

bool CFtpConnection::ProcessRNFRCommand(const QString &sOldFileName)
{
    // 350 only means the server waits for the new name: RNTO must come next for the rename to
    // happen.
    return simpleCommand("ProcessRNFRCommand", "RNFR ", sOldFileName, 350);
}

bool CFtpConnection::ProcessRNTOCommand(const QString &sNewFileName)
{
    return simpleCommand("ProcessRNTOCommand", "RNTO ", sNewFileName, 250);
}

bool CFtpConnection::ProcessQUITCommand()
{
    // A server that closes without the 221 reply counts as a failure here.
    return simpleCommand("ProcessQUITCommand", "QUIT", QString(), 221);
}

bool CFtpConnection::ProcessABORCommand()
{
    // A transfer command waiting further down the stack learns of the abort through its
    // abandoned mark (abortTransfer), not through this reply.
    return simpleCommand("ProcessABORCommand", "ABOR", QString(), 426);
}
