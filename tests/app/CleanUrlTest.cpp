#include "LumbroUrlCleaner.h"
#include "main/DownloadFixture.h"
#include "servers/ScriptedHttpServer.h"

// The window's "Clean URL" step through the real control library, registered from the
// application folder into a fresh registry as on a first run.
class CleanUrl : public DownloadFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cleaner.isAvailable());
        controller.setUrlCleaner(&cleaner);
    }
    LumbroUrlCleaner cleaner;
};

TEST_F(CleanUrl, TheBoxGetsTheAddressFinallyRequestedAndTheDownloadUsesIt)
{
    ScriptedHttpServer files([](const QByteArray &) {
        return ScriptedResponse{{ScriptedResponse::response("HTTP/1.0 200 OK",
                                                            {"Content-Type: application/zip", "Content-Length: 5"}, "12345")}};
    });
    ScriptedHttpServer redirector([&](const QByteArray &) {
        return ScriptedResponse{{ScriptedResponse::response(
            "HTTP/1.1 302 Found", {"Location: http://" + files.hostAndPort().toLatin1() + "/pub/Final.zip", "Content-Length: 0"},
            "")}};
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
        + "HTTP/1.1 302 Found\r\nLocation: " + finalUrl + "\r\n"
        + "Final address: " + finalUrl + "\r\n\r\n"
        + "HTTP/1.0 200 OK\r\n";
    EXPECT_TRUE(frontEnd.log.startsWith(expected)) << frontEnd.log.toStdString();
}

TEST_F(CleanUrl, AnAddressThatIsNotRedirectedPutsNoChainInTheLog)
{
    ScriptedHttpServer files([](const QByteArray &) {
        return ScriptedResponse{{ScriptedResponse::response("HTTP/1.0 200 OK", {"Content-Length: 5"}, "12345")}};
    });
    download("http://" + files.hostAndPort() + "/a.bin", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    EXPECT_TRUE(frontEnd.log.startsWith("HTTP/1.0 200 OK\r\n")) << frontEnd.log.toStdString();
}

TEST_F(CleanUrl, AFailedFetchLeavesTheBoxAsItWas)
{
    const QString url = "http://no-such-host.invalid/a.zip";
    frontEnd.url = url;
    controller.CleanUrl();
    EXPECT_EQ(frontEnd.url, url);
    EXPECT_TRUE(frontEnd.messages.isEmpty()); // the control's Error event goes unhandled
}
