// vorna-get with https:// URLs against nginx with TLS; the fixture's own certificate
// authority is trusted through the "CA File" setting of the settings folder it reads.
#include "Settings.h"
#include "VornaGetFixture.h"
#include "servers/ScriptedHttpServer.h"

class VornaGetHttps : public VornaGet {
protected:
    void SetUp() override
    {
        ASSERT_NE(RealServers::httpsPort(), 0) << "the real_https fixture did not run";
        settings::save(settings::kCaFile, RealServers::httpsCaFile());
    }
    const QString source = RealServers::httpsRoot() + "/big32.bin";
};

TEST_F(VornaGetHttps, DownloadsAndResumesByteForByte)
{
    const ToolRun whole = vornaGet({ "-o", target(), RealServers::httpsBaseUrl() + "/big32.bin" });
    EXPECT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    EXPECT_EQ(sha1OfFile(target()), sha1OfFile(source));

    QFile::resize(target(), 5'000'000);
    const ToolRun resumed
        = vornaGet({ "--resume", "-v", "-o", target(), RealServers::httpsBaseUrl() + "/big32.bin" });
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
    EXPECT_TRUE(resumed.err.contains("206 Partial Content")) << resumed.err.toStdString();
    EXPECT_EQ(sha1OfFile(target()), sha1OfFile(source));
}

TEST_F(VornaGetHttps, ARefusedCertificateExitsNonZeroWithTheReasonAndNoFile)
{
    struct Case {
        const char *why;
        QString url;
        QString caFile;
        const char *reason;
    };
    const Case cases[] = {
        { "untrusted", RealServers::httpsBaseUrl("good") + "/hello.txt", QString(), "unknown issuer" },
        { "wrong host", RealServers::httpsBaseUrl("wronghost") + "/hello.txt", RealServers::httpsCaFile(),
            "wrong host" },
    };
    for (const Case &c : cases) {
        settings::save(settings::kCaFile, c.caFile);
        const ToolRun run = vornaGet({ "-o", target(), c.url });
        EXPECT_NE(run.exitCode, 0) << c.why;
        EXPECT_TRUE(run.err.contains(c.reason)) << c.why << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(target())) << c.why;
    }
}

// A redirection to an https:// address whose authority only "CA File" vouches for: the
// redirect step trusts what the transfer trusts, so the file comes from where it leads.
TEST_F(VornaGetHttps, TheRedirectStepTrustsTheCaFileAsTheTransferDoes)
{
    const QByteArray final = (RealServers::httpsBaseUrl() + "/big32.bin").toLatin1();
    ScriptedHttpServer redirector([&](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response(
            "HTTP/1.1 302 Found", { "Location: " + final, "Content-Length: 0" }, "") } };
    });
    const ToolRun run = vornaGet({ "-v", "-o", target(), "http://" + redirector.hostAndPort() + "/start" });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Final address: " + QString::fromLatin1(final))) << run.err.toStdString();
    EXPECT_EQ(sha1OfFile(target()), sha1OfFile(source));
    EXPECT_EQ(redirector.requests().size(), 1); // the transfer went straight to the final address
}
