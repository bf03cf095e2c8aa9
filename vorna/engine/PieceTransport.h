#pragma once

#include "Checksum.h"
#include "Transport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class EventLog;
struct DownloadSession;

// What the first answer of a connection tells of the file, before a byte of it is written.
struct FileAnswer {
    std::optional<qint64> totalSize; // none when the server did not tell it
    bool acceptsRanges = false; // another connection may start anywhere in the file
    QList<Checksum> sums; // the sums the server gives for the whole file
    QByteArray header; // the answer as the header view shows it; empty where there is none
};

// One connection of a file fetched over several: a transport that tells its first answer,
// the end of what it has written, and stops where it is told. Whoever runs the pieces uses
// only this, so they are run alike for every protocol.
class PieceTransport : public Transport {
    Q_OBJECT

public:
    using Transport::Transport;
    // Told each accepted answer before a byte of it is written: the one place that may still
    // set where this connection stops (stopAt). Runs on the thread that owns the transport.
    using AcceptHandler = std::function<void(const FileAnswer &answer)>;
    // Told where the written part ends, in place of the session's count: the figures of a
    // file fetched over several connections are the sum of theirs.
    using ProgressHandler = std::function<void(qint64 writtenEnd)>;

    // Sees each run of bytes once it is on disk, on a writing thread (so it must be safe to
    // call from any thread). Set before a start, or from the accept handler for the attempt
    // under way; it holds for the later attempts too, until it is set again.
    using WrittenObserver = std::function<void(qint64 offset, QByteArrayView bytes)>;

    virtual void setAcceptHandler(AcceptHandler onAccepted) = 0;
    virtual void setProgressHandler(ProgressHandler onProgress) = 0;
    virtual void observeWrites(WrittenObserver observer) = 0;
    // The attempt ends as completed once the file is written up to end (exclusive), even
    // when the server would send more: another connection fetches what lies beyond, and no
    // byte past end is written. Such an attempt sums nothing; whoever runs the pieces sums
    // the file once it is whole.
    virtual void stopAt(qint64 end) = 0;
    // One more connection of the same kind for another piece, with figures of its own in
    // session and at most a line of its own in log.
    virtual std::unique_ptr<PieceTransport> another(DownloadSession &session, EventLog &log) const = 0;
    // The end of an attempt says the server takes no more connections now (refused, reset,
    // too many): the ones that work go on.
    virtual bool turnedAway(const TransferEnd &end) const = 0;

protected:
    // Refused or reset on connecting, or refused with one of the statuses the protocol says
    // "too many" with.
    static bool turnedAwayWith(const TransferEnd &end, std::initializer_list<int> tooMany)
    {
        return end.cause == TransferCause::Unreachable || end.cause == TransferCause::BrokeOff
            || (end.cause == TransferCause::Refused
                && std::find(tooMany.begin(), tooMany.end(), end.serverStatus) != tooMany.end());
    }
};
