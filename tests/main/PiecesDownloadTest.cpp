// One file over several connections against scripted servers: which answers let the file be
// shared, servers that take fewer connections, pieces that do not fit, and a stop between.
#include "DownloadFixture.h"
#include "HttpAnswers.h"
#include "PiecePlan.h"
#include "Pieces.h"

#include <QCryptographicHash>

#include <functional>

namespace {

constexpr int kMiB = 1 << 20;

const QByteArray &content()
{
    static const QByteArray bytes = httpanswers::body(4 * kMiB);
    return bytes;
}

// Another version of the file: every byte differs from the first's.
const QByteArray &otherContent()
{
    static const QByteArray bytes = [] {
        QByteArray changed = content();
        for (char &c : changed)
            c = char(c ^ 0x55);
        return changed;
    }();
    return bytes;
}

bool isPieceRequest(const QByteArray &request)
{
    return httpanswers::rangeLast(request) >= 0;
}

qsizetype pieceRequests(const QList<QByteArray> &requests)
{
    return std::count_if(requests.begin(), requests.end(), isPieceRequest);
}

// Every byte of the file is the first version's, or was never written (a hole reads as 0):
// nothing of another answer was spliced in.
bool onlyBytesOf(const QByteArray &file, const QByteArray &source)
{
    for (qsizetype i = 0; i < file.size(); ++i) {
        if (file[i] != source[i] && file[i] != 0)
            return false;
    }
    return file.size() <= source.size();
}

QByteArray withFields(const QByteArray &answer, const QByteArray &fields)
{
    QByteArray changed = answer;
    changed.insert(changed.indexOf("\r\n") + 2, fields);
    return changed;
}

} // namespace

class PiecesDownload : public DownloadFixture {
protected:
    PiecesDownload()
    {
        settings.set(settings::kAutoResume, "0");
        settings.set(settings::kConnections, "4");
    }

    static QString urlOf(const ScriptedHttpServer &server)
    {
        return QStringLiteral("http://%1/file.bin").arg(server.hostAndPort());
    }
    // Downloads from server afresh and waits for the end.
    void fetch(const ScriptedHttpServer &server)
    {
        outcomes.clear();
        frontEnd.messages.clear();
        QFile::remove(target());
        download(urlOf(server), target());
        ASSERT_TRUE(waitForOutcome(60000));
    }
    QString said() const { return (frontEnd.messages + frontEnd.questions).join("\n") + frontEnd.log; }
    // Downloads from server and stops once more than 2 MiB came: pieces under way.
    void stopInTheMiddle(const ScriptedHttpServer &server)
    {
        download(urlOf(server), target());
        ASSERT_TRUE(waitUntil([&] { return controller.session().BytesReceived > 2 * kMiB; }, 30000));
        controller.onToolbarButton("Stop");
        ASSERT_TRUE(waitForOutcome());
    }
};

TEST_F(PiecesDownload, TheFirstAnswerDecidesWhetherConnectionsShareTheFile)
{
    using Handler = ScriptedHttpServer::Handler;
    const QByteArray small = content().left(2 * kMiB - 1);
    // A server that says it takes ranges on its whole answer, and ignores the open one.
    const Handler saysAcceptRanges = [](const QByteArray &request) {
        if (isPieceRequest(request))
            return httpanswers::rangeServer(content())(request);
        return ScriptedResponse { { withFields(
            httpanswers::okResponse(content()), "Accept-Ranges: bytes\r\n") } };
    };
    struct Case {
        const char *why;
        const char *connections;
        Handler handler;
        QByteArray expected;
        bool shared;
    };
    const Case cases[] = {
        { "a part for the open range", "4", httpanswers::rangeServer(content()), content(), true },
        { "Accept-Ranges on the whole answer", "4", saysAcceptRanges, content(), true },
        { "sixteen asked: as many as fit", "16", httpanswers::rangeServer(content()), content(), true },
        { "no ranges: one stream", "4",
            [](const QByteArray &) { return ScriptedResponse { { httpanswers::okResponse(content()) } }; },
            content(), false },
        { "below 2 MiB: one stream", "4", httpanswers::rangeServer(small), small, false },
        { "one connection: one stream, as always", "1", httpanswers::rangeServer(content()), content(),
            false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        settings.set(settings::kConnections, c.connections);
        ScriptedHttpServer server(c.handler);
        fetch(server);
        ASSERT_EQ(outcomes.first(), TransferOutcome::Completed) << said().toStdString();
        EXPECT_EQ(readFile(target()), c.expected);
        EXPECT_EQ(pieceRequests(server.requests()) > 0, c.shared);
        if (!c.shared) {
            EXPECT_EQ(server.requests().size(), 1);
        }
        // One connection asks as it always did: no range at all.
        EXPECT_EQ(server.requests().first().contains("Range:"), QByteArray(c.connections) != "1");
        EXPECT_TRUE(controller.download().pieceState().isEmpty()) << "a whole file keeps no pieces";
    }
}

TEST_F(PiecesDownload, AServerThatTurnsAwayMoreConnectionsKeepsTheOnesThatWork)
{
    struct Case {
        const char *why;
        ScriptedResponse refusal;
    };
    const auto status = [](const QByteArray &line) {
        return ScriptedResponse { { ScriptedResponse::response(line, { "Content-Length: 0" }, {}) } };
    };
    const Case cases[] = {
        { "503", status("HTTP/1.0 503 Service Unavailable") },
        { "429", status("HTTP/1.0 429 Too Many Requests") },
        { "reset", ScriptedResponse::resetAfterSending({}) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The third and fourth connections are turned away; later ones, made as the first
        // two finish, are served.
        ScriptedHttpServer server([&c](const QByteArray &request, int index) {
            if (index == 2 || index == 3)
                return c.refusal;
            return httpanswers::rangeServer(content(), 64 * 1024, 2)(request);
        });
        fetch(server);
        ASSERT_EQ(outcomes.first(), TransferOutcome::Completed) << said().toStdString();
        EXPECT_EQ(readFile(target()), content());
        EXPECT_TRUE(frontEnd.log.contains("Going on with 2 connections")) << frontEnd.log.toStdString();
    }
}

// A server may still count a connection that has just left when the next one comes: a
// connection turned away while none runs is tried again a few times before the download
// ends as it did.
TEST_F(PiecesDownload, AConnectionTurnedAwayWhileNoneRunsIsTriedAgainAMomentLater)
{
    settings.set(settings::kConnections, "2");
    struct Case {
        const char *why;
        int servedFrom; // the first request, after the first one, that gets its piece
        TransferOutcome outcome;
    };
    const Case cases[] = {
        { "the server lets the next one in", 3, TransferOutcome::Completed },
        { "the server never does", 100, TransferOutcome::Failed },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The first connection's piece is served; the second connection, and the one made
        // for its piece once the first is done, are turned away.
        ScriptedHttpServer server([&c](const QByteArray &request, int index) {
            if (index > 0 && index < c.servedFrom)
                return ScriptedResponse { { ScriptedResponse::response(
                    "HTTP/1.0 503 Service Unavailable", { "Content-Length: 0" }, {}) } };
            return httpanswers::rangeServer(content(), 64 * 1024, 2)(request);
        });
        fetch(server);
        ASSERT_EQ(outcomes.first(), c.outcome) << said().toStdString();
        EXPECT_TRUE(frontEnd.log.contains("Trying again in a moment")) << frontEnd.log.toStdString();
        if (c.outcome == TransferOutcome::Completed) {
            EXPECT_EQ(readFile(target()), content());
        } else {
            EXPECT_TRUE(said().contains("503")) << said().toStdString();
            EXPECT_EQ(server.requests().size(), 2 + 1 + Pieces::kRetriesAlone);
        }
    }
}

// A connection that trickles, or stalls near its end, gives up what it has left to a faster
// one and ends at once: the download waits neither for its next bytes nor for its time-out.
TEST_F(PiecesDownload, AConnectionThatTricklesOrStallsGivesUpWhatItHasLeftAtOnce)
{
    struct Case {
        const char *why;
        int chunk; // bytes, every pauseMs, for chunks pieces; then nothing on a connection held open
        int pauseMs;
        int chunks;
        qint64 keptAtMost; // of the piece from 1 MiB on, by the connection that stalls
    };
    const Case cases[] = {
        { "4 KiB every 100 ms for a moment", 4 * 1024, 100, 3, 40 * 1024 },
        // Its pace so far says its last bytes come at once; its silence says they do not.
        { "as fast as the others, up to its last few bytes", 64 * 1024, 20, 16, kMiB },
    };
    // Shorter than what its pace so far would take to fall to a trickle's.
    settings.set(settings::kHttpTimeout, "3");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ScriptedHttpServer server([&c](const QByteArray &request) {
            if (httpanswers::rangeStart(request) != kMiB)
                return httpanswers::rangeServer(content(), 64 * 1024, 20)(request);
            ScriptedResponse stalls = httpanswers::rangeServer(content(), c.chunk, c.pauseMs)(request);
            stalls.pieces = stalls.pieces.first(c.chunks);
            stalls.closeAfter = false;
            return stalls;
        });
        fetch(server);
        ASSERT_EQ(outcomes.first(), TransferOutcome::Completed) << said().toStdString();
        EXPECT_EQ(readFile(target()), content());
        EXPECT_FALSE(said().contains("A connection ended")) << "it timed out: " << said().toStdString();
        qint64 takenFrom = 2 * kMiB;
        for (const QByteArray &request : server.requests()) {
            const qint64 from = httpanswers::rangeStart(request);
            if (from > kMiB && from < takenFrom)
                takenFrom = from;
        }
        EXPECT_LE(takenFrom - kMiB, c.keptAtMost) << "it kept " << takenFrom - kMiB << " bytes";
    }
}

TEST_F(PiecesDownload, APieceThatIsNotTheOneAskedForIsRefusedAndNothingOfItWritten)
{
    struct Case {
        const char *why;
        std::function<QByteArray(qint64 from, qint64 last)> answer;
        const char *said;
    };
    const QByteArray total = QByteArray::number(content().size());
    const auto part = [](const QByteArray &source, qint64 from, qint64 last, const QByteArray &range,
                          const QByteArray &fields = {}) {
        const QByteArray bytes = source.mid(from, last - from + 1);
        return ScriptedResponse::response("HTTP/1.0 206 Partial Content",
            { "Content-Length: " + QByteArray::number(bytes.size()), "Content-Range: bytes " + range,
                fields },
            bytes);
    };
    const auto span = [](qint64 from, qint64 last, const QByteArray &of) {
        return QByteArray::number(from) + "-" + QByteArray::number(last) + "/" + of;
    };
    const Case cases[] = {
        { "a part one byte on",
            [&](qint64 from, qint64 last) {
                return part(content(), from + 1, last, span(from + 1, last, total));
            },
            "does not continue the file" },
        { "a part beyond the end asked",
            [&](qint64 from, qint64 last) {
                return part(content(), from, last + 10, span(from, last + 10, total));
            },
            "does not continue the file" },
        { "a part of a longer file",
            [&](qint64 from, qint64 last) {
                return part(
                    content(), from, last, span(from, last, QByteArray::number(content().size() + 1)));
            },
            "has changed" },
        { "the whole file of another version, If-Range heard",
            [&](qint64, qint64) {
                return withFields(httpanswers::okResponse(otherContent()), "ETag: \"v2\"\r\n");
            },
            "has changed" },
        { "a part of another version",
            [&](qint64 from, qint64 last) {
                return part(otherContent(), from, last, span(from, last, total), "ETag: \"v2\"");
            },
            "has changed" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The piece from 2 MiB on is answered wrongly; the others as they should be, slowly
        // enough that the wrong one ends the download before they do.
        ScriptedHttpServer server([&c](const QByteArray &request) {
            const qint64 from = httpanswers::rangeStart(request);
            if (from == 2 * kMiB)
                return ScriptedResponse { { c.answer(from, httpanswers::rangeLast(request)) } };
            const QByteArray answer = from < 0
                ? httpanswers::okResponse(content())
                : httpanswers::partialResponse(content(), from, httpanswers::rangeLast(request));
            return ScriptedResponse::inPieces(withFields(answer, "ETag: \"v1\"\r\n"), 64 * 1024, 20);
        });
        fetch(server);
        ASSERT_EQ(outcomes.first(), TransferOutcome::Failed);
        EXPECT_TRUE(said().contains(c.said)) << said().toStdString();
        EXPECT_TRUE(onlyBytesOf(readFile(target()), content()));
        const QByteArray refusedPiece = readFile(target()).mid(2 * kMiB, kMiB);
        EXPECT_EQ(refusedPiece.count('\0'), refusedPiece.size()) << "nothing of the refused piece is written";
    }
}

TEST_F(PiecesDownload, StopAndResumeContinueEveryPieceWhereItStood)
{
    ScriptedHttpServer server(httpanswers::rangeServer(content(), 16 * 1024, 10));
    ASSERT_NO_FATAL_FAILURE(stopInTheMiddle(server));
    ASSERT_EQ(outcomes.first(), TransferOutcome::Aborted);
    const std::optional<PiecePlan> atStop = PiecePlan::fromText(controller.download().pieceState());
    ASSERT_TRUE(atStop) << controller.download().pieceState().toStdString();
    ASSERT_FALSE(atStop->isDone());
    const qsizetype askedBefore = server.requests().size();

    frontEnd.existChoice = DownloadPrompts::Resume;
    outcomes.clear();
    download(urlOf(server), target());
    ASSERT_TRUE(waitForOutcome(60000));
    ASSERT_EQ(outcomes.first(), TransferOutcome::Completed) << said().toStdString();
    EXPECT_EQ(readFile(target()), content());

    // Each piece begun goes on from its restart point, less the rollback and the compared
    // span within the piece; none is fetched again from its start.
    const QList<QByteArray> resumed = server.requests().mid(askedBefore);
    for (const PiecePlan::Piece &piece : atStop->pieces()) {
        if (piece.isDone() || piece.done <= 1024)
            continue;
        const qint64 writeFrom = piece.next() - 1024;
        const qint64 from = std::max(piece.start, writeFrom - 64 * 1024);
        const QByteArray range = "Range: bytes=" + QByteArray::number(from) + "-";
        EXPECT_TRUE(std::any_of(resumed.begin(), resumed.end(), [&](const QByteArray &request) {
            return request.contains(range);
        })) << range.toStdString();
    }
    EXPECT_TRUE(frontEnd.log.contains("match the server's file")) << frontEnd.log.toStdString();
}

// The pieces describe the file on disk: a resume from a mirror of the file, another address,
// continues them, where one stream from the file's length would keep the holes between.
TEST_F(PiecesDownload, AResumeFromAnotherAddressContinuesThePiecesTheFileKeeps)
{
    ScriptedHttpServer server(httpanswers::rangeServer(content(), 16 * 1024, 10));
    ASSERT_NO_FATAL_FAILURE(stopInTheMiddle(server));
    ASSERT_FALSE(PiecePlan::fromText(controller.download().pieceState())->isDone());

    frontEnd.existChoice = DownloadPrompts::Resume;
    outcomes.clear();
    download(QStringLiteral("http://%1/mirror/file.bin").arg(server.hostAndPort()), target());
    ASSERT_TRUE(waitForOutcome(60000));
    ASSERT_EQ(outcomes.first(), TransferOutcome::Completed) << said().toStdString();
    EXPECT_EQ(readFile(target()), content()) << "no hole kept";
}

// A file with a sum expected of it is fetched nearly in order, in pieces shorter than the
// connections' shares, and summed as its first bytes come to be on disk: the same verdict as a
// sum taken once the file is whole, fresh or resumed, with damage anywhere in it seen.
TEST_F(PiecesDownload, AFileWithASumIsFetchedNearlyInOrderAndSummedWholeAsItComes)
{
    // Two connections, so the pieces the file would be split into are longer than a summed piece.
    const QByteArray bytes = httpanswers::body(3 * Pieces::kSummedPiece);
    settings.set(settings::kConnections, "2");
    const auto sumOf = [](const QByteArray &summed) {
        return Checksum { QCryptographicHash::Sha256,
            QCryptographicHash::hash(summed, QCryptographicHash::Sha256) };
    };
    struct Case {
        const char *why;
        bool rightSum;
        bool stopFirst;
        qint64 damagedAt; // a byte changed on disk before the resume; -1 for none
        TransferOutcome outcome;
    };
    const Case cases[] = {
        { "the file's sum", true, false, -1, TransferOutcome::Completed },
        { "another sum: the file is kept", false, false, -1, TransferOutcome::Failed },
        { "stopped and resumed", true, true, -1, TransferOutcome::Completed },
        { "a byte far before any restart point damaged while stopped", true, true, 100,
            TransferOutcome::Failed },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QFile::remove(target());
        outcomes.clear();
        frontEnd.messages.clear();
        frontEnd.log.clear();
        controller.download().setExpectedChecksum(sumOf(c.rightSum ? bytes : bytes.left(bytes.size() - 1)));
        if (c.stopFirst) {
            ScriptedHttpServer slow(httpanswers::rangeServer(bytes, 16 * 1024, 10));
            ASSERT_NO_FATAL_FAILURE(stopInTheMiddle(slow));
            ASSERT_FALSE(controller.download().pieceState().isEmpty());
            if (c.damagedAt >= 0) {
                QFile file(target());
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                file.seek(c.damagedAt);
                file.write(QByteArray(1, char(bytes[c.damagedAt] ^ 0x55)));
            }
            frontEnd.existChoice = DownloadPrompts::Resume;
            outcomes.clear();
        } else {
            QFile::remove(target());
        }
        // Paced at about 2 MB/s a connection: a piece stays shorter than a share unless a
        // request takes a third of a second to its first byte (20 times that at this pace).
        ScriptedHttpServer server(httpanswers::rangeServer(bytes, 16 * 1024, 8));
        download(urlOf(server), target());
        ASSERT_TRUE(waitForOutcome(60000));
        ASSERT_EQ(outcomes.first(), c.outcome) << said().toStdString();
        QByteArray expected = bytes;
        if (c.damagedAt >= 0)
            expected[c.damagedAt] = char(bytes[c.damagedAt] ^ 0x55);
        EXPECT_EQ(readFile(target()), expected) << "the file is kept whatever its sum";
        if (c.outcome == TransferOutcome::Failed) {
            ASSERT_EQ(frontEnd.messages.size(), 1);
            EXPECT_TRUE(frontEnd.messages.first().startsWith("Checksum mismatch: ")) << said().toStdString();
        } else {
            EXPECT_TRUE(frontEnd.log.contains("SHA-256 (given) matches")) << said().toStdString();
        }
        // Cut into pieces shorter than the two halves the connections would share otherwise.
        // (How short depends on what a request costs at the connections' pace: at least
        // kSummedPiece.)
        for (const QByteArray &request : server.requests()) {
            if (!c.stopFirst && isPieceRequest(request)) {
                EXPECT_LT(
                    httpanswers::rangeLast(request) + 1 - httpanswers::rangeStart(request), bytes.size() / 2);
            }
        }
        EXPECT_GT(pieceRequests(server.requests()), c.stopFirst ? 0 : 2);
    }
}
