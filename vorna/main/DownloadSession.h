#pragma once

#include "DownloadUrl.h"
#include "file/FileOrigin.h"

#include <QByteArray>
#include <QString>

// The one record of the running transfer, owned by the main window's logic for its whole
// life. Byte counts and offsets are 64-bit, so files beyond 2 GiB download and resume.
struct DownloadSession {
    DownloadUrl DownloadURL; // the URL as the user gave it, read once
    QString ServerHost; // host the transfer socket connects to (may carry ":port"), or the proxy
    QString ServerPort; // port the transfer socket connects to, as decimal text
    bool UseProxy = false; // "Proxy Use" reads as 1
    bool ProxyFtp = false; // ftp:// URLs go through the HTTP proxy
    bool Secure = false; // an https:// URL: TLS to the server
    bool Tunnel = false; // an https:// connection goes through the HTTP proxy with CONNECT
    QString TunnelHost; // that proxy's address and port
    QString TunnelPort;
    QString RedirectChain; // the redirections Clean URL followed to DownloadURL, as the log shows them
    QString RemoteFileName; // file name taken from the URL, proposed in the save dialog
    QString TargetFile; // full path of the local file being written

    bool ResumeMode = false; // this transfer continues an existing file
    qint64 ResumeOffset = 0; // offset in the remote file at which writing starts
    qint64 RequestOffset
        = 0; // offset asked from the server; below ResumeOffset by the span a resume verifies
    // What identified the remote file when this transfer began (or when the partial file
    // was begun, as stored with it): every resume asks for that version and no other.
    platform::file::FileValidators Validators;
    qint64 BytesReceived = 0; // bytes of the target file so far; also the next write offset
    qint64 TotalSize = 0; // expected final size; 0 means unknown
    double StartTime = 0; // sessionClock() when the request was sent or the transfer began
    double TransferSpeed = 0; // thousands of bytes per second, two decimals
    qint16 PercentDone = 0;
    qint16 ElapsedHours = 0;
    qint16 ElapsedMinutes = 0;
    qint16 ElapsedSeconds = 0;

    QString ResponseHeader; // the header of the current answer

    bool FtpMode = false; // the running transfer goes through the FTP client
    bool Paused = false; // a pause (for FTP also a stop) was requested
    bool FtpCompleted = false; // the FTP client reported the transfer complete
    // The server has accepted this transfer's request once (an HTTP answer taken, an FTP
    // RETR begun). A connection refused after that is a server away for a moment, worth
    // an automatic resume; before it, most likely a wrong address.
    bool TransferBegun = false;
};

// The clock of every time in the session: seconds with fractions, monotonic.
double sessionClock();

// The session's TransferSpeed as it stands now: the bytes of this transfer over the time
// since it began, so it falls while nothing comes.
double measuredSpeed(const DownloadSession &session);
