// tragget-host end to end: register, create by ProgID, fetch, save, list, fail, persist.
#include "RoutedServer.h"
#include "common/TempConfigHome.h"
#include "common/Wait.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Outcome of one tragget-host run: its exit code and its standard output split at newlines with
// empty pieces dropped, so checks can look for whole lines with contains.
struct HostRun {
    int exitCode = -1;
    QStringList lines;
};

// Starts the host, writes the script to its standard input, then polls for up to 60 seconds
// instead of blocking. A start or wait that fails only records a test failure, and the output read
// so far is still returned.
HostRun runHost(const QStringList &arguments, const QByteArray &script = {})
{
    QProcess process;
    process.setProgram(QStringLiteral(VORNA_BIN_DIR "/tragget-host"));
    process.setArguments(arguments);
    process.start();
    EXPECT_TRUE(process.waitForStarted(10000));
    if (!script.isEmpty())
        process.write(script);
    // Closes standard input even when no script was given, so a host reading commands there sees
    // the end and can finish rather than wait for more.
    process.closeWriteChannel();
    // The scripted server answers from this thread: keep its events flowing.
    EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000));
    HostRun run;
    run.exitCode = process.exitCode();
    run.lines
        = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

} // namespace

TEST(TraggetHost, FetchesSavesListsAndReportsThroughItsRegistration)
{
    TempConfigHome home;
    QTemporaryDir dir;
    RoutedServer server;
    server.page("/site/index.html",
        "<html><img src=\"Img/Logo.png\"><a href=\"../about.html\">about</a> <a "
        "href=\"x.html#f\">x</a></html>");
    const QString saved = dir.filePath(QStringLiteral("index.html"));
    const QString bag = dir.filePath(QStringLiteral("state.bag"));
    // One command per line, arguments in double quotes. The ChunkSize of 7 and the fetch from port
    // 1, where nothing listens, fail on purpose. The lower-case chunksize after them still takes
    // effect and the commands that follow still run, as the checks on their output and on the
    // second run show.
    const QByteArray script = "put FileURL \"" + server.url(QStringLiteral("/site/index.html")).toUtf8()
        + "\"\n"
          "call GetURL\n"
          "get 0x68030004\n"
          "call SaveAs \""
        + saved.toUtf8()
        + "\"\n"
          "call ParseHTML\n"
          "images\n"
          "links\n"
          "call 0x60030016 1\n"
          "put ChunkSize 7\n"
          "call GetURL \"http://127.0.0.1:1/none\"\n"
          "put chunksize 2\n"
          "save\n"
          "call About\n"
          "pages\n";
    const HostRun run
        = runHost({ QStringLiteral("--register"), QStringLiteral(VORNA_BIN_DIR "/libtragget.so"),
                      QStringLiteral("--bag"), bag },
            script);
    const QString host = server.url(QString());
    const QStringList &out = run.lines;
    EXPECT_EQ(run.exitCode, 1) << out.join('\n').toStdString(); // two commands failed on purpose
    EXPECT_TRUE(out.contains(QStringLiteral("created tragget.ctlLumbro")));
    EXPECT_TRUE(out.contains(QStringLiteral("event ReadURLStarted()")));
    EXPECT_TRUE(out.contains(QStringLiteral("event Status(\"Getting File Information\")")));
    EXPECT_TRUE(out.contains(QStringLiteral("event ReadURLCompleted()")));
    EXPECT_TRUE(out.contains(QStringLiteral("event Status(\"File Saved\")")));
    // Image and link lines give the entry's position, its resolved address and its file name.
    // Img/Logo.png resolves under /site/, ../about.html climbs out of it, and the #f fragment is
    // cut from x.html.
    EXPECT_TRUE(out.contains(QStringLiteral("1 \"%1/site/Img/Logo.png\" \"Logo.png\"").arg(host)));
    EXPECT_TRUE(out.contains(QStringLiteral("1 \"%1/about.html\" \"about.html\"").arg(host)));
    EXPECT_TRUE(out.contains(QStringLiteral("2 \"%1/site/x.html\" \"x.html\"").arg(host)));
    // A refused value reports its number in decimal and again in hexadecimal, with the property
    // named in the source.
    EXPECT_TRUE(out.contains(QStringLiteral(
        "failure -2147220503 (0x800403E9) source \"tragget:ChunkSize\": Illegal property value")));
    EXPECT_TRUE(out.contains(QStringLiteral(
        "failure 12029 (0x2EFD) source \"GetURL\": The attempt to connect to the server failed.")));
    // Printed for the accepted chunksize 2, whose change notification the host reports.
    EXPECT_TRUE(out.contains(QStringLiteral("changed ChunkSize")));
    // The about box and the pages open (and, without a screen, close again).
    EXPECT_TRUE(out.contains(QStringLiteral("result Empty")));
    EXPECT_TRUE(out.contains(QStringLiteral("page General")));
    EXPECT_TRUE(out.contains(QStringLiteral("page Options")));
    QFile page(saved);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // The saved file holds the fetched bytes as served.
    EXPECT_TRUE(page.readAll().startsWith("<html><img"));

    // The saved state comes back in the next run.
    const HostRun again = runHost({ QStringLiteral("--bag"), bag, QStringLiteral("get"),
        QStringLiteral("ChunkSize"), QStringLiteral("get"), QStringLiteral("Status") });
    EXPECT_EQ(again.exitCode, 0) << again.lines.join('\n').toStdString();
    EXPECT_TRUE(again.lines.contains(QStringLiteral("loaded ") + bag));
    // The last two lines answer the two gets; ChunkSize is the 2 the first run saved.
    EXPECT_EQ(again.lines.mid(again.lines.size() - 2), (QStringList { "result 2", "result 2" }));
}
