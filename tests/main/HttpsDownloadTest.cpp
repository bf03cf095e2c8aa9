// https:// downloads through the window's logic against nginx with TLS, whose certificates
// come from a certificate authority that the fixture made: trusted only through "CA File".
#include "DownloadFixture.h"
#include "common/FileHash.h"
#include "servers/RealServers.h"
#include "servers/ScriptedConnectProxy.h"

namespace {

// Copies the first bytes of the served file to the target, giving a partial download that matches
// the source.
void writePrefix(const QString &from, const QString &to, qint64 bytes)
{
    QFile in(from);
    QFile out(to);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(in.read(bytes)), bytes);
}

} // namespace

// SetUp requires the TLS server's port and hashes the source for comparison. It also points CA
// File at the fixture's authority, the only way its certificates are trusted.
class HttpsDownload : public DownloadFixture {
protected:
    void SetUp() override
    {
        ASSERT_NE(RealServers::httpsPort(), 0) << "the real_https fixture did not start nginx";
        source = RealServers::httpsRoot() + "/big32.bin";
        expected = sha1OfFile(source);
        settings.set(settings::kCaFile, RealServers::httpsCaFile());
    }

    QString source;
    QByteArray expected;
};

TEST_F(HttpsDownload, ArrivesByteForByte)
{
    download(RealServers::httpsBaseUrl() + "/big32.bin", target());
    ASSERT_TRUE(waitForOutcome(120000));
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed) << frontEnd.messages.join("\n").toStdString();
    // The log holds what the server answered, so its first line shows the response status.
    EXPECT_EQ(sha1OfFile(target()), expected);
    // The request went inside the TLS connection as it goes over plain TCP.
    EXPECT_TRUE(frontEnd.log.startsWith("HTTP/1.1 200 OK")) << frontEnd.log.toStdString();
}

TEST_F(HttpsDownload, ADiskThatLagsHoldsTheTransferBackWithoutStallingIt)
{
    // Decrypted bytes wait in the TLS socket while the disk is behind; no new network
    // event comes for them, so reading must resume on the disk's word alone.
    settings.set(settings::kHttpTimeout, "10");
    // With auto-resume off and a short timeout, a transfer that stalled while the disk lagged ends
    // as a failure instead of completing.
    settings.set(settings::kAutoResume, "0");
    // Every write waits 10 ms while disk lives, which is the whole test.
    const SlowDisk disk(std::chrono::milliseconds(10));
    download(RealServers::httpsBaseUrl() + "/big32.bin", target());
    ASSERT_TRUE(waitForOutcome(120000));
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed) << frontEnd.messages.join("\n").toStdString();
    EXPECT_EQ(sha1OfFile(target()), expected);
}

TEST_F(HttpsDownload, TheHostNameIsTheOneTheCertificateNames)
{
    // "localhost" is in the certificate as a name, 127.0.0.1 as an address: both pass.
    download(QStringLiteral("https://localhost:%1/hello.txt").arg(RealServers::httpsPort()), target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed) << frontEnd.messages.join("\n").toStdString();
    EXPECT_EQ(readFile(target()), "hello over tls\n");
}

TEST_F(HttpsDownload, ResumesAPartialFileAndAfterAPause)
{
    // The first 10,000,000 bytes are already on disk; choosing Resume must make the request ask
    // only for the rest.
    writePrefix(source, target(), 10'000'000);
    frontEnd.existChoice = DownloadPrompts::Resume;
    download(RealServers::httpsBaseUrl() + "/big32.bin", target());
    // Past 12,000,000 bytes the transfer is beyond the prefix, so the pause falls among new data.
    ASSERT_TRUE(waitUntil([&] { return controller.session().BytesReceived > 12'000'000; }, 60000));
    EXPECT_TRUE(controller.download().request().ResumeMode);
    controller.onToolbarButton("Pause");
    // The first Pause press shows the paused status at once; the second press continues.
    ASSERT_EQ(frontEnd.statusBar, "Download Paused");
    controller.onToolbarButton("Pause");
    ASSERT_TRUE(waitForOutcome(120000));
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed) << frontEnd.messages.join("\n").toStdString();
    EXPECT_EQ(sha1OfFile(target()), expected);
    // A 206 status in the log shows the server sent only the remaining part.
    EXPECT_TRUE(frontEnd.log.startsWith("HTTP/1.1 206 Partial Content")) << frontEnd.log.toStdString();
}

TEST_F(HttpsDownload, ARefusedCertificateNamesTheReasonAndWritesNothing)
{
    struct Case {
        const char *why;
        QString url;
        bool trustTheAuthority;
        const char *reason;
        int number;
    };
    // Each row names a refused certificate with the reason text and the number that the failure
    // message must both carry.
    const Case cases[] = {
        { "untrusted", RealServers::httpsBaseUrl("good") + "/hello.txt", false, "unknown issuer", 12045 },
        { "wrong host", RealServers::httpsBaseUrl("wronghost") + "/hello.txt", true, "wrong host", 12038 },
        { "expired", RealServers::httpsBaseUrl("expired") + "/hello.txt", true, "expired", 12037 },
    };
    const QByteArray old = "the file as it was before";
    for (const Case &c : cases) {
        // Every case runs over no file and over an old one, so a refusal must neither create the
        // target nor change an existing one.
        for (const bool existing : { false, true }) {
            SCOPED_TRACE(std::string(c.why) + (existing ? ", over an existing file" : ", new file"));
            // An empty CA File leaves the fixture's authority untrusted for the untrusted row.
            settings.set(settings::kCaFile, c.trustTheAuthority ? RealServers::httpsCaFile() : QString());
            QFile::remove(target());
            if (existing)
                writeFile(target(), old);
            // Overwrite is chosen up front so the existing-file prompt has its answer. Messages
            // and outcomes are cleared because each round reads them from the start.
            frontEnd.existChoice = DownloadPrompts::Overwrite;
            frontEnd.messages.clear();
            outcomes.clear();
            download(c.url, target());
            ASSERT_TRUE(waitForOutcome());
            EXPECT_EQ(outcomes.first(), TransferOutcome::Failed);
            const QString said = frontEnd.messages.join("\n");
            EXPECT_TRUE(said.contains(c.reason)) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("(%1)").arg(c.number))) << said.toStdString();
            EXPECT_EQ(frontEnd.statusBar, "Download Failed");
            if (existing)
                EXPECT_EQ(readFile(target()), old);
            else
                EXPECT_FALSE(QFile::exists(target()));
        }
    }
}

TEST_F(HttpsDownload, AnUnreadableCaFileIsSaidAndNothingIsWritten)
{
    // A CA File that does not exist must fail the download before any target appears, and the
    // message must name the file.
    settings.set(settings::kCaFile, dir.filePath("no-such-ca.pem"));
    download(RealServers::httpsBaseUrl() + "/hello.txt", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Failed);
    EXPECT_TRUE(frontEnd.messages.join("\n").contains("no-such-ca.pem"))
        << frontEnd.messages.join("\n").toStdString();
    EXPECT_FALSE(QFile::exists(target()));
}

TEST_F(HttpsDownload, ThroughTheProxyTheConnectionIsATunnel)
{
    ScriptedConnectProxy proxy;
    // These settings route the connection through the scripted proxy on this machine.
    settings.set(settings::kProxyUse, "1");
    settings.set(settings::kProxyIP, "127.0.0.1");
    settings.set(settings::kProxyPort, QString::number(proxy.port()));
    download(RealServers::httpsBaseUrl() + "/big32.bin", target());
    ASSERT_TRUE(waitForOutcome(120000));
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed) << frontEnd.messages.join("\n").toStdString();
    EXPECT_EQ(sha1OfFile(target()), expected);
    // Exactly one CONNECT opens the tunnel, naming the server's address and port, and it carries
    // the User-Agent as a direct request does.
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_TRUE(proxy.requests().first().startsWith(
        QStringLiteral("CONNECT 127.0.0.1:%1 HTTP/1.").arg(RealServers::httpsPort()).toLatin1()))
        << proxy.requests().first().toStdString();
    EXPECT_TRUE(proxy.requests().first().contains("\r\nUser-Agent: Tanvery Software Downloader\r\n"));
    // Only TLS went through the tunnel: the request and its URL stayed private.
    EXPECT_FALSE(proxy.tunnelledFromClient().contains("GET ")) << "the request went through in the clear";
    // The file name, part of the URL in the request line, must not appear either.
    EXPECT_FALSE(proxy.tunnelledFromClient().contains("big32.bin"));
}

TEST_F(HttpsDownload, AProxyThatRefusesTheTunnelIsSaidAndNothingIsWritten)
{
    ScriptedConnectProxy proxy;
    // The proxy answers CONNECT with 403, so no tunnel opens.
    proxy.refuseWith("HTTP/1.1 403 Forbidden");
    settings.set(settings::kProxyUse, "1");
    settings.set(settings::kProxyIP, "127.0.0.1");
    settings.set(settings::kProxyPort, QString::number(proxy.port()));
    download(RealServers::httpsBaseUrl() + "/hello.txt", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Failed);
    // Qt's proxy client may ask twice before it gives up; the tunnel never opened.
    EXPECT_FALSE(proxy.requests().isEmpty());
    // Nothing was relayed from the client, and the failure message carries the proxy's refusal.
    EXPECT_TRUE(proxy.tunnelledFromClient().isEmpty());
    EXPECT_TRUE(frontEnd.messages.join("\n").contains("Proxy denied connection"))
        << frontEnd.messages.join("\n").toStdString();
    EXPECT_FALSE(QFile::exists(target()));
}
