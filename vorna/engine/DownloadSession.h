#pragma once

#include "DownloadRequest.h"
#include "file/FileOrigin.h"

#include <QString>

// The record of one download as its attempts go: what the transports measure and learn,
// and the figures the front end shows. Byte counts are 64-bit, so files beyond 2 GiB
// download and resume.
struct DownloadSession {
    QString RemoteFileName; // file name taken from the URL, proposed in the save dialog
    // The name the server gives the file (Content-Disposition), fit for a local folder;
    // empty while no answer has named it.
    QString ServerFileName;

    // What identified the remote file when this download began (or when the partial file
    // was begun, as stored with it): every later attempt asks for that version and no other.
    platform::file::FileValidators KnownVersion;
    qint64 BytesReceived = 0; // bytes of the target file so far; also the next write offset
    qint64 SpeedFrom = 0; // BytesReceived when this transfer began: the speed counts what came since
    qint64 TotalSize = 0; // expected final size; 0 means unknown
    double StartTime = 0; // sessionClock() when the request was sent or the transfer began
    double TransferSpeed = 0; // thousands of bytes per second, two decimals
    qint16 PercentDone = 0;
    qint16 ElapsedHours = 0;
    qint16 ElapsedMinutes = 0;
    qint16 ElapsedSeconds = 0;

    QString ResponseHeader; // the header of the current answer

    bool Paused = false; // a pause was requested
    bool FtpCompleted = false; // the FTP client reported the transfer complete
    // The server has accepted this download's request once (an HTTP answer taken, an FTP
    // RETR begun). A connection refused after that is a server away for a moment, worth
    // an automatic resume; before it, most likely a wrong address.
    bool TransferBegun = false;
};

// The clock of every time in the session: seconds with fractions, monotonic.
double sessionClock();

// The session's TransferSpeed as it stands now: the bytes of this transfer over the time
// since it began, so it falls while nothing comes.
double measuredSpeed(const DownloadSession &session);
