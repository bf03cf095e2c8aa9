#include "LumbroUrlCleaner.h"
#include "Settings.h"
#include "main/DownloadFixture.h"
#include "servers/ScriptedHttpServer.h"

#include <automation/ObjectCreation.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <vector>

// The window's "Clean URL" step through the real control library, registered from the
// application folder into a fresh registry as on a first run.
class CleanUrl : public DownloadFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cleaner.isAvailable());
        controller.setUrlCleaner(&cleaner);
    }
    LumbroUrlCleaner cleaner { settings };
};

TEST_F(CleanUrl, TheBoxGetsTheAddressFinallyRequestedAndTheDownloadUsesIt)
{
    ScriptedHttpServer files([](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response(
            "HTTP/1.0 200 OK", { "Content-Type: application/zip", "Content-Length: 5" }, "12345") } };
    });
    ScriptedHttpServer redirector([&](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response("HTTP/1.1 302 Found",
            { "Location: http://" + files.hostAndPort().toLatin1() + "/pub/Final.zip", "Content-Length: 0" },
            "") } };
    });

    download("http://" + redirector.hostAndPort() + "/get?id=7", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(frontEnd.url, "http://" + files.hostAndPort() + "/pub/Final.zip");
    EXPECT_EQ(frontEnd.proposedNames.value(0), "Final.zip");
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    EXPECT_EQ(readFile(target()), QByteArray("12345"));
    EXPECT_TRUE(frontEnd.messages.isEmpty());
    // The event log shows the way there above the answer that ended it.
    const QString finalUrl = "http://" + files.hostAndPort() + "/pub/Final.zip";
    const QString expected = "Redirected from http://" + redirector.hostAndPort() + "/get?id=7:\r\n"
        + "HTTP/1.1 302 Found\r\nLocation: " + finalUrl + "\r\n" + "Final address: " + finalUrl + "\r\n\r\n"
        + "HTTP/1.0 200 OK\r\n";
    EXPECT_TRUE(frontEnd.log.startsWith(expected)) << frontEnd.log.toStdString();
}

TEST_F(CleanUrl, AnAddressThatIsNotRedirectedPutsNoChainInTheLog)
{
    ScriptedHttpServer files([](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response(
            "HTTP/1.0 200 OK", { "Content-Length: 5" }, "12345") } };
    });
    download("http://" + files.hostAndPort() + "/a.bin", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    EXPECT_TRUE(frontEnd.log.startsWith("HTTP/1.0 200 OK\r\n")) << frontEnd.log.toStdString();
}

// The step asks for the headers alone: the file's body goes over the wire once, to the
// transfer.
TEST_F(CleanUrl, TheStepAsksWithHeadAndOnlyTheTransferGetsTheFile)
{
    const QByteArray head = ScriptedResponse::response("HTTP/1.1 200 OK", { "Content-Length: 5" }, "");
    ScriptedHttpServer files([&](const QByteArray &request) {
        return ScriptedResponse { { request.startsWith("HEAD ") ? head : head + "12345" } };
    });
    download("http://" + files.hostAndPort() + "/a.bin", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    ASSERT_EQ(files.requests().size(), 2);
    EXPECT_TRUE(files.requests().at(0).startsWith("HEAD /a.bin ")) << files.requests().at(0).toStdString();
    EXPECT_TRUE(files.requests().at(1).startsWith("GET /a.bin ")) << files.requests().at(1).toStdString();
}

// "File Exists!" shows the server's size where the step's answer for the final address
// announced the whole file's length; nothing else is asked of the server for it.
TEST_F(CleanUrl, FileExistsIsGivenTheSizeTheFinalAnswerAnnounced)
{
    struct Case {
        const char *name;
        QByteArray headAnswer; // to HEAD; the GET gets the same header and the body
        qint64 shown;
        int requests; // of the file's server, by the step alone
    };
    const Case cases[] = {
        { "a length", ScriptedResponse::response("HTTP/1.1 200 OK", { "Content-Length: 5" }, ""), 5, 1 },
        { "no length", ScriptedResponse::response("HTTP/1.0 200 OK", {}, ""), -1, 1 },
        // HEAD refused: the step's GET, dropped after its header, tells the length.
        { "HEAD refused",
            ScriptedResponse::response("HTTP/1.1 405 Method Not Allowed", { "Content-Length: 0" }, ""), 5,
            2 },
        { "an empty file", ScriptedResponse::response("HTTP/1.1 200 OK", { "Content-Length: 0" }, ""), 0, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray get = c.shown < 0 ? ScriptedResponse::response("HTTP/1.0 200 OK", {}, "12345")
            : c.shown == 0 ? ScriptedResponse::response("HTTP/1.1 200 OK", { "Content-Length: 0" }, "")
                           : ScriptedResponse::response("HTTP/1.1 200 OK", { "Content-Length: 5" }, "12345");
        ScriptedHttpServer files([&](const QByteArray &request) {
            return ScriptedResponse { { request.startsWith("HEAD ") ? c.headAnswer : get } };
        });
        ScriptedHttpServer redirector([&](const QByteArray &) {
            return ScriptedResponse { { ScriptedResponse::response("HTTP/1.1 302 Found",
                { "Location: http://" + files.hostAndPort().toLatin1() + "/a.bin", "Content-Length: 0" },
                "") } };
        });
        writeFile(target(), "abc");
        frontEnd.existRemoteSizes.clear();
        frontEnd.existChoice = DownloadPrompts::Cancel;
        outcomes.clear();
        download("http://" + redirector.hostAndPort() + "/get", target());
        ASSERT_TRUE(waitForOutcome());
        EXPECT_EQ(frontEnd.existRemoteSizes, QList<qint64> { c.shown });
        EXPECT_EQ(readFile(target()), QByteArray("abc")) << "Cancel leaves the file alone";
        EXPECT_EQ(files.requests().size(), c.requests) << "nothing is asked for the size alone";
    }
}

// Stop while the step waits on the server ends the start at once: no transfer connection
// follows and the window is idle.
TEST_F(CleanUrl, StopDuringTheStepEndsItWithoutAnotherConnection)
{
    settings.set(settings::kHttpTimeout, QStringLiteral("5"));
    ScriptedHttpServer silent([&](const QByteArray &) {
        controller.onToolbarButton(QStringLiteral("Stop")); // the user clicks Stop meanwhile
        return ScriptedResponse { {}, 0, false };
    });
    download("http://" + silent.hostAndPort() + "/a.bin", target());
    ASSERT_TRUE(waitForOutcome(1000)) << "Stop did not end the step";
    EXPECT_EQ(outcomes, QList<TransferOutcome> { TransferOutcome::Aborted });
    EXPECT_EQ(silent.requests().size(), 1);
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_TRUE(frontEnd.buttons.value(QStringLiteral("Download")));
    EXPECT_FALSE(frontEnd.buttons.value(QStringLiteral("Stop")));
    EXPECT_EQ(frontEnd.statusBar, QStringLiteral("Download Aborted"));
    EXPECT_TRUE(frontEnd.proposedNames.isEmpty()); // no save dialog either
}

TEST_F(CleanUrl, AFailedFetchLeavesTheBoxAsItWas)
{
    const QString url = "http://no-such-host.invalid/a.zip";
    frontEnd.url = url;
    controller.CleanUrl();
    EXPECT_EQ(frontEnd.url, url);
    EXPECT_TRUE(frontEnd.messages.isEmpty()); // the control's Error event goes unhandled
}

// A server that accepts and never answers: "HTTP Timeout" ends the wait. The watchdog only
// frees a hung test (it drops the connections, which ends the fetch), and says it had to.
TEST_F(CleanUrl, AServerThatNeverAnswersEndsInTheHttpTimeout)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            held.emplace_back(socket);
    });
    bool watchdogFired = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        watchdogFired = true;
        for (auto &socket : held)
            socket->abort();
        silent.close();
    });
    watchdog.start(30000);

    settings.set(settings::kHttpTimeout, QStringLiteral("1"));
    const QString url = QStringLiteral("http://127.0.0.1:%1/slow.zip").arg(silent.serverPort());
    frontEnd.url = url;
    controller.CleanUrl();
    EXPECT_FALSE(watchdogFired) << "Clean URL waited on a silent server past its HTTP Timeout";
    EXPECT_EQ(frontEnd.url, url);
    EXPECT_FALSE(held.empty()); // the server was reached
}

namespace {

QString registeredLibrary()
{
    const auto clsid = platform::automation::clsidFromProgId(QStringLiteral("tragget.ctlLumbro"));
    return clsid ? QFileInfo(platform::automation::inprocServerPath(*clsid)).canonicalFilePath() : QString();
}

} // namespace

// A copy of the library registered from elsewhere and built from another version of the
// program's automation layer is refused; the program registers and uses its own copy, as
// on a first run.
TEST_F(DownloadFixture, CleanUrlRegistersItsOwnLibraryOverAStaleCopy)
{
    // The stale copy registers itself, as an installer of another version would.
    QLibrary stale(QStringLiteral(TRAGGET_STALE_COPY));
    ASSERT_TRUE(stale.load()) << qPrintable(stale.errorString());
    const auto registerStale = reinterpret_cast<long (*)()>(stale.resolve("DllRegisterServer"));
    ASSERT_TRUE(registerStale);
    ASSERT_EQ(registerStale(), 0);
    ASSERT_EQ(registeredLibrary(), QFileInfo(QStringLiteral(TRAGGET_STALE_COPY)).canonicalFilePath());

    LumbroUrlCleaner cleaner(settings);
    ASSERT_TRUE(cleaner.isAvailable());
    const QString ownLibrary = QCoreApplication::applicationDirPath() + QStringLiteral("/libtragget.so");
    EXPECT_EQ(registeredLibrary(), QFileInfo(ownLibrary).canonicalFilePath());

    ScriptedHttpServer server([](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response(
            "HTTP/1.0 200 OK", { "Content-Length: 2" }, "ok") } };
    });
    const QString url = "http://" + server.hostAndPort() + "/a.zip";
    const UrlCleaner::Outcome cleaned = cleaner.clean(url);
    ASSERT_EQ(cleaned.kind, UrlCleaner::Outcome::Kind::Cleaned);
    EXPECT_EQ(cleaned.result->finalUrl, url);
}
