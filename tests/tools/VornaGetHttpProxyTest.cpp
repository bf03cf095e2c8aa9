// vorna-get through an HTTP proxy that asks for a login (tinyproxy with BasicAuth), and the
// proxy the settings choose, in front of a scripted server.

#include "Settings.h"
#include "VornaGetFixture.h"
#include "servers/ScriptedHttpServer.h"
#include "servers/ScriptedSocks5Proxy.h"

namespace {

const QByteArray kOnlyTheProxyKnows = "files.only-the-proxy-knows.test";

ScriptedResponse fileAnswer(const QByteArray &)
{
    return { { ScriptedResponse::response(
        "HTTP/1.0 200 OK", { "Content-Length: 17" }, "hello from origin") } };
}

} // namespace

TEST_F(VornaGet, AnHttpProxyWithALoginCarriesTheDownloadAndNamesAMissingOne)
{
    const QString user = RealServers::httpProxyUser();
    const QString password = RealServers::httpProxyPassword();
    ASSERT_FALSE(password.isEmpty());
    const QString at = QStringLiteral("127.0.0.1:") + QString::number(RealServers::httpProxyPort());
    ScriptedHttpServer origin(fileAnswer);
    const QString url = "http://" + origin.hostAndPort() + "/hello.txt";
    struct Case {
        const char *why;
        QString proxy;
        bool clean;
        int exitCode;
        const char *error;
    };
    const Case cases[] = {
        { "with the login", "http://" + user + ':' + password + '@' + at, false, 0, "" },
        { "with the login, through the redirect step", "http://" + user + ':' + password + '@' + at, true, 0,
            "" },
        { "without a login", "http://" + at, false, 4, "The proxy asks for a user name and password" },
        // tinyproxy answers a wrong proxy password with 401 and WWW-Authenticate, as though
        // it were the server; the message repeats what it said.
        { "with a wrong password", "http://" + user + ":n0tThis@" + at, true, 4,
            "HTTP/1.0 401 Unauthorized" },
    };
    for (const Case &c : cases) {
        QFile::remove(target());
        QStringList arguments { "-v", "-o", target(), "--proxy", c.proxy, url };
        if (!c.clean)
            arguments.prepend("--no-clean");
        const ToolRun run = vornaGet(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.why << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.error))) << c.why << ": " << run.err.toStdString();
        EXPECT_EQ(QFile::exists(target()), c.exitCode == 0) << c.why;
        EXPECT_FALSE((run.out + run.err).contains(password)) << c.why;
        EXPECT_FALSE((run.out + run.err).contains("n0tThis")) << c.why;
    }
}

TEST_F(VornaGet, TheSettingsChooseTheProxyAndItsType)
{
    settings::save(settings::kProxyUse, QStringLiteral("1"));
    settings::save(settings::kProxyIP, QStringLiteral("127.0.0.1"));

    // An HTTP proxy whose user is set but whose password no secret store gives: refused as
    // a wrong password is (tinyproxy's 401).
    settings::save(settings::kProxyPort, QString::number(RealServers::httpProxyPort()));
    settings::save(settings::kProxyUser, RealServers::httpProxyUser());
    ScriptedHttpServer origin(fileAnswer);
    const QString url = "http://" + origin.hostAndPort() + "/hello.txt";
    const ToolRun named = vornaGet({ "--no-clean", "-o", target(), url });
    EXPECT_EQ(named.exitCode, 4) << named.err.toStdString();
    EXPECT_TRUE(named.err.contains("HTTP/1.0 401 Unauthorized")) << named.err.toStdString();
    // --noproxy passes the settings' proxy by.
    const ToolRun direct = vornaGet({ "--noproxy", "--no-clean", "-o", target(), url });
    EXPECT_EQ(direct.exitCode, 0) << direct.err.toStdString();
    QFile::remove(target());

    // "Proxy Type" SOCKS5 carries every connection, the redirect step's too.
    ScriptedSocks5Proxy proxy;
    proxy.addHost(kOnlyTheProxyKnows, QStringLiteral("127.0.0.1"));
    settings::save(settings::kProxyType, QStringLiteral("SOCKS5"));
    settings::save(settings::kProxyPort, QString::number(proxy.port()));
    settings::save(settings::kProxyUser, QString());
    const ToolRun socks = vornaGet({ "-o", target(),
        QStringLiteral("http://") + QString::fromLatin1(kOnlyTheProxyKnows) + ':'
            + QString::number(origin.port()) + QStringLiteral("/hello.txt") });
    EXPECT_EQ(socks.exitCode, 0) << socks.err.toStdString();
    EXPECT_GE(proxy.connects().size(), 2); // the redirect step's request and the transfer's
}
