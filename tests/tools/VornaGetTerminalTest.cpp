// vorna-get as it stands in a pipe, under Ctrl+C, and on a terminal.

#include "VornaGetFixture.h"

#include "servers/ScriptedHttpServer.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>

namespace {

// Runs vorna-get with its output on a pipe, under SIGINT and on a pseudo-terminal, against a
// ScriptedHttpServer driven by serve(). serve() answers a plain request with the whole payload,
// and a request with a Range header with the tail from that offset as a 206 with Content-Range.
// Payloads come from content(), a deterministic byte pattern. Each answer goes out in 16 KiB
// pieces with a pause, so the client sees a transfer in progress. The tests check exit codes,
// where bytes and status texts land, the resume command printed after an interruption, and how the
// progress line is redrawn.
QByteArray content(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 13 + i / 509) & 0xff);
    return data;
}

// Returns the number after "Range: bytes=" up to the next dash, or -1 without a Range header; for
// "Range: bytes=200000-" it gives 200000.
qint64 rangeStart(const QByteArray &request)
{
    const qsizetype at = request.indexOf("Range: bytes=");
    if (at < 0)
        return -1;
    // 13 is the length of "Range: bytes="; the length given to mid is the distance from there to
    // the dash.
    return request.mid(at + 13, request.indexOf('-', at + 13) - at - 13).toLongLong();
}

// Builds the status line and headers, ending with the blank line; Content-Range is added only when
// range is non-empty.
QByteArray header(const QByteArray &status, qint64 length, const QByteArray &range = {})
{
    QByteArray text = status + "\r\nContent-Type: application/octet-stream\r\nContent-Length: "
        + QByteArray::number(length) + "\r\n";
    if (!range.isEmpty())
        text += "Content-Range: " + range + "\r\n";
    return text + "\r\n";
}

// A server that honours ranges, as a correct one does, and sends in pieces.
ScriptedResponse serve(const QByteArray &remote, const QByteArray &request, int pauseMs)
{
    const qint64 from = rangeStart(request);
    if (from < 0)
        return ScriptedResponse::inPieces(
            header("HTTP/1.0 200 OK", remote.size()) + remote, 16 * 1024, pauseMs);
    // For from = 200000 of a 400000-byte payload, the part is 200000 bytes and Content-Range reads
    // "bytes 200000-399999/400000".
    const QByteArray part = remote.mid(from);
    return ScriptedResponse::inPieces(
        header("HTTP/1.0 206 Partial Content", part.size(),
            "bytes " + QByteArray::number(from) + "-" + QByteArray::number(remote.size() - 1) + "/"
                + QByteArray::number(remote.size()))
            + part,
        16 * 1024, pauseMs);
}

} // namespace

TEST_F(VornaGet, WritesIntoAPipeByteForByte)
{
    const QByteArray remote = content(3'000'000);
    ScriptedHttpServer server([&](const QByteArray &request) { return serve(remote, request, 1); });
    QTemporaryDir temporary; // the transfer's file goes here, and goes at the end
    // TMPDIR points at a fresh folder, so the test can check that the tool's temporary file is
    // gone after writing to standard output.
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    // "-o -" sends the file to standard output; dir.path() is the working folder, which must stay
    // empty.
    const ToolRun run
        = vornaGet({ "-o", "-", QStringLiteral("http://%1/data.bin").arg(server.hostAndPort()) }, dir.path());
    // Unset right after the run so later tests in the same process do not inherit it.
    qunsetenv("TMPDIR");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Compared with == inside EXPECT_TRUE, so a failure prints only the size instead of two 3 MB
    // buffers.
    EXPECT_TRUE(run.outBytes == remote) << "standard output holds " << run.outBytes.size() << " bytes";
    EXPECT_TRUE(run.err.contains("Download Completed")) << "status texts go to standard error";
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "no file in the current folder";
    EXPECT_TRUE(QDir(temporary.path()).isEmpty()) << "the temporary file is gone";
}

TEST_F(VornaGet, AReaderThatGoesAwayIsAFailedWrite)
{
    const QByteArray remote = content(3'000'000);
    ScriptedHttpServer server([&](const QByteArray &request) { return serve(remote, request, 1); });
    // head reads the first bytes and leaves: the pipe has no reader any more.
    QProcess shell;
    // PIPESTATUS[0] is bash's exit status of the first command in the pipe, so the shell exits
    // with vorna-get's code, not head's.
    shell.start(QStringLiteral("/bin/bash"),
        { QStringLiteral("-c"),
            QStringLiteral(VORNA_BIN_DIR "/vorna-get -o - http://%1/data.bin | head -c 1000 >/dev/null;"
                                         " exit ${PIPESTATUS[0]}")
                .arg(server.hostAndPort()) });
    ASSERT_TRUE(waitUntil([&] { return shell.state() == QProcess::NotRunning; }, 60000));
    const QString said = QString::fromLocal8Bit(shell.readAllStandardError());
    // A write to a pipe with no reader must end with exit code 6 and the broken-pipe message.
    EXPECT_EQ(shell.exitCode(), 6) << said.toStdString();
    EXPECT_TRUE(said.contains("Cannot write to standard output: Broken pipe")) << said.toStdString();
}

TEST_F(VornaGet, CtrlCStopsKeepsThePartAndTheHintResumesIt)
{
    const QByteArray remote = content(400'000);
    // The first answer stops after half of the file and holds the connection open, as a
    // slow server does; every later one honours its range.
    ScriptedHttpServer server([&](const QByteArray &request, int index) {
        if (index == 0)
            return ScriptedResponse::stalledAfter(
                header("HTTP/1.0 200 OK", remote.size()) + remote.left(200'000));
        return serve(remote, request, 1);
    });
    const QString url = QStringLiteral("http://%1/data.bin").arg(server.hostAndPort());
    const QString path = target("data.bin");

    bool signalled = false;
    // The callback runs while the process lives; once the file holds the first 200000 bytes it
    // sends SIGINT as Ctrl+C would, and signalled keeps it to one send.
    const ToolRun stopped = vornaGet({ "--no-clean", "-o", path, url }, dir.path(), [&](QProcess &process) {
        if (!signalled && QFileInfo(path).size() >= 200'000) {
            signalled = true;
            ::kill(pid_t(process.processId()), SIGINT);
        }
    });
    ASSERT_TRUE(signalled);
    // 130 is 128 plus SIGINT's number 2, the usual shell code for a run ended by Ctrl+C.
    EXPECT_EQ(stopped.exitCode, 130) << stopped.err.toStdString();
    // The abort text is expected on standard output, while the resume hint is searched on standard
    // error below.
    EXPECT_TRUE(stopped.out.contains("Download Aborted")) << stopped.out.toStdString();
    QFile part(path);
    ASSERT_TRUE(part.open(QIODevice::ReadOnly));
    // The part on disk must be exactly the first 200000 bytes served, so a resume can start from
    // its size.
    EXPECT_EQ(part.readAll(), remote.left(200'000));
    part.close();

    // The hint is a command to paste: run it as printed.
    const QRegularExpressionMatch hint = QRegularExpression(
        QStringLiteral("^  (vorna-get --resume .*)$"), QRegularExpression::MultilineOption)
                                             .match(stopped.err);
    ASSERT_TRUE(hint.hasMatch()) << stopped.err.toStdString();
    // Only the leading program name becomes the built binary's path; the rest runs exactly as
    // printed.
    const QString command = hint.captured(1).replace(
        QRegularExpression(QStringLiteral("^vorna-get")), QStringLiteral(VORNA_BIN_DIR "/vorna-get"));
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), command });
    ASSERT_TRUE(waitUntil([&] { return shell.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    // The resumed file must hash the same as the whole payload, so the second request continued
    // where the part ended.
    EXPECT_EQ(sha1OfFile(path), QCryptographicHash::hash(remote, QCryptographicHash::Sha1));
    ASSERT_EQ(server.requests().size(), 2);
    // Two requests in all: the stalled first one and the resume, which carries a Range header that
    // serve() answers with 206.
    EXPECT_TRUE(server.requests().at(1).contains("Range: bytes=")) << server.requests().at(1).toStdString();
}

TEST_F(VornaGet, OnATerminalTheProgressLineIsRedrawnInPlace)
{
    // script is the util-linux tool; an empty path means it is not on PATH.
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    ASSERT_FALSE(script.isEmpty()) << "script (util-linux) is installed by scripts/install-deps.sh";
    const QByteArray remote = content(1'000'000);
    // Slow enough for the line to be drawn several times on the way.
    ScriptedHttpServer server([&](const QByteArray &request) { return serve(remote, request, 60); });
    const QString command = QStringLiteral(VORNA_BIN_DIR "/vorna-get -o %1 http://%2/data.bin")
                                .arg(target("data.bin"), server.hostAndPort());

    // script gives the program a pseudo-terminal and copies what it writes there.
    QProcess terminal;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // COLUMNS=100 gives the program a fixed terminal width whatever the machine running the test.
    environment.insert(QStringLiteral("COLUMNS"), QStringLiteral("100"));
    terminal.setProcessEnvironment(environment);
    // -q quiet, -e return the child's exit code, -f flush each write, -c run the command; the
    // typescript goes to /dev/null, and the screen is read from script's standard output.
    terminal.start(script, { QStringLiteral("-qefc"), command, QStringLiteral("/dev/null") });
    ASSERT_TRUE(waitUntil([&] { return terminal.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(terminal.exitCode(), 0);
    const QString screen = QString::fromLocal8Bit(terminal.readAllStandardOutput());

    // Each redraw goes back to the line's start and clears it; no line break between them.
    const QStringList draws = screen.split(QStringLiteral("\r\x1b[K"));
    int inPlace = 0;
    // The first and last pieces are skipped: the first precedes any redraw and the last holds the
    // final draw and the status after it.
    for (qsizetype i = 1; i + 1 < draws.size(); ++i) {
        if (draws.at(i).contains(QLatin1Char('%')) && !draws.at(i).contains(QLatin1Char('\n')))
            ++inPlace;
    }
    // At least two redraws with a percentage and no line break show that the line was rewritten in
    // place.
    EXPECT_GE(inPlace, 2) << screen.toStdString();
    // Each draw: padded percentage, a bar of '=', '>' and spaces, done and total sizes with units,
    // speed in Kbps and the time left.
    const QRegularExpression line(
        QStringLiteral(R"(^ *\d+% \[[=> ]+\] \S+ \S+ of \S+ \S+  \S+ Kbps  \S+ left$)"));
    for (qsizetype i = 1; i + 1 < draws.size(); ++i) {
        if (draws.at(i).contains(QLatin1Char('%'))) {
            EXPECT_TRUE(line.match(draws.at(i)).hasMatch()) << draws.at(i).toStdString();
        }
    }
    // The last draw stays, at 100 %, and the status follows on a line of its own.
    EXPECT_TRUE(screen.contains(
        QRegularExpression(QStringLiteral("100% \\[=+\\][^\\r\\n]*\\r?\\nDownload Completed"))))
        << screen.toStdString();
    EXPECT_EQ(sha1OfFile(target("data.bin")), QCryptographicHash::hash(remote, QCryptographicHash::Sha1));
}
