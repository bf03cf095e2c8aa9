#pragma once

#include "DownloadPrompts.h"

#include <QString>

// How a transfer ended, for front ends that wait for the end (vorna-get).
enum class TransferOutcome {
    Completed, // every byte is in the target file
    Interrupted, // the connection ended early; the correct prefix stays and a resume continues it
    Failed, // the server refused, the connection failed, or the file could not be written
    Aborted, // the user stopped it
    Cancelled, // nothing was started ("&Cancel", no path chosen, nothing to fetch)
};

// The end of a transfer as its transport reports it to the window's logic, which shows the
// message, puts the window back to idle and tells the front end.
struct TransferEnd {
    TransferOutcome outcome = TransferOutcome::Failed;
    QString message; // the cause, in words for the user; empty for a completed transfer
    QString title = QStringLiteral("Download Failed");
    DownloadPrompts::Icon icon = DownloadPrompts::Icon::Error;
    bool alreadyShown = false; // the user has seen the cause (a Retry/Cancel question)
    bool offerRestart = false; // the server's file changed: offer to download it from the start
    // A new connection may cure the cause (the connection dropped, the server was briefly
    // unwell), so the transfer resumes by itself. Only the transport that saw the cause can
    // tell: a refused resume, a missing or changed file and a failing disk never are.
    bool retryable = false;

    static TransferEnd completed()
    {
        return { TransferOutcome::Completed, {}, {}, DownloadPrompts::Icon::None };
    }
    static TransferEnd endedByUser()
    {
        return { TransferOutcome::Aborted, {}, {}, DownloadPrompts::Icon::None };
    }
    static TransferEnd failed(const QString &message) { return { TransferOutcome::Failed, message }; }
    // cause says why the connection ended early; the end adds what became of the file.
    static TransferEnd interrupted(const QString &cause)
    {
        return { TransferOutcome::Interrupted,
            cause + QStringLiteral(" The part on disk is kept; resume the download to continue it."),
            QStringLiteral("Download Interrupted") };
    }
    // The connection dropped in the middle of the file (closed, reset or silent past the
    // limit): interrupted, and worth a new connection.
    static TransferEnd dropped(const QString &cause) { return interrupted(cause).curableIf(true); }

    // This end, retryable when curable holds.
    TransferEnd curableIf(bool curable) const
    {
        TransferEnd end = *this;
        end.retryable = curable;
        return end;
    }
};
