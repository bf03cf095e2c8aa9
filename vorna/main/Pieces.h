#pragma once

#include "Checksum.h"
#include "DownloadRequest.h"
#include "EventLog.h"
#include "PiecePlan.h"
#include "PieceTransport.h"
#include "PrefixDigest.h"
#include "Transport.h"

#include <QByteArray>
#include <QList>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

struct DownloadSession;

// One file over one or several connections of one protocol (HTTP, HTTPS, FTP). The first
// connection asks as one stream would (with one connection allowed, exactly so); its
// answer decides: a known size of at least kSmallestShared and ranges taken split the
// file into pieces, each fetched from its start by a connection of its own and written in
// place through its own checked writer; otherwise that one stream fetches it all, as it
// does with one connection. A connection that finishes its piece takes a piece no one
// holds, else the far part of the one that would end last (PiecePlan::shareSlowest); a
// connection that trickles or has stalled gives up all it has left and ends at once. A
// server that turns further connections away (refused, reset, too many) keeps the ones
// that work. The session shows the whole: its count is the sum of the pieces'. A file with
// sums expected of it is summed on a thread of its own as far as it is on disk from its
// first byte, and fetched nearly in order for that, in pieces of kSummedPiece or more.
class Pieces : public Transport {
    Q_OBJECT

public:
    static constexpr qint64 kSmallestShared = 2 * 1024 * 1024;
    static constexpr std::chrono::seconds kKeepEvery { 1 };
    // A piece that ends sooner than this, or than twice what a new connection takes to its
    // first byte, is not shared with a connection that has none.
    static constexpr std::chrono::milliseconds kWorthSharing { 250 };
    // A connection's pace counts once it has held its piece this long.
    static constexpr std::chrono::milliseconds kPaceAfter { 200 };
    // A connection that has answered and then brings nothing for this long has stalled: it
    // counts as one that trickles (kSilentPace, bytes a second), and gives up what it has
    // left once another is free to take it. It is looked at again every half of that. Less
    // would take a healthy connection that lost a segment on a far link for stalled: TCP
    // waits 200 ms at least before it sends it again, and a round trip more.
    static constexpr std::chrono::milliseconds kSilentAfter { 500 };
    static constexpr double kSilentPace = 1;
    // The shortest piece a connection takes of a file summed as it comes: the sum then
    // trails the last byte by a few such pieces at most.
    static constexpr qint64 kSummedPiece = 8 * 1024 * 1024;
    // Its pieces last this many times what a connection takes to its first byte at least,
    // so the requests cost a small part of the time.
    static constexpr int kSummedPieceCosts = 20;
    // A connection turned away while no other runs may have met a server that still counts
    // one that has just left: it is tried again this often, after this long, before the
    // download ends as it did.
    static constexpr int kRetriesAlone = 3;
    static constexpr std::chrono::milliseconds kRetryAloneAfter { 500 };

    // first is the one stream's connection, on the download's session; the others are made
    // as they are needed (first.another), each with its own.
    Pieces(PieceTransport &first, DownloadSession &session, EventLog &log, QObject *parent = nullptr);
    ~Pieces() override;

    // The connections one file may use, from the next start on (1 to settings::kMostConnections).
    void setConnections(int count);
    int connections() const { return m_wanted; }

    // A fresh request starts anew; a resume continues the pieces there are, or the one
    // stream from its offset when there are none.
    void start(const DownloadRequest &request, platform::file::TargetFile &target) override;
    void pause() override { halt(true); }
    void stop() override { halt(false); }

    // The pieces as they stand, with what each has on disk; none while one stream fetches
    // the file.
    const std::optional<PiecePlan> &plan() const { return m_plan; }
    // The pieces the next resume continues (kept from an earlier run); none to forget them.
    // The pieces are kept with the target file too (its extended attributes) as they are
    // made and whenever the connections halt, and dropped with the last piece.
    void setPlan(std::optional<PiecePlan> plan);

private:
    struct Connection;

    Connection &add(std::unique_ptr<Connection> connection);
    Connection &idleConnection();
    void onFirstAnswer(const FileAnswer &answer);
    void onPieceAnswer(const FileAnswer &answer);
    void onProgress(Connection &connection, qint64 writtenEnd);
    void onConnectionEnded(Connection &connection, const TransferEnd &end);
    // Starts connections on the pieces left, up to the number that works; once every piece
    // is done, ends the whole.
    void startMore();
    void startMoreSoon();
    void startPiece(Connection &connection, int piece);
    int running() const;
    std::vector<int> held() const;
    std::vector<PiecePlan::Holder> holders() const;
    // A connection's pace on its piece, else on the last one it held; 0 when not known.
    double paceOf(const Connection &connection) const;
    // The mean of the paces known: what a connection that takes a share may be expected to keep.
    double typicalPace() const;
    // Sums the file from here on as it comes to be on disk: what the pieces hold already,
    // and every write reported from now on.
    void sumAsWritten();
    PieceTransport::WrittenObserver reportWrites() const;
    // A piece of a file summed as it comes keeps only its near part (the rest waits as a
    // piece of its own), so the file is fetched nearly in order.
    void keepNearPart(int piece);
    // Stops summing: nothing reads the file for the sum after this.
    void dropDigest();
    void finishWhole();
    // Ends the whole once every piece is on disk, with the sums' verdict.
    void endFinished();
    void endWhole(const TransferEnd &end);
    void halt(bool politely);
    // Keeps the pieces with the file. While connections run, their pieces count only what
    // must be on disk: a crash then loses some progress, never a byte.
    void keepPieces();

    DownloadSession &m_session;
    EventLog &m_log;
    // The connections beside the first keep their answers out of the log's header view.
    class PieceLog : public EventLog {
    public:
        explicit PieceLog(EventLog &log)
            : m_log(log)
        {
        }
        void addText(const QString &text) override { m_log.addText(text); }
        void replaceAll(const QString &) override { }

    private:
        EventLog &m_log;
    } m_pieceLog { m_log };
    DownloadRequest m_request;
    platform::file::TargetFile *m_target = nullptr; // while a start runs
    int m_wanted = 1;
    int m_working = 1; // what the server has let work in this download
    int m_retriedAlone = 0; // since a piece last came whole
    double m_startCost = 0; // seconds from a piece's request to its first byte, the latest measured
    std::optional<PiecePlan> m_plan;
    QList<Checksum> m_sums; // what the whole must sum to
    std::shared_ptr<PrefixDigest> m_digest; // while connections run on a file with sums
    unsigned m_run = 0; // counts the starts and halts, so a queued step of an earlier one does nothing
    QTimer m_keeping; // keeps the pieces with the file now and then while they run
    QTimer m_lookingAgain; // while they run: a piece to share with the connections that have none
    // The first is the one stream's, on the download's session; the others count into it.
    std::vector<std::unique_ptr<Connection>> m_connections;
};
