// vorna-get resuming a download by itself, run as a user runs it, against a scripted
// server that drops the connection in the middle of the file.

#include "VornaGetFixture.h"
#include "common/Wait.h"
#include "main/HttpAnswers.h"
#include "servers/ScriptedHttpServer.h"

using namespace httpanswers;

namespace {

// Runs vorna-get while this thread serves the scripted server. One second of the
// automatic resume's waits lasts 5 ms.
ToolRun vornaGetServing(const QStringList &arguments)
{
    QProcess process;
    // --no-clean and the 5 ms second come before the caller's arguments.
    process.start(QStringLiteral(VORNA_BIN_DIR "/vorna-get"),
        QStringList { "--no-clean", "--auto-resume-second-ms", "5" } + arguments);
    // The run gets up to 60000 ms; past that the process is killed and reaped, so its exit status
    // is no normal exit and the exit code reported below is -1.
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
        process.kill();
        process.waitForFinished();
    }
    // Standard output is kept both as decoded text and as the raw bytes.
    const QByteArray out = process.readAllStandardOutput();
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromLocal8Bit(out), QString::fromLocal8Bit(process.readAllStandardError()), out };
}

QStringList reconnectLines(const QString &out)
{
    // Only the lines announcing a wait are kept, so progress output between them does not affect
    // the comparison.
    return out.split('\n').filter(QStringLiteral("Reconnecting in"));
}

} // namespace

TEST_F(VornaGet, ThreeDropsAreCuredAndSaidOnTheWay)
{
    const QByteArray content = body(300'000);
    // The handler picks its answer by request number: the first three answers stop at 100,000,
    // 180,000 and 250,000 bytes, the second of them ending in a reset, and the fourth goes up to
    // the file's full size.
    ScriptedHttpServer server([&](const QByteArray &request, int index) {
        switch (index) {
        case 0:
            return ScriptedResponse { { answerUpTo(content, request, 100'000) } };
        case 1:
            return ScriptedResponse::resetAfterSending(answerUpTo(content, request, 180'000));
        case 2:
            return ScriptedResponse { { answerUpTo(content, request, 250'000) } };
        default:
            return ScriptedResponse { { answerUpTo(content, request, content.size()) } };
        }
    });
    const ToolRun run = vornaGetServing({ "-o", target(), "http://" + server.hostAndPort() + "/a.zip" });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The wait doubles on each attempt, 2, 4 and then 8 s of 5 attempts; at 5 ms a second the
    // three waits last about 70 ms in all.
    EXPECT_EQ(reconnectLines(run.out),
        QStringList({ "Reconnecting in 2 s (attempt 1 of 5)", "Reconnecting in 4 s (attempt 2 of 5)",
            "Reconnecting in 8 s (attempt 3 of 5)" }))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.trimmed().endsWith("Download Completed")) << run.out.toStdString();
    QFile file(target());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == content);
    // Four requests: the first and one resume after each of the three drops.
    EXPECT_EQ(server.requests().size(), 4);
}

TEST_F(VornaGet, A404AfterADropEndsTheRunAtOnce)
{
    const QByteArray content = body(100'000);
    ScriptedHttpServer server([&](const QByteArray &request, int index) {
        if (index == 0)
            return ScriptedResponse { { answerUpTo(content, request, 40'000) } };
        // Every request after the first gets a 404, so the first resume is refused.
        return ScriptedResponse { { ScriptedResponse::response("HTTP/1.0 404 Not Found", {}, "") } };
    });
    const ToolRun run = vornaGetServing({ "-o", target(), "http://" + server.hostAndPort() + "/a.zip" });
    EXPECT_NE(run.exitCode, 0);
    // Only one wait is announced: the 404 ends the run instead of leading to a second reconnect.
    EXPECT_EQ(reconnectLines(run.out), QStringList("Reconnecting in 2 s (attempt 1 of 5)"))
        << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("File Not Found: The file requested was not found on the server!"))
        << run.err.toStdString();
    EXPECT_EQ(server.requests().size(), 2);
    // The 40,000 bytes received before the drop stay on disk.
    EXPECT_EQ(QFileInfo(target()).size(), 40'000);
}

TEST_F(VornaGet, AnUnusableWaitLengthIsRefused)
{
    const ToolRun run
        = vornaGet({ "--auto-resume-second-ms", "soon", "-o", target(), "http://127.0.0.1:1/a" });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("--auto-resume-second-ms takes a positive number of milliseconds"));
    EXPECT_FALSE(QFile::exists(target()));
}
