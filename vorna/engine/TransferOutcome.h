#pragma once

#include <QString>

// How a transfer ended, for front ends that wait for the end (vorna-get).
enum class TransferOutcome {
    Completed, // every byte is in the target file
    Interrupted, // the connection ended early; the correct prefix stays and a resume continues it
    Failed, // the server refused, the connection failed, or the file could not be written
    Aborted, // the user stopped it
    Cancelled, // nothing was started ("&Cancel", no path chosen, nothing to fetch)
};

// Why a transfer did not complete, in kinds a caller tells apart without reading the
// words: vorna-get's exit status, whether another attempt could help.
enum class TransferCause {
    None, // completed
    Unreachable, // the server could not be resolved or connected to
    Refused, // the server answered with a refusal; serverStatus holds its code
    NotFound, // the server has no such file (a refusal too)
    BrokeOff, // the connection ended before the last byte; the correct part stays
    LocalFile, // the target file could not be opened, read or written
    ResumeRefused, // the server would not continue the file where it was asked to
    FileChanged, // the server's file is no longer the one the part on disk came from
    LocalFileLonger, // the part on disk is longer than the server's whole file
    Invalid, // the server's answer could not be read as one
    BadUrl, // the address cannot be fetched as it stands
    ByUser, // the user stopped it, or said Cancel
    ChecksumMismatch, // every byte came, but the file's sum is not the one expected; it stays
};

// The end of a transfer as its transport reports it: how it ended, why, in words and as a
// cause, and whether a new connection may cure it. A front end chooses from the cause how
// to show it.
struct TransferEnd {
    TransferOutcome outcome = TransferOutcome::Failed;
    QString message; // the cause, in words for the user; empty for a completed transfer
    bool alreadyShown = false; // the user has seen the cause (a Retry/Cancel question)
    bool offerRestart = false; // the server's file changed: offer to download it from the start
    TransferCause cause = TransferCause::None;
    int serverStatus = 0; // the refusing server's status code (HTTP status, FTP reply), when it sent one
    // A new connection may cure the cause (the connection dropped, the server was briefly
    // unwell), so the transfer resumes by itself. Only the transport that saw the cause can
    // tell: a refused resume, a missing or changed file and a failing disk never are.
    bool retryable = false;

    static TransferEnd completed() { return { TransferOutcome::Completed, {} }; }
    static TransferEnd endedByUser()
    {
        return { TransferOutcome::Aborted, {}, false, false, TransferCause::ByUser };
    }
    // The start ended without starting a transfer.
    static TransferEnd nothingStarted(TransferCause cause)
    {
        return { TransferOutcome::Cancelled, {}, false, false, cause };
    }
    static TransferEnd failed(TransferCause cause, const QString &message)
    {
        TransferEnd end { TransferOutcome::Failed, message };
        end.cause = cause;
        return end;
    }
    // reason says why the connection ended early; the end adds what became of the file.
    static TransferEnd interrupted(const QString &reason)
    {
        return { TransferOutcome::Interrupted, reason + partKeptText(), false, false,
            TransferCause::BrokeOff };
    }
    // This end where nothing of the file reached the disk: no part is said to be kept.
    TransferEnd withNoPart() const
    {
        TransferEnd end = *this;
        if (end.message.endsWith(partKeptText()))
            end.message.chop(partKeptText().size());
        return end;
    }
    // The server at host sent nothing for seconds: the one time-out a download waits.
    static TransferEnd silent(const QString &host, int seconds)
    {
        return interrupted(QStringLiteral("No data came from %1 for %2 seconds.").arg(host).arg(seconds));
    }
    // The connection dropped in the middle of the file (closed, reset or silent past the
    // limit): interrupted, and worth a new connection.
    static TransferEnd dropped(const QString &cause) { return interrupted(cause).curableIf(true); }

    static QString partKeptText()
    {
        return QStringLiteral(" The part on disk is kept; resume the download to continue it.");
    }

    // This end, retryable when curable holds.
    TransferEnd curableIf(bool curable) const
    {
        TransferEnd end = *this;
        end.retryable = curable;
        return end;
    }
};
