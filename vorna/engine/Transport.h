#pragma once

#include "DownloadRequest.h"
#include "TransferOutcome.h"

#include <QObject>

namespace platform::file {
class TargetFile;
}

// One way of fetching a download's address into its target file: HTTP on the program's own
// socket, FTP through its client on a thread of its own. A transport runs one attempt at a
// time, as its request says, into the download's session, whose figures follow the
// attempt, and reports how each attempt ended once, through ended(), on the thread that
// started it.
class Transport : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts the attempt request asks for into target (open and held by the caller until
    // the attempt has ended).
    virtual void start(const DownloadRequest &request, platform::file::TargetFile &target) = 0;
    // Both end the running attempt without an ended(): when they return, every byte that
    // came is on disk and no later one will be written, so the caller may close the target.
    // A pause leaves the server a polite end where the protocol has one; a stop drops the
    // connection.
    virtual void pause() = 0;
    virtual void stop() = 0;

signals:
    void ended(const TransferEnd &end);
    // An accepted answer named the file (the session's ServerFileName holds it now).
    void serverNamedFile(const QString &name);
};
