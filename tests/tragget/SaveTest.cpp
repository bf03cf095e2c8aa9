// SaveURLAs, SaveAs and GetRawHTML against scripted servers and the real HTTP server.
#include "EventRecorder.h"
#include "RoutedServer.h"
#include "common/FileHash.h"
#include "ctlLumbro.h"
#include "servers/RealServers.h"

#include <automation/AutomationError.h>
#include <automation/PropertyBag.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::automation;
using tragget::ctlLumbro;

namespace {

// Returns the file's bytes, or the marker "<unreadable>" when it cannot be opened, so a missing
// file never matches expected content and shows up plainly in the failure message.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// ASSERT_TRUE inside a void helper only returns from this helper; the calling test goes on, so a
// failed write surfaces through the checks that follow.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Each test gets its own temporary folder, deleted with the fixture, and one control whose events
// the recorder collects into lines; control is declared before events because the recorder is
// built from it.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<ctlLumbro> control = std::make_shared<ctlLumbro>();
    EventRecorder events { *control };
    // Joins a name onto the temporary folder; a name with slashes such as "no/such/folder/x.bin"
    // gives a path whose folders do not exist.
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
};

} // namespace

TEST(LumbroSave, SaveURLAsReplacesAnExistingFileWholly)
{
    RoutedServer server;
    const QByteArray body(3000, 'b');
    server.page("/f.bin", body);
    Fixture f;
    // The 3000-byte body is larger than one 2048-byte chunk, so the save needs more than one read.
    f.control->setChunkSize(tragget::lbr2048Bytes);
    const QString target = f.path("out.bin");
    // The old file (10000 bytes) is longer than the body (3000), so an exact match below shows the
    // file was truncated and not just written over from the start.
    writeFile(target, QByteArray(10000, 'x'));
    const QString url = server.url(QStringLiteral("/f.bin"));
    // Overwrite left off: its default is True.
    QList<Variant> args { Variant(url), Variant(target) };
    EXPECT_TRUE(f.control->call(u"SaveURLAs", args).toBool());
    EXPECT_EQ(readAll(target), body);
    EXPECT_EQ(f.events.lines,
        (QStringList { "Status(Opening URL " + url + ")", "Status(Reading URL " + url + ")",
            "Status(Read URL " + url + " OK)" }));
}

// SaveURLAs fetches apart from the control's own download: after GetURL of one page, saving
// another URL leaves the content, headers, FileURL and Status untouched and raises no ReadURL
// event.
TEST(LumbroSave, SaveURLAsLeavesTheControlAsItWas)
{
    RoutedServer server;
    server.page("/page.html", "<html>page</html>", "text/html");
    server.page("/other.bin", "other", "application/other");
    Fixture f;
    QString page = server.url(QStringLiteral("/page.html"));
    f.control->GetURL(page);
    const QString fileURL = f.control->FileURL();
    f.events.lines.clear();
    EXPECT_TRUE(f.control->SaveURLAs(server.url(QStringLiteral("/other.bin")), f.path("other.bin")));
    EXPECT_EQ(readAll(f.path("other.bin")), QByteArray("other"));
    EXPECT_EQ(f.control->rawContent(), QByteArray("<html>page</html>"));
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrContentType), QLatin1String("text/html"));
    EXPECT_EQ(f.control->FileURL(), fileURL);
    EXPECT_EQ(f.control->Status(), tragget::lbrReady);
    EXPECT_EQ(f.events.count(QStringLiteral("ReadURL")), 0);

    // In any Status, and Status comes back as it was.
    f.control->Reset();
    EXPECT_TRUE(f.control->SaveURLAs(server.url(QStringLiteral("/other.bin")), f.path("again.bin")));
    // Reset had left Status at lbrNone, and the save puts back that value instead of lbrReady.
    EXPECT_EQ(f.control->Status(), tragget::lbrNone);
}

TEST(LumbroSave, SaveURLAsFailuresCarryTheirNumbers)
{
    RoutedServer server;
    server.page("/ok.bin", "ok");
    const QByteArray notFound = "<html><title>Error 404</title></html>";
    server.route("/404.html", "HTTP/1.1 404 Not Found",
        { "Content-Length: " + QByteArray::number(notFound.size()) }, notFound);
    // overwrite takes 0 or -1; only the first case passes 0, which refuses the file that already
    // exists. fileAfter says whether the destination should exist after the failure.
    struct Case {
        const char *what;
        QString url;
        const char *destination;
        tragget::VariantBool overwrite;
        qint32 number;
        QString description;
        bool fileAfter;
    };
    Fixture f;
    writeFile(f.path("exists.bin"), "old");
    const Case cases[] = {
        { "destination exists", server.url(QStringLiteral("/ok.bin")), "exists.bin", 0, qint32(0x800403E8),
            QStringLiteral("Destination File Already Exists"), true },
        { "not-found page", server.url(QStringLiteral("/404.html")), "nf.html", -1, qint32(0x80040035),
            QStringLiteral("File not found message returned by the server\r\nDestination file corrupted"),
            false },
        { "missing folder", server.url(QStringLiteral("/ok.bin")), "no/such/folder/x.bin", -1,
            qint32(0x80040003), QStringLiteral("Unable to create file ") + f.path("no/such/folder/x.bin"),
            false },
        { "refused", QStringLiteral("http://127.0.0.1:1/x"), "refused.bin", -1, 12029,
            QStringLiteral("The attempt to connect to the server failed."), false },
    };
    f.control->setRetryCountToConnect(0);
    for (const Case &c : cases) {
        // Labels every failure inside the loop with the case name.
        SCOPED_TRACE(c.what);
        f.events.lines.clear();
        try {
            f.control->SaveURLAs(c.url, f.path(c.destination), c.overwrite);
            // Reached only when no exception was thrown; the event, file and Status checks after
            // the try still run for that case.
            ADD_FAILURE() << "no failure";
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.source(), QLatin1String("tragget:SaveURLAs"));
            EXPECT_EQ(e.description(), c.description);
        }
        EXPECT_EQ(f.events.lines.last(), QLatin1String("Status(Error)"));
        // Only the file that existed before survives; the not-found case shows that a fetched
        // error page is not left behind as the destination.
        EXPECT_EQ(QFile::exists(f.path(c.destination)), c.fileAfter);
        EXPECT_EQ(f.control->Status(), tragget::lbrReady);
    }
    // Refusing to overwrite left the old bytes in place.
    EXPECT_EQ(readAll(f.path("exists.bin")), QByteArray("old"));
    // The refused destination was tested before anything was fetched.
    f.events.lines.clear();
    EXPECT_THROW(f.control->SaveURLAs(server.url(QStringLiteral("/ok.bin")), f.path("exists.bin"), 0),
        AutomationError);
    // Only Status(Error) and no "Opening URL" status: the destination is refused before any
    // connection is made.
    EXPECT_EQ(f.events.lines, QStringList { "Status(Error)" });
}

// For SaveURLAs, RaiseErrorEvent 1 still throws; only kVariantTrue turns a failure into a False
// return plus an Error event. The URL points at a closed port, yet the error reported is the
// destination one, again showing the destination check comes first.
TEST(LumbroSave, OnlyVariantTrueSendsSaveURLAsFailuresToTheErrorEvent)
{
    Fixture f;
    writeFile(f.path("exists.bin"), "old");
    f.control->setRaiseErrorEvent(1);
    EXPECT_THROW(f.control->SaveURLAs(QStringLiteral("http://127.0.0.1:1/"), f.path("exists.bin"), 0),
        AutomationError);
    f.control->setRaiseErrorEvent(tragget::kVariantTrue);
    f.events.lines.clear();
    EXPECT_FALSE(f.control->SaveURLAs(QStringLiteral("http://127.0.0.1:1/"), f.path("exists.bin"), 0));
    EXPECT_EQ(f.events.lines,
        (QStringList { "Status(Error)",
            QStringLiteral("Error(%1,Destination File Already Exists)").arg(qint32(0x800403E8)) }));
}

// SaveAs writes the bytes exactly as fetched, leading and trailing blanks included, while
// GetRawHTML returns the same content trimmed.
TEST(LumbroSave, SaveAsWritesTheFetchedBytesExactly)
{
    RoutedServer server;
    server.page("/blanks.txt", "  two blanks before, one after ");
    Fixture f;
    // Refused right after loading and after a reset (lbrNone): False, nothing written,
    // no event.
    f.control->load(MemoryPropertyBag());
    // A load from an empty bag leaves nothing downloaded, so SaveAs returns False.
    EXPECT_FALSE(f.control->SaveAs(f.path("early.txt")));
    f.control->Reset();
    f.events.lines.clear();
    EXPECT_FALSE(f.control->SaveAs(f.path("early.txt")));
    EXPECT_FALSE(QFile::exists(f.path("early.txt")));
    EXPECT_TRUE(f.events.lines.isEmpty());

    QString url = server.url(QStringLiteral("/blanks.txt"));
    f.control->GetURL(url);
    f.events.lines.clear();
    // The 500 bytes already in the file are longer than the content, so the exact comparison below
    // also shows truncation.
    writeFile(f.path("saved.txt"), QByteArray(500, 'z'));
    QList<Variant> args { Variant(f.path("saved.txt")) };
    // Called by DISPID with only the path, so Overwrite takes its default.
    EXPECT_TRUE(f.control->call(0x60030011, args).toBool());
    EXPECT_EQ(readAll(f.path("saved.txt")), QByteArray("  two blanks before, one after "));
    EXPECT_EQ(f.control->GetRawHTML(), QLatin1String("two blanks before, one after"));
    EXPECT_EQ(f.events.lines, (QStringList { "Status(Saving File)", "Status(File Saved)" }));
    EXPECT_EQ(f.control->Status(), tragget::lbrReady);
}

// SaveAs reports a missing folder as 76 "Path not found", while SaveURLAs reports it as 0x80040003
// "Unable to create file"; both report an existing destination with the same number.
TEST(LumbroSave, SaveAsFailuresReportAndReturnToReady)
{
    RoutedServer server;
    server.page("/x", "x");
    Fixture f;
    QString url = server.url(QStringLiteral("/x"));
    f.control->GetURL(url);
    writeFile(f.path("exists.txt"), "old");
    try {
        f.control->SaveAs(f.path("exists.txt"), 0);
        ADD_FAILURE();
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), qint32(0x800403E8));
        EXPECT_EQ(e.source(), QLatin1String("tragget:SaveAs"));
        EXPECT_EQ(e.description(), QLatin1String("Destination File Already Exists"));
    }
    EXPECT_EQ(f.control->Status(), tragget::lbrReady);
    try {
        f.control->SaveAs(f.path("missing/folder.txt"));
        ADD_FAILURE();
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), 76);
        EXPECT_EQ(e.source(), QLatin1String("tragget:SaveAs"));
        EXPECT_EQ(e.description(), QLatin1String("Path not found"));
    }
    // RaiseErrorEvent 1 counts as True for SaveAs.
    f.control->setRaiseErrorEvent(1);
    f.events.lines.clear();
    // Unlike SaveURLAs, a value of 1 returns False and raises the Error event after Status(Error);
    // the existing file keeps its content.
    EXPECT_FALSE(f.control->SaveAs(f.path("exists.txt"), 0));
    EXPECT_EQ(f.events.lines,
        (QStringList { "Status(Error)",
            QStringLiteral("Error(%1,Destination File Already Exists)").arg(qint32(0x800403E8)) }));
    EXPECT_EQ(readAll(f.path("exists.txt")), QByteArray("old"));
    EXPECT_EQ(f.control->Status(), tragget::lbrReady);
}

TEST(LumbroSave, EmptyContentSavesAnEmptyFile)
{
    RoutedServer server;
    server.page("/empty", "");
    Fixture f;
    QString url = server.url(QStringLiteral("/empty"));
    f.control->GetURL(url);
    ASSERT_EQ(f.control->Status(), tragget::lbrReady);
    // Content of zero bytes still creates the file; the size check tells an empty file apart from
    // one that was never written.
    EXPECT_TRUE(f.control->SaveAs(f.path("empty.txt")));
    EXPECT_TRUE(QFile::exists(f.path("empty.txt")));
    EXPECT_EQ(QFileInfo(f.path("empty.txt")).size(), 0);
}

TEST(LumbroSave, WholeFilesFromTheRealServerArriveIntact)
{
    const QString base = RealServers::httpBaseUrl();
    // An empty base URL means the shared real-server fixture did not start, so nothing below could
    // pass.
    ASSERT_FALSE(base.isEmpty()) << "the real_http fixture did not run";
    Fixture f;
    const QString source = RealServers::httpRoot() + QStringLiteral("/big100.bin");
    // The SHA-1 of the served file is taken from disk, so both downloads are compared with the
    // original and not with each other.
    const QByteArray expected = sha1OfFile(source);
    ASSERT_FALSE(expected.isEmpty());

    // The largest chunk option, for a 100 MiB file.
    f.control->setChunkSize(tragget::lbr32767Bytes);
    EXPECT_TRUE(f.control->SaveURLAs(base + QStringLiteral("/big100.bin"), f.path("direct.bin")));
    EXPECT_EQ(sha1OfFile(f.path("direct.bin")), expected);

    QString url = base + QStringLiteral("/big100.bin");
    f.control->GetURL(url);
    // 100 * 1024 * 1024 = 104857600 bytes, the Content-Length header of the GetURL download.
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrContentLength), QString::number(100 * 1024 * 1024));
    EXPECT_TRUE(f.control->SaveAs(f.path("fetched.bin")));
    EXPECT_EQ(sha1OfFile(f.path("fetched.bin")), expected);
    // The first five characters of the Server Info header give the name of the serving program.
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrServerInfo).left(5), QLatin1String("nginx"));
}
