// vorna-get follows redirections as the window does: Clean URL through the tragget
// control finds the final address, -v shows the chain, the file comes from where it leads.
#include "VornaGetFixture.h"
#include "common/Wait.h"
#include "servers/ScriptedHttpServer.h"

namespace {

// Runs vorna-get while this thread serves the scripted servers.
ToolRun vornaGetServing(const QStringList &arguments,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VORNA_BIN_DIR "/vorna-get"), arguments);
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, 120000)) {
        process.kill();
        process.waitForFinished();
    }
    const QByteArray out = process.readAllStandardOutput();
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromLocal8Bit(out), QString::fromLocal8Bit(process.readAllStandardError()), out };
}

ScriptedResponse redirectTo(const QByteArray &status, const QByteArray &location)
{
    return ScriptedResponse { { ScriptedResponse::response(
        status, { "Location: " + location, "Content-Length: 0" }, "") } };
}

} // namespace

class VornaGetRedirects : public VornaGet {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(RealServers::httpBaseUrl().isEmpty()) << "the real_http fixture did not run";
    }

    const QByteArray finalUrl = (RealServers::httpBaseUrl() + "/big100.bin").toLatin1();
    // Two servers that each send the client on: the first to the second, the second to nginx.
    ScriptedHttpServer second { [this](const QByteArray &) {
        return redirectTo("HTTP/1.1 302 Found", finalUrl);
    } };
    ScriptedHttpServer first { [this](const QByteArray &) {
        return redirectTo(
            "HTTP/1.1 301 Moved Permanently", "http://" + second.hostAndPort().toLatin1() + "/middle");
    } };
    const QString start = "http://" + first.hostAndPort() + "/start";
};

TEST_F(VornaGetRedirects, TheChainIsFollowedShownAndTheFileComesFromItsEnd)
{
    const ToolRun run = vornaGetServing({ "-v", "-o", target(), start });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(sha1OfFile(target()), sha1OfFile(RealServers::httpRoot() + "/big100.bin"));
    // Each server was asked once, by the control; the transfer went to the end of the chain.
    EXPECT_EQ(first.requests().size(), 1);
    EXPECT_EQ(second.requests().size(), 1);
    const QString chain = "Redirected from " + start
        + ":\r\n"
          "HTTP/1.1 301 Moved Permanently\r\nLocation: http://"
        + second.hostAndPort()
        + "/middle\r\n"
          "HTTP/1.1 302 Found\r\nLocation: "
        + QString::fromLatin1(finalUrl)
        + "\r\n"
          "Final address: "
        + QString::fromLatin1(finalUrl) + "\r\n";
    // The terminal gets the log's lines with plain line ends.
    EXPECT_TRUE(run.err.contains(QString(chain).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))))
        << run.err.toStdString();
}

TEST_F(VornaGetRedirects, WithoutVerboseTheChainIsNotPrinted)
{
    const ToolRun run = vornaGetServing({ "-o", target(), start });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Redirected from")) << run.err.toStdString();
    EXPECT_EQ(QFileInfo(target()).size(), QFileInfo(RealServers::httpRoot() + "/big100.bin").size());
}

TEST_F(VornaGetRedirects, NoCleanRequestsTheUrlAsGivenAndARedirectionIsNoFile)
{
    const ToolRun run = vornaGetServing({ "--no-clean", "-v", "-o", target(), start });
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("HTTP/1.1 301 Moved Permanently")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Redirected from")) << run.err.toStdString();
    EXPECT_EQ(first.requests().size(), 1); // the transfer's own request, no Clean URL before it
    EXPECT_EQ(second.requests().size(), 0);
    EXPECT_FALSE(QFile::exists(target()));
}

// The step uses the control's fetch only: its window and pages, and with them Qt Widgets
// and Gui, are never loaded (the dynamic loader names every library it opens).
TEST_F(VornaGetRedirects, TheStepLoadsNoneOfTheControlsScreenParts)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const ToolRun run = vornaGetServing({ "-o", target(), start }, environment);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(first.requests().size(), 1);
    EXPECT_EQ(QFileInfo(target()).size(), QFileInfo(RealServers::httpRoot() + "/big100.bin").size());
    EXPECT_TRUE(run.err.contains(QLatin1String("/libtragget.so"))) << "the loader's log names no control";
    for (const char *library : { "/libtragget-ui.so", "/libQt6Widgets.so", "/libQt6Gui.so" })
        EXPECT_FALSE(run.err.contains(QLatin1String(library))) << library << " was loaded";
}

// vorna-get's own copy of the control, built from another version of the automation layer,
// is refused: the URL is requested as given, and the run says why the step was skipped,
// at once and (with -v) in the event log.
TEST_F(VornaGetRedirects, ARefusedControlIsSaidAndTheUrlIsRequestedAsGiven)
{
    QTemporaryDir installed;
    const QString program = installed.filePath("vorna-get");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VORNA_BIN_DIR "/vorna-get"), program));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TRAGGET_STALE_COPY), installed.filePath("libtragget.so")));
    QProcess process;
    process.start(program, { "-v", "-o", target(), QString::fromLatin1(finalUrl) });
    ASSERT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("vorna-get: the redirect step is skipped, the tragget control cannot be used: "))
        << err.toStdString();
    EXPECT_TRUE(err.contains("Clean URL skipped: the tragget control cannot be used (")) << err.toStdString();
    EXPECT_EQ(QFileInfo(target()).size(), QFileInfo(RealServers::httpRoot() + "/big100.bin").size());
}

// The control is loaded when the step runs: an address refused before it leaves the
// control unloaded, so its registration is never written.
TEST_F(VornaGetRedirects, AnAddressRefusedBeforeTheStepLoadsNoControl)
{
    const QString hive = config.path() + "/vornafetch/registry/HKEY_CLASSES_ROOT.ini";
    const ToolRun refused
        = vornaGetServing({ "-o", target(), "http://user:p%0Aw@" + first.hostAndPort() + "/start" });
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(hive));
    EXPECT_TRUE(first.requests().isEmpty());

    const ToolRun run = vornaGetServing({ "-o", target(), QString::fromLatin1(finalUrl) });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(hive));
}
