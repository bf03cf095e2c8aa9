#pragma once

#include "TransferOutcome.h"

namespace platform::file {
class TargetFile;
}

// The FTP download driver as the download window calls it. The driver owns the FTP
// connection of the running transfer; pause and stop reach that connection through it.
class FtpDriver {
public:
    virtual ~FtpDriver() = default;

    // Downloads the session's DownloadURL into target (open and locked by the caller),
    // resuming it when the session's ResumeMode says so, and returns how that transfer
    // ended once it has. Runs inside the start command and inside resume; events are
    // dispatched while it waits. A run ended by cancelTransfer or breakConnection returns
    // TransferEnd::endedByUser().
    virtual TransferEnd run(platform::file::TargetFile &target) = 0;
    // Both below return with every byte that came on disk and no later one written, so the
    // caller may close the target at once.
    // CancelTransfer on the running transfer's connection, when one exists (pause).
    virtual void cancelTransfer() = 0;
    // BreakeConnection on the running transfer's connection, when one exists (stop);
    // returns whether a connection existed.
    virtual bool breakConnection() = 0;
};
