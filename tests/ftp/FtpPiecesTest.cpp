// One file over several FTP connections, each with its own login, REST and data
// connection: vsftpd and pyftpdlib servers that let the connections share the file, one that
// allows one login per address, one without REST, later logins that see another version of
// the file, a stop or a pause between, and the sum of the whole.
#include "Checksum.h"
#include "FtpTransport.h"
#include "PiecePlan.h"
#include "common/FileHash.h"
#include "main/DownloadFixture.h"
#include "servers/RealServers.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>

#include <optional>

namespace {

constexpr int kMiB = 1 << 20;

// pyftpdlib run as a case asks (tests/servers/ftp/pieces-server.py), serving file.bin
// (6 MiB and some bytes) to anonymous logins.
class PiecesFtpServer {
public:
    explicit PiecesFtpServer(const QStringList &options)
    {
        QByteArray bytes(6 * kMiB + 123, Qt::Uninitialized);
        QRandomGenerator(20).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        QFile file(m_root.filePath(QStringLiteral("file.bin")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return;
        file.close();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
            QStringList { QStringLiteral(VORNA_TEST_SERVERS_DIR "/ftp/pieces-server.py"), m_root.path() }
                + options);
        if (!m_process.waitForStarted(10000))
            return;
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) { }
        m_port = quint16(m_process.readLine().trimmed().toUInt());
    }
    ~PiecesFtpServer()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    PiecesFtpServer(const PiecesFtpServer &) = delete;
    PiecesFtpServer &operator=(const PiecesFtpServer &) = delete;

    quint16 port() const { return m_port; }
    QString url() const { return QStringLiteral("ftp://127.0.0.1:%1/file.bin").arg(m_port); }
    QString file() const { return m_root.filePath(QStringLiteral("file.bin")); }

private:
    QTemporaryDir m_root;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace

class FtpPieces : public DownloadFixture {
protected:
    FtpPieces()
    {
        settings.set(settings::kAutoResume, "0");
        settings.set(settings::kConnections, "4");
    }

    QString said() const { return (frontEnd.messages + frontEnd.questions).join("\n") + frontEnd.log; }
    void fetch(const QString &url)
    {
        outcomes.clear();
        frontEnd.messages.clear();
        frontEnd.log.clear();
        QFile::remove(target());
        download(url, target());
        ASSERT_TRUE(waitForOutcome(60000));
    }

    FtpTransport &transport = FtpTransport::attachTo(controller.download(), frontEnd, frontEnd, settings);
};

TEST_F(FtpPieces, EachLoginTheServerAllowsFetchesAPiece)
{
    struct Case {
        const char *why;
        std::optional<QStringList> options; // the pieces server's; none for the vsftpd fixture
        const char *connections;
        const char *logSays;
        bool shared;
    };
    const Case cases[] = {
        { "vsftpd, four logins", std::nullopt, "4", "4 connections share it", true },
        { "pyftpdlib, four logins", QStringList {}, "4", "4 connections share it", true },
        { "pyftpdlib, sixteen logins", QStringList {}, "16", "16 connections share it", true },
        { "one login per address: one connection", QStringList { "--per-address", "1" }, "4",
            "421 Too many connections", true },
        { "no REST: one stream", QStringList { "--no-rest" }, "4", "226", false },
        { "one connection: one stream, as always", QStringList {}, "1", "226", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        settings.set(settings::kConnections, c.connections);
        std::optional<PiecesFtpServer> server;
        QString url = QStringLiteral("ftp://127.0.0.1:%1/big4.bin").arg(RealServers::vsftpdPort());
        QString source = RealServers::vsftpdAnonymousRoot() + QStringLiteral("/big4.bin");
        if (c.options) {
            server.emplace(*c.options);
            ASSERT_NE(server->port(), 0);
            url = server->url();
            source = server->file();
        } else {
            ASSERT_NE(RealServers::vsftpdPort(), 0) << "the real_vsftpd fixture did not run";
        }
        fetch(url);
        ASSERT_EQ(outcomes.first(), TransferOutcome::Completed) << said().toStdString();
        EXPECT_EQ(sha1OfFile(target()), sha1OfFile(source));
        EXPECT_TRUE(frontEnd.log.contains(c.logSays)) << frontEnd.log.toStdString();
        EXPECT_EQ(frontEnd.log.contains("connections share it"), c.shared) << frontEnd.log.toStdString();
        // Only a download that may share the file asks the server what it can.
        EXPECT_EQ(frontEnd.log.contains("FEAT"), QByteArray(c.connections) != "1");
        EXPECT_TRUE(controller.download().pieceState().isEmpty()) << "a whole file keeps no pieces";
        EXPECT_EQ(outcomes.size(), 1);
    }
}

TEST_F(FtpPieces, APieceOfAnotherVersionIsRefusedAndNothingOfItWritten)
{
    for (const char *seen : { "size", "stamp" }) {
        SCOPED_TRACE(seen);
        PiecesFtpServer server({ QStringLiteral("--later-logins"), QString::fromLatin1(seen) });
        ASSERT_NE(server.port(), 0);
        fetch(server.url());
        ASSERT_EQ(outcomes.first(), TransferOutcome::Failed) << said().toStdString();
        EXPECT_TRUE(said().contains("has changed")) << said().toStdString();
        // The first connection's piece comes from the first login's file; every later
        // login's piece was refused before a byte of it was written.
        const qint64 size = QFileInfo(server.file()).size();
        const qint64 refusedFrom = PiecePlan::split(size, 4).piece(1).start;
        const QByteArray refused = readFile(target()).mid(refusedFrom);
        EXPECT_EQ(refused.count('\0'), refused.size());
    }
}

// The login that fetches the second quarter gets a block and then nothing: it gives what it
// has left to a faster one and ends at once, without waiting for its time-out.
TEST_F(FtpPieces, AConnectionFarSlowerThanTheOthersGivesUpWhatItHasLeftAtOnce)
{
    const qint64 stalledFrom = PiecePlan::split(6 * kMiB + 123, 4).piece(1).start;
    PiecesFtpServer server({ QStringLiteral("--stall-from"), QString::number(stalledFrom) });
    ASSERT_NE(server.port(), 0);
    ASSERT_EQ(QFileInfo(server.file()).size(), 6 * kMiB + 123);
    fetch(server.url());
    ASSERT_EQ(outcomes.first(), TransferOutcome::Completed) << said().toStdString();
    EXPECT_EQ(sha1OfFile(target()), sha1OfFile(server.file()));
    EXPECT_FALSE(said().contains("A connection ended"))
        << "the stalled one timed out: " << said().toStdString();
}

TEST_F(FtpPieces, AResumeContinuesEveryPieceCheckedAsEveryResumeIs)
{
    struct Case {
        const char *why;
        bool changeABytePieceHas; // before the restart point of a piece under way
        TransferOutcome outcome;
    };
    const Case cases[] = {
        { "the pieces as they stood", false, TransferOutcome::Completed },
        { "a byte of a piece changed", true, TransferOutcome::Failed },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        PiecesFtpServer server({});
        ASSERT_NE(server.port(), 0);
        // Slow enough that every piece is under way when the stop comes.
        controller.download().setRateLimit(3 * kMiB);
        QFile::remove(target());
        outcomes.clear();
        download(server.url(), target());
        ASSERT_TRUE(waitUntil([&] { return controller.session().BytesReceived > 3 * kMiB; }, 30000));
        controller.onToolbarButton("Stop");
        ASSERT_TRUE(waitForOutcome());
        ASSERT_EQ(outcomes.first(), TransferOutcome::Aborted);
        const std::optional<PiecePlan> atStop = PiecePlan::fromText(controller.download().pieceState());
        ASSERT_TRUE(atStop) << controller.download().pieceState().toStdString();
        ASSERT_FALSE(atStop->isDone());

        if (c.changeABytePieceHas) {
            // A byte well inside the span a resume compares before the piece's restart point.
            const auto begun = std::find_if(atStop->pieces().begin(), atStop->pieces().end(),
                [](const PiecePlan::Piece &piece) { return !piece.isDone() && piece.done > 32 * 1024; });
            ASSERT_NE(begun, atStop->pieces().end());
            QFile file(target());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek(begun->next() - 1024 - 10));
            const char flipped = char(file.peek(1).at(0) ^ 0x5a);
            ASSERT_EQ(file.write(&flipped, 1), 1);
        }
        controller.download().setRateLimit(0);
        frontEnd.existChoice = DownloadPrompts::Resume;
        outcomes.clear();
        download(server.url(), target());
        ASSERT_TRUE(waitForOutcome(60000));
        ASSERT_EQ(outcomes.first(), c.outcome) << said().toStdString();
        if (c.outcome == TransferOutcome::Completed) {
            EXPECT_EQ(sha1OfFile(target()), sha1OfFile(server.file()));
        } else {
            EXPECT_TRUE(said().contains("has changed")) << said().toStdString();
        }
    }
}

TEST_F(FtpPieces, APauseHoldsEveryPieceAndTheResumeContinuesThem)
{
    for (const bool vsftpd : { false, true }) {
        SCOPED_TRACE(vsftpd ? "vsftpd" : "pyftpdlib");
        std::optional<PiecesFtpServer> server;
        QString url = QStringLiteral("ftp://127.0.0.1:%1/big4.bin").arg(RealServers::vsftpdPort());
        QString source = RealServers::vsftpdAnonymousRoot() + QStringLiteral("/big4.bin");
        if (!vsftpd) {
            server.emplace(QStringList {});
            ASSERT_NE(server->port(), 0);
            url = server->url();
            source = server->file();
        }
        // Slow enough that every piece is under way when the pause comes.
        controller.download().setRateLimit(2 * kMiB);
        QFile::remove(target());
        outcomes.clear();
        frontEnd.log.clear();
        download(url, target());
        ASSERT_TRUE(waitUntil([&] { return controller.session().BytesReceived > 2 * kMiB; }, 30000));
        controller.onToolbarButton("Pause");
        ASSERT_TRUE(waitUntil([&] { return controller.isPaused() || !outcomes.isEmpty(); }, 30000));
        ASSERT_TRUE(outcomes.isEmpty()) << said().toStdString();
        const std::optional<PiecePlan> atPause = PiecePlan::fromText(controller.download().pieceState());
        ASSERT_TRUE(atPause) << controller.download().pieceState().toStdString();
        EXPECT_FALSE(atPause->isDone());

        controller.download().setRateLimit(0);
        controller.onToolbarButton("Pause"); // resume
        ASSERT_TRUE(waitForOutcome(60000));
        ASSERT_EQ(outcomes.first(), TransferOutcome::Completed) << said().toStdString();
        EXPECT_EQ(sha1OfFile(target()), sha1OfFile(source));
    }
}

TEST_F(FtpPieces, TheFileIsCompletedOnlyOnceEveryPieceIsOnDiskAndItsSumMatches)
{
    PiecesFtpServer server({});
    ASSERT_NE(server.port(), 0);
    QFile source(server.file());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    for (const bool right : { true, false }) {
        SCOPED_TRACE(right ? "the file's sum" : "another sum");
        const QByteArray summed = right ? bytes : bytes.left(bytes.size() - 1);
        controller.download().setExpectedChecksum(Checksum {
            QCryptographicHash::Sha256, QCryptographicHash::hash(summed, QCryptographicHash::Sha256) });
        fetch(server.url());
        ASSERT_TRUE(frontEnd.log.contains("4 connections share it")) << frontEnd.log.toStdString();
        EXPECT_EQ(readFile(target()), bytes) << "every piece is on disk either way";
        if (right) {
            EXPECT_EQ(outcomes.first(), TransferOutcome::Completed) << said().toStdString();
            EXPECT_EQ(frontEnd.statusBar, "Download Completed");
        } else {
            EXPECT_EQ(outcomes.first(), TransferOutcome::Failed);
            EXPECT_NE(frontEnd.statusBar, "Download Completed");
            EXPECT_TRUE(said().contains("Checksum mismatch: ")) << said().toStdString();
        }
    }
}
