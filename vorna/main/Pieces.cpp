#include "Pieces.h"

#include "DownloadSession.h"
#include "DownloadWriter.h"
#include "ResumePlan.h"
#include "Settings.h"
#include "file/FileOrigin.h"
#include "file/QueuedFileWriter.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

struct Pieces::Connection {
    explicit Connection(PieceTransport &first)
        : transport(first)
    {
    }
    Connection(const PieceTransport &first, EventLog &log)
        : own(std::make_unique<DownloadSession>())
        , owned(first.another(*own, log))
        , transport(*owned)
    {
    }
    std::unique_ptr<DownloadSession> own; // the figures of this connection alone
    std::unique_ptr<PieceTransport> owned;
    PieceTransport &transport;
    int piece = -1; // the piece it fetches; -1 for none
    bool active = false;
    // Its pace on the piece it holds: the bytes done since it took the piece, over the time.
    QElapsedTimer took;
    qint64 doneWhenTaken = 0;
    bool answered = false; // its first byte came
    QElapsedTimer heard; // since its last byte, once it has answered
    double lastPace = 0; // bytes a second on the last piece it held long enough to tell

    void take(int index, qint64 done)
    {
        piece = index;
        took.start();
        doneWhenTaken = done;
        answered = false;
    }
    bool silent() const { return answered && heard.isValid() && heard.elapsed() >= kSilentAfter.count(); }
    // Bytes a second on its piece, now done up to done; 0 while too soon to tell. A piece
    // it has finished tells its pace however soon: the request's own time only lowers it.
    double paceAt(qint64 done, bool finished = false) const
    {
        const qint64 elapsed = std::max<qint64>(took.elapsed(), 1);
        const qint64 fetched = done - doneWhenTaken;
        // A pace measured over less than that is mostly the request's own time.
        const bool longEnough = finished || elapsed >= kPaceAfter.count();
        return longEnough && fetched > 0 ? double(fetched) * 1000 / double(elapsed) : 0;
    }
};

Pieces::Pieces(PieceTransport &first, DownloadSession &session, EventLog &log, QObject *parent)
    : Transport(parent)
    , m_session(session)
    , m_log(log)
{
    add(std::make_unique<Connection>(first));
    m_keeping.setInterval(kKeepEvery);
    connect(&m_keeping, &QTimer::timeout, this, &Pieces::keepPieces);
    // A connection's pace is known only after a while: one that seemed to keep up when the
    // others ended may be found to trickle or to have stalled later, and its piece is
    // shared then.
    m_lookingAgain.setInterval(kSilentAfter / 2);
    connect(&m_lookingAgain, &QTimer::timeout, this, [this] {
        if (m_target && running() > 0 && running() < m_working)
            startMore();
    });
    first.setAcceptHandler([this](const FileAnswer &answer) { onFirstAnswer(answer); });
    connect(&first, &Transport::serverNamedFile, this, &Transport::serverNamedFile);
}

Pieces::Connection &Pieces::add(std::unique_ptr<Connection> added)
{
    Connection *connection = added.get();
    connection->transport.setProgressHandler(
        [this, connection](qint64 end) { onProgress(*connection, end); });
    connect(&connection->transport, &Transport::ended, this,
        [this, connection](const TransferEnd &end) { onConnectionEnded(*connection, end); });
    m_connections.push_back(std::move(added));
    return *connection;
}

Pieces::~Pieces()
{
    halt(false);
}

void Pieces::setConnections(int count)
{
    m_wanted = std::clamp(count, 1, settings::kMostConnections);
    m_working = m_wanted;
}

void Pieces::setPlan(std::optional<PiecePlan> plan)
{
    m_plan = std::move(plan);
    m_sums.clear();
}

Pieces::Connection &Pieces::idleConnection()
{
    for (size_t i = 1; i < m_connections.size(); ++i) {
        if (!m_connections[i]->active)
            return *m_connections[i];
    }
    Connection &added = add(std::make_unique<Connection>(m_connections.front()->transport, m_pieceLog));
    added.transport.setAcceptHandler([this](const FileAnswer &answer) { onPieceAnswer(answer); });
    return added;
}

void Pieces::start(const DownloadRequest &request, platform::file::TargetFile &target)
{
    halt(false);
    m_request = request;
    m_target = &target;
    m_retriedAlone = 0;
    if (!request.ResumeMode) {
        m_plan.reset();
        m_sums.clear();
        m_working = m_wanted;
    }
    if (m_plan) {
        // The pieces continue where each stands; the whole's figures count from here.
        if (m_sums.isEmpty() && request.ExpectedChecksum)
            m_sums = { *request.ExpectedChecksum };
        m_session.TotalSize = m_plan->size();
        m_session.BytesReceived = m_plan->doneBytes();
        m_session.SpeedFrom = m_session.BytesReceived;
        m_session.StartTime = sessionClock();
        m_keeping.start();
        m_lookingAgain.start();
        if (!m_sums.isEmpty())
            sumAsWritten();
        startMore();
        return;
    }
    Connection &first = *m_connections.front();
    first.transport.observeWrites({});
    DownloadRequest asked = request;
    asked.AskRanges = m_wanted > 1 && !request.ResumeMode;
    first.active = true;
    first.transport.start(asked, target);
}

void Pieces::onFirstAnswer(const FileAnswer &answer)
{
    // A fresh answer replaces the file, and with it any pieces an earlier download kept.
    if (!m_request.ResumeMode)
        platform::file::StorePieces(m_request.TargetFile, {});
    const qint64 size = answer.totalSize.value_or(0);
    if (m_working < 2 || !answer.acceptsRanges || size < kSmallestShared)
        return;
    PiecePlan plan = PiecePlan::split(size, m_working);
    // A resumed stream has the bytes before its write point on disk already.
    const qint64 from = m_request.ResumeMode ? m_request.ResumeOffset : 0;
    int streamed = -1;
    for (int i = 0; i < plan.count(); ++i) {
        plan.setDone(i, from - plan.piece(i).start);
        if (streamed < 0 && !plan.piece(i).isDone())
            streamed = i;
    }
    if (plan.count() < 2 || streamed < 0)
        return;
    // A file whose pieces cannot be kept with it stays one stream: a later resume would
    // take its length for the part done, holes and all.
    if (!platform::file::StorePieces(m_request.TargetFile, plan.toText().toLatin1())) {
        m_log.addText(QStringLiteral("The file keeps no record of pieces here (no extended attributes): one "
                                     "connection fetches it.\r\n"));
        return;
    }
    m_plan = std::move(plan);
    m_keeping.start();
    m_lookingAgain.start();
    m_sums = answer.sums;
    if (m_request.ExpectedChecksum)
        m_sums.prepend(*m_request.ExpectedChecksum);
    Connection &first = *m_connections.front();
    if (!m_sums.isEmpty()) {
        sumAsWritten();
        first.transport.observeWrites(reportWrites());
    }
    keepNearPart(streamed);
    first.take(streamed, m_plan->piece(streamed).done);
    first.answered = true;
    first.heard.start();
    first.transport.stopAt(m_plan->piece(streamed).end);
    m_log.addText(
        QStringLiteral("The server sends parts of the file: %1 connections share it.\r\n").arg(m_working));
    startMoreSoon();
}

void Pieces::startMoreSoon()
{
    // Out of the handling of a connection's answer or end: a connection that fails at once
    // must not end another while it takes its header, and a connection that ended is not
    // started again while its socket's events still unwind.
    QTimer::singleShot(0, this, [this, run = m_run] {
        if (run == m_run && m_target)
            startMore();
    });
}

void Pieces::onPieceAnswer(const FileAnswer &answer)
{
    m_session.TransferBegun = true;
    if (m_session.ResponseHeader.isEmpty())
        m_session.ResponseHeader = QString::fromLatin1(answer.header);
}

void Pieces::onProgress(Connection &connection, qint64 writtenEnd)
{
    if (!m_plan || connection.piece < 0) {
        m_session.BytesReceived = writtenEnd;
        return;
    }
    // What a new connection costs before its first byte decides which pieces are worth
    // sharing.
    if (!std::exchange(connection.answered, true))
        m_startCost = double(connection.took.elapsed()) / 1000;
    connection.heard.start();
    m_plan->setDone(connection.piece, writtenEnd - m_plan->piece(connection.piece).start);
    m_session.BytesReceived = m_plan->doneBytes();
    m_session.TransferSpeed = measuredSpeed(m_session);
}

int Pieces::running() const
{
    return int(std::count_if(m_connections.begin(), m_connections.end(),
        [](const auto &connection) { return connection->active; }));
}

double Pieces::paceOf(const Connection &connection) const
{
    const bool holds = connection.active && connection.piece >= 0;
    // Silent for a while, it has stalled whatever it fetched before; unless a speed limit
    // holds it back, as it may for that long when many connections share one.
    if (holds && connection.silent() && !RateLimit::anyHolds(m_request.RateLimits))
        return kSilentPace;
    const double now = holds ? connection.paceAt(m_plan->piece(connection.piece).done) : 0;
    return now > 0 ? now : connection.lastPace;
}

std::vector<PiecePlan::Holder> Pieces::holders() const
{
    std::vector<PiecePlan::Holder> holding;
    for (const auto &connection : m_connections) {
        if (connection->active && connection->piece >= 0)
            holding.push_back({ connection->piece, paceOf(*connection) });
    }
    return holding;
}

double Pieces::typicalPace() const
{
    double sum = 0;
    int known = 0;
    for (const auto &connection : m_connections) {
        if (const double pace = paceOf(*connection); pace > 0) {
            sum += pace;
            ++known;
        }
    }
    return known > 0 ? sum / known : 0;
}

std::vector<int> Pieces::held() const
{
    std::vector<int> pieces;
    for (const auto &connection : m_connections) {
        if (connection->active && connection->piece >= 0)
            pieces.push_back(connection->piece);
    }
    return pieces;
}

void Pieces::startMore()
{
    const unsigned run = m_run;
    while (run == m_run && m_target && running() < m_working) {
        Connection &taker = idleConnection();
        std::optional<int> piece = m_plan->firstFree(held());
        if (piece) {
            keepNearPart(*piece);
        } else {
            // A connection that was slow on its last piece is likely slow on the next.
            const double takerPace = taker.lastPace > 0 ? taker.lastPace : typicalPace();
            piece = m_plan->shareSlowest(
                holders(), takerPace, std::max(kWorthSharing.count() / 1000.0, 2 * m_startCost), m_working);
            if (!piece)
                break;
            // The connection that held the piece cut in two stops where its new end is: at
            // once when it gave up all it had left.
            for (const auto &connection : m_connections) {
                if (connection->active && connection->piece >= 0)
                    connection->transport.stopAt(m_plan->piece(connection->piece).end);
            }
        }
        startPiece(taker, *piece);
    }
    if (run == m_run && m_target && running() == 0 && m_plan->isDone())
        finishWhole();
}

void Pieces::startPiece(Connection &connection, int index)
{
    const PiecePlan::Piece &piece = m_plan->piece(index);
    // A piece begun before is checked as every resume is, within its own bytes.
    const bool resumed = piece.done > 0;
    const ResumePlan resume = ResumePlan::make(
        piece.next(), resumed ? m_request.RollbackAmount : 0, resumed && m_request.VerifyResume, piece.start);
    DownloadRequest asked = m_request;
    asked.ResumeMode = true;
    asked.AskRanges = false;
    asked.RequestOffset = resume.requestFrom;
    asked.ResumeOffset = resume.writeFrom;
    asked.RangeEnd = piece.end;
    asked.WriteBuffers = std::max(platform::file::QueuedFileWriter::kFewestBuffers,
        platform::file::QueuedFileWriter::kBufferCount / m_working);
    // Every piece must come from the version and the size the first answer named.
    asked.Validators = m_session.KnownVersion;
    asked.Validators.length = m_plan->size();
    connection.own->TransferBegun = m_session.TransferBegun;
    connection.transport.observeWrites(reportWrites());
    connection.take(index, piece.done);
    connection.active = true;
    connection.transport.start(asked, *m_target);
}

void Pieces::onConnectionEnded(Connection &connection, const TransferEnd &end)
{
    connection.active = false;
    const int piece = std::exchange(connection.piece, -1);
    if (!m_plan || piece < 0) {
        m_target = nullptr;
        emit ended(end);
        return;
    }
    if (end.outcome == TransferOutcome::Completed) {
        m_retriedAlone = 0;
        m_plan->setDone(piece, m_plan->piece(piece).size());
        if (const double pace = connection.paceAt(m_plan->piece(piece).done, true); pace > 0)
            connection.lastPace = pace;
        m_session.BytesReceived = m_plan->doneBytes();
        startMoreSoon();
        return;
    }
    // While others still run, the server serves that many: the piece waits, with what it
    // has, for the next connection that is free. With none left it is tried again a few
    // times; then the whole ends as this one did, and a resume tries as many again.
    if (connection.transport.turnedAway(end)) {
        if (running() > 0) {
            m_working = running();
            m_log.addText(QStringLiteral("A connection ended: %1\r\nGoing on with %2 connections.\r\n")
                              .arg(end.message)
                              .arg(m_working));
            return;
        }
        if (m_retriedAlone++ < kRetriesAlone) {
            m_working = 1;
            m_log.addText(
                QStringLiteral("A connection ended: %1\r\nTrying again in a moment.\r\n").arg(end.message));
            QTimer::singleShot(kRetryAloneAfter, this, [this, run = m_run] {
                if (run == m_run && m_target)
                    startMore();
            });
            return;
        }
    }
    endWhole(end);
}

void Pieces::sumAsWritten()
{
    m_digest = std::make_shared<PrefixDigest>(m_sums, *m_target);
    for (const PiecePlan::Piece &piece : m_plan->pieces())
        m_digest->written(piece.start, piece.done);
}

PieceTransport::WrittenObserver Pieces::reportWrites() const
{
    if (!m_digest)
        return {};
    return
        [digest = m_digest](qint64 offset, QByteArrayView bytes) { digest->written(offset, bytes.size()); };
}

void Pieces::keepNearPart(int piece)
{
    if (!m_digest)
        return;
    const qint64 length = std::max(kSummedPiece, qint64(kSummedPieceCosts * m_startCost * typicalPace()));
    m_plan->cut(piece, m_plan->piece(piece).next() + length);
}

void Pieces::dropDigest()
{
    if (!m_digest)
        return;
    // The writers' copies keep the object, not its thread or its reading.
    m_digest->close();
    m_digest.reset();
}

void Pieces::finishWhole()
{
    ++m_run;
    m_keeping.stop();
    m_lookingAgain.stop();
    if (!m_digest) {
        endFinished();
        return;
    }
    // Once the sum has caught up with the last piece; a halt before that drops it.
    m_digest->whenHashedTo(m_plan->size(), this, [this, run = m_run] {
        if (run == m_run)
            endFinished();
    });
}

void Pieces::endFinished()
{
    TransferEnd end = TransferEnd::completed();
    if (m_digest) {
        QString report;
        end = DownloadWriter::summedEnd(m_digest->sums(), &report);
        m_log.addText(report);
        dropDigest();
    }
    m_target = nullptr;
    // Every piece is on disk: there is nothing left to continue, whatever the sum said.
    m_plan.reset();
    platform::file::StorePieces(m_request.TargetFile, {});
    emit ended(end);
}

void Pieces::endWhole(const TransferEnd &end)
{
    halt(false);
    emit ended(end);
}

void Pieces::halt(bool politely)
{
    ++m_run;
    const bool wasRunning = std::exchange(m_target, nullptr) != nullptr;
    for (const auto &connection : m_connections) {
        if (!std::exchange(connection->active, false))
            continue;
        if (politely)
            connection->transport.pause();
        else
            connection->transport.stop();
        connection->piece = -1;
    }
    m_keeping.stop();
    m_lookingAgain.stop();
    dropDigest();
    // Every byte the pieces counted is on disk now: what the file keeps says so.
    if (wasRunning && m_plan)
        platform::file::StorePieces(m_request.TargetFile, m_plan->toText().toLatin1());
}

void Pieces::keepPieces()
{
    if (!m_plan || !m_target)
        return;
    // What a running connection's writer has taken may still wait for the disk.
    constexpr qint64 kMayWait
        = platform::file::QueuedFileWriter::kBufferSize * platform::file::QueuedFileWriter::kBufferCount;
    PiecePlan kept = *m_plan;
    for (const int piece : held())
        kept.setDone(piece, kept.piece(piece).done - kMayWait);
    platform::file::StorePieces(m_request.TargetFile, kept.toText().toLatin1());
}
