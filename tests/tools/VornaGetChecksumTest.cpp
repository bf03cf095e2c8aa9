// vorna-get's --checksum and --limit-rate as a user types them, against a scripted server.

#include "VornaGetFixture.h"

#include "servers/ScriptedHttpServer.h"

#include <QCryptographicHash>
#include <QElapsedTimer>

namespace {

// 150,003 bytes: 150,000 of 'c' followed by "end".
const QByteArray kRemote = QByteArray(150'000, 'c') + "end";

QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

TEST_F(VornaGet, AChecksumThatDoesNotMatchExitsWithEightAndKeepsTheFile)
{
    ScriptedHttpServer server([](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response(
            "HTTP/1.0 200 OK", { "Content-Length: " + QByteArray::number(kRemote.size()) }, kRemote) } };
    });
    const QString url = QStringLiteral("http://%1/f.bin").arg(server.hostAndPort());
    // A well-formed SHA-256 sum of other bytes, so only the comparison can reject it.
    const QString wrong = sha256Of("something else");
    struct Case {
        QStringList arguments;
        int status;
        const char *said; // on standard error
    };
    // The algorithm name and the hex digits are accepted in either case; a mismatch exits with 8,
    // while a malformed sum, an unknown algorithm or an unusable rate is refused with the usage
    // status 2.
    const QList<Case> cases {
        { { "--checksum", "sha256=" + sha256Of(kRemote) }, 0, "" },
        { { "--checksum", "SHA256=" + sha256Of(kRemote).toUpper() }, 0, "" },
        { { "--checksum", "sha256=" + wrong }, 8, "Checksum mismatch" },
        { { "--checksum", "sha256=" + wrong.left(10) }, 2, "--checksum: a SHA-256 sum is 64 hex digits" },
        { { "--checksum", "crc=00" }, 2, "is no checksum algorithm" },
        { { "--limit-rate", "0" }, 2, "--limit-rate takes bytes a second" },
        { { "--limit-rate", "fast" }, 2, "--limit-rate takes bytes a second" },
        { { "--limit-rate", "-5K" }, 2, "--limit-rate takes bytes a second" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Removes the previous case's file, since no --overwrite or --resume is given and an
        // existing target would change the outcome.
        QFile::remove(target());
        const ToolRun run
            = vornaGet(QStringList { "--no-clean", "-q", "-o", target() } + c.arguments + QStringList { url },
                dir.path());
        EXPECT_EQ(run.exitCode, c.status) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.said))) << run.err.toStdString();
        if (c.status == 8) {
            // Both sums are shown, and the file stays as it came.
            EXPECT_TRUE(run.err.contains(wrong)) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(sha256Of(kRemote))) << run.err.toStdString();
        }
        // A run with status 2 stops before downloading; every other run, including the mismatch,
        // must leave the file exactly as received.
        if (c.status != 2) {
            QFile file(target());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), kRemote);
        }
    }
    // The help text must list status 8 and the rate option.
    const ToolRun help = vornaGet({ "--help" });
    EXPECT_TRUE(help.out.contains("  8    checksum mismatch")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--limit-rate <RATE>")) << help.out.toStdString();
}

TEST_F(VornaGet, ALimitedRateTakesItsTime)
{
    // 150 KiB at 100K a second cannot arrive in less than about a second and a half, less
    // the tenth of a second the limit may run ahead.
    ScriptedHttpServer server([](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response(
            "HTTP/1.0 200 OK", { "Content-Length: " + QByteArray::number(kRemote.size()) }, kRemote) } };
    });
    QElapsedTimer timer;
    timer.start();
    const ToolRun run = vornaGet({ "--no-clean", "-q", "--limit-rate", "100K", "-o", target(),
                                     QStringLiteral("http://%1/f.bin").arg(server.hostAndPort()) },
        dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // 150,003 bytes at 100K take about 1.46 s if K means 1024 and 1.5 s if it means 1000; less the
    // 0.1 s the limit may run ahead, the bound of 1200 ms still leaves a margin.
    EXPECT_GE(timer.elapsed(), 1200);
}
