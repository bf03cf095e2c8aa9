/*
 * Drives DownloadController through whole transfers against ScriptedHttpServer answers. The
 * results are read from the recording front end: outcomes, status text, labels, buttons, messages
 * and questions. The WindowDownload tests use the DownloadFixture helpers download, waitForOutcome
 * and waitUntil, and they change settings before starting a download. Resume tests first write a
 * partial file and set existChoice to Resume, then read the offset asked for from the server's
 * recorded requests with rangeStart. The expected offsets follow the rollback amount and the
 * 65536-byte span compared before it. A few plain tests build their own controller to check URL
 * parsing, the URL box and the progress labels without any network.
 */
#include "DownloadFixture.h"
#include "HttpAnswers.h"
#include "common/ClosedPort.h"
#include "servers/ScriptedHttpServer.h"

#include <QTcpServer>

using namespace httpanswers;

// Adds nothing to DownloadFixture; it gives these tests their own suite name.
class WindowDownload : public DownloadFixture { };

TEST_F(WindowDownload, NewFileArrivesWhole)
{
    const QByteArray content = body(5000);
    ScriptedHttpServer server(
        [&](const QByteArray &) { return ScriptedResponse { { okResponse(content) } }; });
    // One connection asks exactly as it always did; several ask an open range besides.
    settings.set(settings::kConnections, "1");
    download("http://" + server.hostAndPort() + "/pub/a.zip", target());
    ASSERT_TRUE(waitForOutcome());

    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    EXPECT_EQ(readFile(target()), content);
    // The name offered for saving is the last segment of the URL path.
    EXPECT_EQ(frontEnd.proposedNames.value(0), "a.zip");
    // The request line uses HTTP/1.0. Both Referer and Host carry the server's host:port, and the
    // header ends with an empty line with no body after it.
    EXPECT_EQ(server.requests().value(0),
        "GET /pub/a.zip HTTP/1.0\r\nAccept: *.*, */*\r\n"
        "User-Agent: Tanvery Software Downloader\r\nReferer: "
            + server.hostAndPort().toLatin1() + "\r\nHost: " + server.hostAndPort().toLatin1() + "\r\n\r\n");
    EXPECT_TRUE(
        frontEnd.log.startsWith("HTTP/1.0 200 OK\r\nContent-Type")); // the header goes to the event log
    EXPECT_EQ(frontEnd.statusBar, "Download Completed");
    EXPECT_EQ(frontEnd.statusLabel, "Download Completed");
    // Completion raises the window at least once.
    EXPECT_GE(frontEnd.broughtToFront, 1);
    // After completion Run and Download are enabled, while Pause and Stop are not.
    EXPECT_TRUE(frontEnd.buttons["Run"]);
    EXPECT_TRUE(frontEnd.buttons["Download"]);
    EXPECT_FALSE(frontEnd.buttons["Pause"]);
    EXPECT_FALSE(frontEnd.buttons["Stop"]);
    EXPECT_EQ(controller.session().BytesReceived, 0); // Reset
}

TEST_F(WindowDownload, ATransferCompletesWhenItsLengthIsInThoughTheServerStaysConnected)
{
    const QByteArray content = body(5000);
    ScriptedHttpServer server([&](const QByteArray &) {
        ScriptedResponse response { { okResponse(content) } };
        // The server keeps the connection open, so completion must come from reaching the
        // Content-Length rather than from a close.
        response.closeAfter = false;
        return response;
    });
    download("http://" + server.hostAndPort() + "/a.zip", target());
    // A 3000 ms bound makes the test fail if the controller waits on the open connection instead
    // of ending.
    ASSERT_TRUE(waitForOutcome(3000));
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    // Once the transfer has ended, the speed label shows 0 rather than the last rate.
    EXPECT_EQ(frontEnd.labels[DownloadView::Label::Speed], "0");
    EXPECT_EQ(frontEnd.statusBar, "Download Completed");
    // The controller closes its own socket once the length is in.
    EXPECT_EQ(controller.downloadSocket().State(), platform::net::sckClosed);
    EXPECT_EQ(readFile(target()), content);
}

TEST_F(WindowDownload, TheTimeItTookStaysOnShowOnceItCompletes)
{
    // Three pieces 700 ms apart: the time-left timer counts at least one second.
    const QByteArray content = body(3000);
    ScriptedHttpServer server(
        [&](const QByteArray &) { return ScriptedResponse::inPieces(okResponse(content), 1100, 700); });
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(outcomes.first(), TransferOutcome::Completed);
    const QString elapsed = frontEnd.labels[DownloadView::Label::Elapsed];
    // At least one second has passed but fewer than ten, so the label runs from 00:00:01 to
    // 00:00:09.
    EXPECT_TRUE(elapsed.startsWith("00:00:0")) << elapsed.toStdString();
    EXPECT_NE(elapsed, "00:00:00");
}

TEST_F(WindowDownload, HeaderSplitOverReadsAndBodyThatLooksLikeAHeader)
{
    // The body holds "content-type:" and a blank line; none of it may be taken for a header.
    const QByteArray content = "line one\r\ncontent-type: text/evil\r\n\r\nafter the blank line";
    ScriptedHttpServer server(
        [&](const QByteArray &) { return ScriptedResponse::inPieces(okResponse(content), 7); });
    download("http://" + server.hostAndPort() + "/f.txt", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    EXPECT_EQ(readFile(target()), content);
}

TEST_F(WindowDownload, ResumeWithRollbackRewritesTheTailInPlace)
{
    const QByteArray content = body(12000);
    QByteArray partial = content.left(10000);
    // Bytes 9000 to 9999 become 'X'. The 1024-byte rollback from 10000 starts at 8976, before the
    // damage, so the resume rewrites all of it.
    partial.replace(9000, 1000, QByteArray(1000, 'X')); // a damaged tail that rollback repairs
    writeFile(target(), partial);
    frontEnd.existChoice = DownloadPrompts::Resume;
    // Resume verification is off, so rollback alone moves the offset back.
    settings.set(settings::kVerifyResume, "0");
    ScriptedHttpServer server(rangeServer(content));
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitForOutcome());

    EXPECT_EQ(rangeStart(server.requests().value(0)), 8976);
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    EXPECT_EQ(readFile(target()), content);
}

TEST_F(WindowDownload, RollbackSettingsDecideTheResumeOffset)
{
    struct Case {
        const char *why;
        const char *rollback;
        const char *amount;
        int fileSize;
        qint64 expectedOffset;
    };
    // Offsets traced from the cases: 10000 - 1024 = 8976. A 500-byte file is not longer than the
    // 1024 amount, so it resumes at 500. An amount of 0, or rollback off, leaves the offset at the
    // file's size.
    const Case cases[] = {
        { "defaults: 1024 back", nullptr, nullptr, 10000, 8976 },
        { "amount not below the length: no rollback", nullptr, nullptr, 500, 500 },
        { "rollback off", "0", nullptr, 10000, 10000 },
        { "amount 0", nullptr, "0", 10000, 10000 },
        { "amount that does not convert reads as 1024", nullptr, "lots", 10000, 8976 },
    };
    const QByteArray content = body(11000);
    for (const Case &c : cases) {
        // The settings are replaced whole on each pass, so a rollback or amount set by an earlier
        // case does not carry over.
        settings = FixedSettings { { settings::kVerifyResume, "0" } };
        if (c.rollback)
            settings.set(settings::kRollback, c.rollback);
        if (c.amount)
            settings.set(settings::kRollbackAmount, c.amount);
        writeFile(target(), content.left(c.fileSize));
        frontEnd.existChoice = DownloadPrompts::Resume;
        outcomes.clear();
        ScriptedHttpServer server(rangeServer(content));
        download("http://" + server.hostAndPort() + "/a.zip", target());
        ASSERT_TRUE(waitForOutcome()) << c.why;
        EXPECT_EQ(rangeStart(server.requests().value(0)), c.expectedOffset) << c.why;
        // Whatever the offset, the file ends equal to the server's content.
        EXPECT_EQ(readFile(target()), content) << c.why;
    }
}

TEST_F(WindowDownload, RefusalsLeaveTheFileAsItWas)
{
    struct Case {
        const char *why;
        bool existing;
        QByteArray response;
        const char *expectedMessage;
    };
    const QByteArray before = "partial data that must survive";
    // What one answer leaves behind: a server error would be tried again otherwise.
    settings.set(settings::kAutoResume, "0");
    // The 200-on-resume case and the 403 case start from an existing file, which must be left as
    // it was. The others start with no file and must not create one.
    const Case cases[] = {
        { "resume answered with 200", true, okResponse("the whole file again"),
            "No Resuming Support: Server did not accept resuming." },
        { "not found", false,
            ScriptedResponse::response(
                "HTTP/1.0 404 Not Found", { "Content-Type: text/html" }, "<title>Error 404</title>"),
            "File Not Found: The file requested was not found on the server!" },
        { "server error", false,
            ScriptedResponse::response(
                "HTTP/1.1 500 Internal Server Error", { "Content-Type: text/html" }, "oops"),
            "Download Failed: The server refused the download:\r\nHTTP/1.1 500 Internal Server Error" },
        { "forbidden on a resume is said as what it is", true,
            ScriptedResponse::response("HTTP/1.1 403 Forbidden", {}, "no"),
            "Download Failed: The server refused the download:\r\nHTTP/1.1 403 Forbidden" },
        { "redirection that is not followed", false,
            ScriptedResponse::response("HTTP/1.1 302 Found", { "Location: http://elsewhere/" }, "moved"),
            "Download Failed: The server refused the download:\r\nHTTP/1.1 302 Found" },
    };
    for (const Case &c : cases) {
        // Each case writes to a path named after itself, so a file left by one case cannot affect
        // the next.
        const QString path = target(QString::fromLatin1(c.why));
        if (c.existing)
            writeFile(path, before);
        frontEnd.existChoice = DownloadPrompts::Resume;
        frontEnd.messages.clear();
        outcomes.clear();
        ScriptedHttpServer server([&](const QByteArray &) { return ScriptedResponse { { c.response } }; });
        download("http://" + server.hostAndPort() + "/a.zip", path);
        ASSERT_TRUE(waitForOutcome()) << c.why;
        EXPECT_EQ(outcomes.first(), TransferOutcome::Failed) << c.why;
        ASSERT_EQ(frontEnd.messages.size(), 1) << c.why;
        EXPECT_TRUE(frontEnd.messages.first().startsWith(c.expectedMessage))
            << c.why << ": " << frontEnd.messages.first().toStdString();
        if (c.existing)
            EXPECT_EQ(readFile(path), before) << c.why;
        else
            EXPECT_FALSE(QFile::exists(path)) << c.why;
        // A refusal ends with Download enabled again, ready for another try.
        EXPECT_TRUE(frontEnd.buttons["Download"]) << c.why;
        // A refused transfer leaves the request out of resume mode.
        EXPECT_FALSE(controller.download().request().ResumeMode) << c.why;
    }
}

TEST_F(WindowDownload, EarlyCloseIsInterruptedAndAResumeFinishesIt)
{
    settings.set(settings::kAutoResume, "0"); // the user resumes, not the program
    const QByteArray content = body(20000);
    int requests = 0;
    ScriptedHttpServer server([&](const QByteArray &request) {
        ++requests;
        // rangeStart is negative when the request has no Range field, so only the first request
        // gets the cut answer; the resume gets a 206 from its offset.
        if (rangeStart(request) < 0) {
            // Promises 20000 bytes, sends 8000, closes.
            return ScriptedResponse { { okResponse(content).left(okResponse(content).size() - 12000) } };
        }
        return ScriptedResponse { { partialResponse(content, rangeStart(request)) } };
    });
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitForOutcome());
    // A close before Content-Length is reached ends as Interrupted, neither Completed nor Failed,
    // and the bytes received stay on disk.
    EXPECT_EQ(outcomes.first(), TransferOutcome::Interrupted);
    EXPECT_EQ(frontEnd.statusBar, "Download Interrupted");
    EXPECT_EQ(frontEnd.statusLabel, "Download Interrupted");
    ASSERT_EQ(frontEnd.messages.size(), 1);
    EXPECT_TRUE(frontEnd.messages.first().contains("after 8000 of 20000 bytes"))
        << frontEnd.messages.first().toStdString();
    EXPECT_TRUE(frontEnd.buttons["Download"]);
    EXPECT_FALSE(frontEnd.buttons["Pause"]);
    EXPECT_FALSE(frontEnd.buttons["Stop"]);
    EXPECT_EQ(readFile(target()), content.left(8000));

    outcomes.clear();
    frontEnd.existChoice = DownloadPrompts::Resume;
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    // The 64 KiB check span is longer than the file: all of it is compared.
    EXPECT_EQ(rangeStart(server.requests().value(1)), 0);
    EXPECT_EQ(readFile(target()), content);
}

TEST_F(WindowDownload, PauseAndResumeInTheMiddleOfASlowTransfer)
{
    const QByteArray content = body(64 * 1024);
    ScriptedHttpServer server(rangeServer(content, 4096, 40));
    download("http://" + server.hostAndPort() + "/a.zip", target());
    // Pauses only once at least 12288 bytes are counted, so the file has a middle to resume from.
    ASSERT_TRUE(waitUntil([&] { return controller.session().BytesReceived >= 3 * 4096; }));

    // The first press of Pause pauses the transfer; the second press of the same button below
    // resumes it.
    controller.onToolbarButton("Pause");
    EXPECT_EQ(frontEnd.statusBar, "Download Paused");
    EXPECT_EQ(frontEnd.statusLabel, "Download Paused");
    EXPECT_TRUE(frontEnd.buttons["Stop"]);
    // Pausing stops the time-left timer, and resuming starts it again.
    EXPECT_FALSE(controller.isTimeLeftTimerActive());
    const qint64 atPause = QFileInfo(target()).size();
    // The pause must land before the end, or there would be nothing to resume.
    EXPECT_LT(atPause, content.size());

    controller.onToolbarButton("Pause");
    EXPECT_EQ(frontEnd.statusBar, QStringLiteral("Reconnecting\u2026"));
    EXPECT_TRUE(controller.isTimeLeftTimerActive());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    // The resume asks for the bytes before the pause point too, to check them.
    EXPECT_EQ(rangeStart(server.requests().value(1)), std::max<qint64>(0, atPause - 65536));
    // The offset fills both places in the log line, since the bytes compared are all the bytes
    // before it.
    EXPECT_TRUE(frontEnd.log.contains(
        QStringLiteral("Resume check: the %1 bytes before offset %1 match").arg(atPause)));
    EXPECT_EQ(readFile(target()), content);
}

TEST_F(WindowDownload, StopKeepsTheBytesReceived)
{
    const QByteArray content = body(64 * 1024);
    ScriptedHttpServer server(rangeServer(content, 4096, 40));
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitUntil([&] { return controller.session().BytesReceived >= 4096; }));
    controller.onToolbarButton("Stop");
    EXPECT_EQ(frontEnd.statusLabel, "Download Aborted");
    EXPECT_EQ(frontEnd.statusBar, "Download Aborted");
    EXPECT_TRUE(frontEnd.buttons["Download"]);
    EXPECT_FALSE(frontEnd.buttons["Pause"]);
    EXPECT_FALSE(frontEnd.buttons["Stop"]);
    // Stop leaves the bytes already written: at least 4096 of them, each equal to the start of
    // content.
    const QByteArray kept = readFile(target());
    EXPECT_GE(kept.size(), 4096);
    EXPECT_EQ(kept, content.left(kept.size()));
}

TEST_F(WindowDownload, ExistingFileAnswers)
{
    const QByteArray old = QByteArray(3000, 'o');
    const QByteArray fresh = "short new content";
    ScriptedHttpServer server([&](const QByteArray &) { return ScriptedResponse { { okResponse(fresh) } }; });

    writeFile(target(), old);
    // Cancel at the exists prompt ends as Cancelled before any connection is made, so the server
    // records no request.
    frontEnd.existChoice = DownloadPrompts::Cancel;
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Cancelled);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(readFile(target()), old);
    EXPECT_TRUE(frontEnd.buttons["Download"]);
    EXPECT_FALSE(frontEnd.buttons["Stop"]);

    outcomes.clear();
    // Overwrite truncates the file: the 3000-byte old file must become exactly the 17 bytes of the
    // new content.
    frontEnd.existChoice = DownloadPrompts::Overwrite;
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(readFile(target()), fresh); // nothing of the longer old file is left
}

TEST_F(WindowDownload, ConnectionFailuresAreReportedAndEndTheTransfer)
{
    // A port the refused case connects to and is turned away from.
    const quint16 port = closedPort();
    struct Case {
        const char *why;
        QString url;
        const char *expectedTitle;
    };
    // A host under .invalid never resolves, and a port of 'http' is not a number. All three cases
    // end as Failed with a 'Connection Failed: ' message and no file created.
    const Case cases[] = {
        { "refused", QStringLiteral("http://127.0.0.1:%1/a.zip").arg(port), "Connection Failed: " },
        { "unknown host", QStringLiteral("http://no-such-host.invalid/a.zip"), "Connection Failed: " },
        { "port that is not a number", QStringLiteral("http://127.0.0.1:http/a.zip"), "Connection Failed: " },
    };
    for (const Case &c : cases) {
        outcomes.clear();
        frontEnd.messages.clear();
        download(c.url, target());
        ASSERT_TRUE(waitForOutcome(40000)) << c.why;
        EXPECT_EQ(outcomes.first(), TransferOutcome::Failed) << c.why;
        ASSERT_FALSE(frontEnd.messages.isEmpty()) << c.why;
        EXPECT_TRUE(frontEnd.messages.first().startsWith(c.expectedTitle)) << c.why;
        EXPECT_TRUE(frontEnd.buttons["Download"]) << c.why;
        EXPECT_FALSE(QFile::exists(target())) << c.why;
    }
}

TEST_F(WindowDownload, UnsafeOrUnsupportedUrlsAreRefusedBeforeAnythingIsSent)
{
    ScriptedHttpServer server([&](const QByteArray &) { return ScriptedResponse { { okResponse("x") } }; });
    // A CR LF or a bare LF inside the path, and a scheme the program does not handle, are each
    // refused. Each ends as Cancelled with one 'Invalid URL: ' message.
    const QString urls[] = {
        "http://" + server.hostAndPort() + "/a.zip\r\nX-Injected: 1",
        "http://" + server.hostAndPort() + "/a\n.zip",
        "gopher://" + server.hostAndPort() + "/a.zip",
    };
    for (const QString &url : urls) {
        outcomes.clear();
        frontEnd.messages.clear();
        download(url, target());
        ASSERT_TRUE(waitForOutcome()) << url.toStdString();
        EXPECT_EQ(outcomes.first(), TransferOutcome::Cancelled);
        EXPECT_EQ(frontEnd.messages.size(), 1);
        EXPECT_TRUE(frontEnd.messages.first().startsWith("Invalid URL: "));
    }
    // Gives any connection that was opened time to reach the server before its request list is
    // checked.
    QTest::qWait(100);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(target()));
}

TEST_F(WindowDownload, TheSchemeChoosesPortTlsAndWhetherTheProxyCarriesTheRequestOrATunnel)
{
    struct Case {
        const char *url;
        bool proxy;
        const char *host;
        const char *port;
        bool secure;
        bool useProxy;
        bool tunnel;
    };
    // Case by case: http defaults to port 80, and https to 443 with Secure set. An explicit :8443
    // stays in ServerHost while ServerPort is still 443. Plain http through the proxy sends the
    // request to the proxy's host and port.
    const Case cases[] = {
        { "http://files.example/a.zip", false, "files.example", "80", false, false, false },
        { "https://files.example/a.zip", false, "files.example", "443", true, false, false },
        { "HTTPS://files.example:8443/a.zip", false, "files.example:8443", "443", true, false, false },
        { "http://files.example/a.zip", true, "proxy.example", "3128", false, true, false },
        // Through the proxy an https:// exchange is the direct one, inside a CONNECT tunnel.
        { "https://files.example/a.zip", true, "files.example", "443", true, false, true },
    };
    for (const Case &c : cases) {
        // The proxy address is set in every case but used only when kProxyUse is 1.
        settings = FixedSettings { { settings::kProxyUse, c.proxy ? "1" : "0" },
            { settings::kProxyIP, "proxy.example" }, { settings::kProxyPort, "3128" } };
        download(c.url, QString()); // the save dialog is cancelled: nothing connects
        const DownloadRequest &way = controller.download().request();
        EXPECT_EQ(way.ServerHost, c.host) << c.url;
        EXPECT_EQ(way.ServerPort, c.port) << c.url;
        EXPECT_EQ(way.Secure, c.secure) << c.url;
        EXPECT_EQ(way.UseProxy, c.useProxy) << c.url;
        EXPECT_EQ(way.Tunnel, c.tunnel) << c.url;
        if (c.tunnel) {
            EXPECT_EQ(way.TunnelHost, "proxy.example");
            EXPECT_EQ(way.TunnelPort, "3128");
        }
        EXPECT_EQ(controller.session().RemoteFileName, "a.zip") << c.url;
    }
    // None of these URLs is refused, so no message is shown.
    EXPECT_TRUE(frontEnd.messages.isEmpty()) << frontEnd.messages.join("\n").toStdString();
}

TEST_F(WindowDownload, ProxyCarriesTheWholeUrl)
{
    ScriptedHttpServer proxy(
        [&](const QByteArray &) { return ScriptedResponse { { okResponse("via proxy") } }; });
    settings = FixedSettings { { settings::kProxyUse, "1" }, { settings::kProxyIP, "127.0.0.1" },
        { settings::kProxyPort, QString::number(proxy.port()) } };
    download("http://origin.example:8080/dir/file.txt", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    // Through the proxy, the request line carries the absolute URL with its port.
    EXPECT_TRUE(
        proxy.requests().value(0).startsWith("GET http://origin.example:8080/dir/file.txt HTTP/1.0\r\n"));
    // Host names the proxy the request was sent to, not the origin in the URL.
    EXPECT_TRUE(proxy.requests().value(0).contains("\r\nHost: 127.0.0.1\r\n"));
    EXPECT_EQ(readFile(target()), QByteArray("via proxy"));
}

TEST_F(WindowDownload, AQueryRightAfterTheHostIsAskedOfThatHost)
{
    ScriptedHttpServer server(
        [&](const QByteArray &) { return ScriptedResponse { { okResponse("queried") } }; });
    // The URL has a query but no path; the request line must still begin its target with a slash.
    download("http://" + server.hostAndPort() + "?q=1", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed) << frontEnd.messages.join("\n").toStdString();
    EXPECT_TRUE(server.requests().value(0).startsWith("GET /?q=1 HTTP/1.0\r\n"));
    EXPECT_TRUE(server.requests().value(0).contains("\r\nHost: " + server.hostAndPort().toUtf8() + "\r\n"));
    EXPECT_EQ(readFile(target()), QByteArray("queried"));
}

TEST_F(WindowDownload, SaveDialogCancelledStartsNothing)
{
    // Port 1 is never contacted. The empty savePath acts as a cancelled save dialog, so the
    // outcome is already there when the click returns.
    frontEnd.url = "http://127.0.0.1:1/a.zip";
    frontEnd.savePath.clear();
    controller.onToolbarButton("Download");
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes.first(), TransferOutcome::Cancelled);
    EXPECT_TRUE(frontEnd.buttons["Download"]);
    EXPECT_EQ(controller.downloadSocket().State(), platform::net::sckClosed);
}

TEST_F(WindowDownload, UnknownSizeCompletesWhenTheServerCloses)
{
    const QByteArray content = body(3000);
    ScriptedHttpServer server([&](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response(
            "HTTP/1.0 200 OK", { "Content-Type: text/plain" }, content) } };
    });
    download("http://" + server.hostAndPort() + "/a.txt", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    EXPECT_EQ(readFile(target()), content);
    EXPECT_EQ(frontEnd.statusBar, "Download Completed");
    EXPECT_TRUE(frontEnd.buttons["Download"]);
}

// Builds a bare controller for each case, with no fixture and no server.
TEST(StartUpdate, ProposesTheFileName)
{
    struct Case {
        const char *url;
        const char *expectedFile;
    };
    // Expected names are the last path segment, cut at ':', '#' or '?', with %20 decoded; with no
    // path segment the name is empty. In 'a#b/c.zip' the fragment starts at '#', so the name is
    // 'a'. In the ftp case the user, password and trailing port stay out of the name.
    const Case cases[] = {
        { "http://example.org/pub/a.zip", "a.zip" },
        { "http://example.org/", "" },
        { "http://example.org/a.zip:extra", "a.zip" },
        { "http://example.org", "" },
        { "http://example.org/pub/a.zip#part", "a.zip" }, // a fragment names no file
        { "http://example.org#top", "" },
        { "http://example.org/a#b/c.zip", "a" },
        { "http://example.org?q=1", "" },
        { "http://example.org/get.php?file=a.zip", "get.php" },
        { "http://example.org/my%20file.zip", "my file.zip" },
        { "ftp://u:p@example.org/pub/a.zip:2121", "a.zip" },
    };
    for (const Case &c : cases) {
        RecordingFrontEnd frontEnd;
        const FixedSettings settings;
        DownloadController controller(frontEnd, frontEnd, frontEnd, settings);
        // Values left from a previous transfer: StartUpdate must replace the name and set the
        // count back to zero.
        controller.session().RemoteFileName = "previous";
        controller.session().BytesReceived = 77;
        controller.StartUpdate(DownloadUrl::parse(c.url));
        EXPECT_EQ(controller.session().RemoteFileName, QString(c.expectedFile)) << c.url;
        // The request keeps the URL text exactly as given, fragment and all.
        EXPECT_EQ(controller.download().request().DownloadURL.text(), QString(c.url));
        EXPECT_EQ(controller.session().BytesReceived, 0);
    }
}

TEST(UrlBox, TrimAndDrop)
{
    RecordingFrontEnd frontEnd;
    FixedSettings settings;
    DownloadController controller(frontEnd, frontEnd, frontEnd, settings);
    frontEnd.savePath.clear();
    int starts = 0;
    // transferFinished counts start attempts: with the empty save path, each download that starts
    // ends at once.
    QObject::connect(&controller, &DownloadController::transferFinished, [&] { ++starts; });
    controller.OnUrlDropped("  http://h/a.zip ");
    EXPECT_EQ(frontEnd.url, "http://h/a.zip");
    EXPECT_EQ(starts, 0); // "Download Drop" absent: nothing starts
    settings.set(settings::kDownloadDrop, "1");
    controller.OnUrlDropped("http://h/b.zip");
    EXPECT_EQ(starts, 1); // the start command ran (and ended at the save dialog)
}

TEST(ProgressTicks, LabelsTimeLeftAndElapsedRollover)
{
    RecordingFrontEnd frontEnd;
    const FixedSettings settings;
    DownloadController controller(frontEnd, frontEnd, frontEnd, settings);
    DownloadSession &session = controller.session();
    session.TotalSize = 1000;
    session.BytesReceived = 333;
    // 333 of 1000 is 33.3 percent, shown as 33.
    controller.UpdateProgressTick();
    EXPECT_EQ(frontEnd.labels[DownloadView::Label::Received], "333 Bytes");
    EXPECT_EQ(frontEnd.labels[DownloadView::Label::Size], "1000 Bytes");
    EXPECT_EQ(frontEnd.percent, 33);

    // 1024333 - 333 = 1024000 bytes remain, which is 1000 units of 1024. At a speed of 10.0 that
    // takes 100 seconds, the 00:01:40 expected below.
    session.TotalSize = 1024000 + 333;
    session.TransferSpeed = 10.0;
    // At 59 minutes and 59 seconds, the tick adds a second and carries into the hours, giving
    // 01:00:00.
    session.ElapsedMinutes = 59;
    session.ElapsedSeconds = 59;
    controller.TimeLeftTick();
    EXPECT_EQ(frontEnd.labels[DownloadView::Label::Elapsed], "01:00:00");
    EXPECT_EQ(frontEnd.labels[DownloadView::Label::Remaining], "00:01:40");
    EXPECT_EQ(frontEnd.labels[DownloadView::Label::Speed], "10.00 Kbps");
    // The ticks alone do not enable Run.
    EXPECT_FALSE(frontEnd.buttons["Run"]);

    // A total size of 0 is shown as Unknown.
    session.TotalSize = 0;
    controller.UpdateProgressTick();
    EXPECT_EQ(frontEnd.labels[DownloadView::Label::Size], "Unknown");
}

TEST_F(WindowDownload, EachAnswersHeaderStandsOnItsOwn)
{
    // Two early closes in a row: the second answer's length decides, not the first's.
    const QByteArray content = body(20000);
    ScriptedHttpServer server([&](const QByteArray &request) {
        // Both answers lose their last 4000 bytes, so the first delivers 16000 of 20000. With
        // rollback and verification off, the resume asks from 16000. Its 206 answer holds 4000
        // body bytes, so the cut leaves only the header and nothing is added. The message still
        // counts 16000 of 20000, from the second header's offset and length.
        const QByteArray whole
            = rangeStart(request) < 0 ? okResponse(content) : partialResponse(content, rangeStart(request));
        return ScriptedResponse { { whole.left(whole.size() - 4000) } };
    });
    settings.set(settings::kVerifyResume, "0");
    settings.set(settings::kRollback, "0");
    settings.set(settings::kAutoResume, "0"); // the user resumes, not the program
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Interrupted);

    outcomes.clear();
    frontEnd.existChoice = DownloadPrompts::Resume;
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Interrupted);
    EXPECT_FALSE(frontEnd.log.contains("200 OK")); // the event log holds the second header only
    EXPECT_TRUE(frontEnd.log.startsWith("HTTP/1.0 206"));
    EXPECT_EQ(readFile(target()), content.left(16000));
    EXPECT_TRUE(frontEnd.messages.last().contains("after 16000 of 20000 bytes"));
}

TEST_F(WindowDownload, AResumedTransfersSizeIsItsOffsetAndTheAnswersLength)
{
    const QByteArray content = body(5000);
    writeFile(target(), content.left(3000));
    frontEnd.existChoice = DownloadPrompts::Resume;
    settings = FixedSettings { { settings::kRollback, "0" }, { settings::kVerifyResume, "0" } };
    ScriptedHttpServer server([&](const QByteArray &request) {
        const QByteArray whole = partialResponse(content, rangeStart(request));
        // The resume from 3000 gets a 2000-byte 206 answer that stalls 500 bytes short, so 1500
        // bytes arrive and the connection stays open.
        return ScriptedResponse::stalledAfter(whole.left(whole.size() - 500));
    });
    download("http://" + server.hostAndPort() + "/a.zip", target());
    // BytesReceived counts from the resume offset: 3000 + 1500 = 4500.
    ASSERT_TRUE(waitUntil([&] { return controller.session().BytesReceived == 4500; }));
    EXPECT_EQ(rangeStart(server.requests().value(0)), 3000);
    EXPECT_EQ(controller.download().request().ResumeOffset, 3000);
    // TotalSize is the offset plus the 206 answer's 2000-byte length.
    EXPECT_EQ(controller.session().TotalSize, 5000);
    // Stop ends the stalled transfer, and the file keeps every byte that came.
    controller.onToolbarButton("Stop");
    EXPECT_EQ(readFile(target()), content.left(4500));
}

TEST_F(WindowDownload, AUrlWithoutAPathAsksForTheRoot)
{
    ScriptedHttpServer server(
        [&](const QByteArray &) { return ScriptedResponse { { okResponse("root page") } }; });
    download("http://" + server.hostAndPort(), target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    EXPECT_TRUE(server.requests().value(0).startsWith("GET / HTTP/1.0\r\n"));
    EXPECT_TRUE(server.requests().value(0).contains("\r\nHost: " + server.hostAndPort().toLatin1() + "\r\n"));
}

TEST_F(WindowDownload, AStalledProxyEndsTheTransferAfterTheHttpTimeout)
{
    // The proxy accepts the connection and never answers.
    ScriptedHttpServer proxy([&](const QByteArray &) { return ScriptedResponse::stalledAfter({}); });
    // A kHttpTimeout of 1 gives the 'for 1 seconds' in the expected message.
    settings = FixedSettings { { settings::kProxyUse, "1" }, { settings::kProxyIP, "127.0.0.1" },
        { settings::kProxyPort, QString::number(proxy.port()) }, { settings::kHttpTimeout, "1" } };
    download("http://origin.example/a.zip", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Interrupted);
    ASSERT_EQ(frontEnd.messages.size(), 1);
    EXPECT_TRUE(frontEnd.messages.first().contains("No data came from 127.0.0.1 for 1 seconds"));
    EXPECT_EQ(frontEnd.statusBar, "Download Interrupted");
    // With no byte received, the target file is never created.
    EXPECT_FALSE(QFile::exists(target())); // nothing came, nothing is left
}

TEST_F(WindowDownload, AChangedServerFileIsDownloadedAgainWhenTheUserSaysYes)
{
    const QByteArray old = body(100000);
    QByteArray changed = old;
    // The changed byte at 30000 lies in the compared span. A 1024 rollback and a 65536 span back
    // from 90000 give a start of 23440, and the span runs to 88976.
    changed[30000] = char(changed[30000] ^ 0x5a); // one byte inside the checked span
    writeFile(target(), old.left(90000));
    frontEnd.existChoice = DownloadPrompts::Resume;
    // Answers yes to the File Changed question, so the file is fetched again from the start.
    frontEnd.yesNo = true;
    ScriptedHttpServer server(rangeServer(changed));
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    ASSERT_EQ(frontEnd.questions.size(), 1);
    EXPECT_TRUE(frontEnd.questions.first().startsWith(
        "File Changed: The file on the server has changed since the partial download."));
    // The resume asks from 23440, and the mismatch found there leads to the question; the yes
    // answer makes the second request a fresh one with no Range.
    EXPECT_EQ(rangeStart(server.requests().value(0)), 90000 - 1024 - 65536);
    EXPECT_EQ(rangeStart(server.requests().value(1)), -1); // from the start
    EXPECT_EQ(readFile(target()), changed);
}

TEST_F(WindowDownload, ASecondDownloadIntoTheSameFileIsRefused)
{
    const QByteArray content = body(64 * 1024);
    ScriptedHttpServer server(rangeServer(content, 4096, 40));
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitUntil([&] { return controller.session().BytesReceived >= 4096; }));

    // Another window of the program (or another process) into the same file.
    RecordingFrontEnd other;
    other.existChoice = DownloadPrompts::Overwrite;
    // The second controller shares the fixture's settings but has its own front end, which chooses
    // Overwrite.
    DownloadController second(other, other, other, settings);
    QList<TransferOutcome> secondOutcomes;
    QObject::connect(&second, &DownloadController::transferFinished,
        [&](TransferOutcome outcome, const QString &) { secondOutcomes << outcome; });
    other.url = "http://" + server.hostAndPort() + "/a.zip";
    other.savePath = target();
    second.onToolbarButton("Download");
    // The refusal comes before any network step: the outcome is there right after the click.
    ASSERT_EQ(secondOutcomes.size(), 1);
    EXPECT_EQ(secondOutcomes.first(), TransferOutcome::Failed);
    ASSERT_EQ(other.messages.size(), 1);
    EXPECT_TRUE(other.messages.first().contains("Another download is writing to this file."));
    EXPECT_TRUE(other.buttons["Download"]);

    // The first transfer is not disturbed and still completes with the whole content.
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    EXPECT_EQ(readFile(target()), content);
}

TEST_F(WindowDownload, TheTimersRunOnlyWhileATransferRuns)
{
    EXPECT_FALSE(controller.isProgressTimerActive());
    EXPECT_FALSE(controller.isTimeLeftTimerActive());
    const QByteArray content = body(64 * 1024);
    ScriptedHttpServer server(rangeServer(content, 4096, 40));
    download("http://" + server.hostAndPort() + "/a.zip", target());
    // Both timers are running as soon as download returns, before any data has come.
    EXPECT_TRUE(controller.isProgressTimerActive());
    EXPECT_TRUE(controller.isTimeLeftTimerActive());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_FALSE(controller.isProgressTimerActive());
    EXPECT_FALSE(controller.isTimeLeftTimerActive());
}

TEST_F(WindowDownload, AFailureAfterACompletedDownloadShowsNothingOfIt)
{
    const QByteArray content = body(5000);
    ScriptedHttpServer server([&](const QByteArray &request) {
        if (request.startsWith("GET /missing"))
            return ScriptedResponse { { ScriptedResponse::response("HTTP/1.0 404 Not Found", {}, "") } };
        return ScriptedResponse { { okResponse(content) } };
    });
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitForOutcome());
    ASSERT_TRUE(frontEnd.buttons["Run"]);
    // Preconditions: the first download enabled Run and filled the size label, so the checks after
    // the failure show that both were cleared.
    ASSERT_FALSE(frontEnd.labels[DownloadView::Label::Size].isEmpty());

    outcomes.clear();
    download("http://" + server.hostAndPort() + "/missing.zip", target("missing.zip"));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Failed);
    EXPECT_FALSE(frontEnd.buttons["Run"]); // it would open a file that is not there
    EXPECT_TRUE(frontEnd.labels[DownloadView::Label::Received].isEmpty());
    EXPECT_TRUE(frontEnd.labels[DownloadView::Label::Size].isEmpty());
    EXPECT_EQ(frontEnd.statusBar, "Download Failed");
    EXPECT_EQ(frontEnd.statusLabel, "Download Failed");
}

TEST_F(WindowDownload, APausedTransferResumesOnlyTheVersionItBegan)
{
    // Changed while paused only in its first bytes, far before the span a resume compares:
    // the tag is all that tells the versions apart.
    const QByteArray first = body(200'000);
    // Only the first 1000 bytes differ, far before the span a resume compares, so the bytes
    // compared at the pause point still match.
    const QByteArray second = QByteArray(1000, 'N') + first.mid(1000);
    QByteArray content = first;
    QByteArray etag = "\"v1\"";
    ScriptedHttpServer server([&](const QByteArray &request) {
        const qint64 from = rangeStart(request);
        // The server answers 206 only when the request has no If-Range, or its If-Range matches
        // the current tag; otherwise the whole file comes with a 200.
        const bool sameVersion
            = !request.contains("\r\nIf-Range: ") || request.contains("\r\nIf-Range: " + etag + "\r\n");
        QByteArray whole = from < 0 || !sameVersion ? okResponse(content) : partialResponse(content, from);
        // Every answer carries the current ETag, placed right after the status line.
        whole.insert(whole.indexOf("\r\n") + 2, "ETag: " + etag + "\r\n");
        return ScriptedResponse::inPieces(whole, 8192, 30);
    });
    frontEnd.yesNo = true; // download the new version from the start
    download("http://" + server.hostAndPort() + "/a.zip", target());
    // Pauses about halfway through the first version.
    ASSERT_TRUE(waitUntil([&] { return controller.session().BytesReceived >= 100'000; }));
    controller.onToolbarButton("Pause");
    // While the transfer is paused, the server switches to the second version and its tag.
    content = second;
    etag = "\"v2\"";

    controller.onToolbarButton("Pause");
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    ASSERT_EQ(frontEnd.questions.size(), 1);
    EXPECT_TRUE(frontEnd.questions.first().startsWith(
        "File Changed: The file on the server has changed since the partial download."));
    // Request 1 is the resume, sent with the first version's tag. The server answers it with a
    // 200, the question is asked, and request 2 starts over from the beginning.
    EXPECT_TRUE(server.requests().value(1).contains("\r\nIf-Range: \"v1\"\r\n"));
    EXPECT_EQ(rangeStart(server.requests().value(2)), -1); // from the start
    EXPECT_EQ(readFile(target()), second);
}

TEST_F(WindowDownload, TheSpeedShownFallsWhileNothingComes)
{
    const QByteArray content = body(100'000);
    ScriptedHttpServer server(
        [&](const QByteArray &) { return ScriptedResponse::stalledAfter(okResponse(content).left(20'000)); });
    // A 60-second timeout keeps the stalled connection from ending the transfer while the speed is
    // watched.
    settings.set(settings::kHttpTimeout, "60");
    download("http://" + server.hostAndPort() + "/a.zip", target());
    const QString &speed = frontEnd.labels[DownloadView::Label::Speed];
    ASSERT_TRUE(waitUntil([&] { return !speed.isEmpty(); }, 5000));
    const QString first = speed;
    // The speed measured while bytes were still arriving. With nothing more sent, both the shown
    // label and TransferSpeed must fall below it.
    const double measured = controller.session().TransferSpeed;
    EXPECT_TRUE(
        waitUntil([&] { return speed != first && controller.session().TransferSpeed < measured; }, 5000))
        << "still " << speed.toStdString();
    // Stops the stalled transfer so the test does not end with it still running.
    controller.onToolbarButton("Stop");
}
