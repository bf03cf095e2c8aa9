#pragma once

// The FTP download driver as the download window calls it. The driver owns the FTP
// connection of the running transfer; pause and stop reach that connection through it.
class FtpDriver {
public:
    virtual ~FtpDriver() = default;

    // Downloads the session's DownloadURL into its TargetFile, using and updating the
    // session's fields, and returns when that transfer has ended. Runs inside the start
    // command and inside resume; events are dispatched while it waits.
    virtual void run() = 0;
    // CancelTransfer on the running transfer's connection, when one exists (pause).
    virtual void cancelTransfer() = 0;
    // BreakeConnection on the running transfer's connection, when one exists (stop);
    // returns whether a connection existed.
    virtual bool breakConnection() = 0;
};
