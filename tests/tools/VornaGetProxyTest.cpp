// vorna-get through proxies given with --proxy, run as a user runs it: a scripted SOCKS5
// proxy with and without a login, which alone knows the name of the host asked for.

#include "VornaGetFixture.h"
#include "servers/ScriptedSocks5Proxy.h"

#include <QUrl>

namespace {

// The host name has a .test ending, which is reserved and never resolves publicly; only the
// proxy's own table maps it to 127.0.0.1. A finished download therefore shows the proxy did the
// resolving.
const QByteArray kOnlyTheProxyKnows = "files.only-the-proxy-knows.test";

QString hiddenHostUrl()
{
    // The port is taken from nginx's base URL, so the proxy connects to nginx and the file served
    // there is fetched.
    return QStringLiteral("http://%1:%2/hello.txt")
        .arg(QString::fromLatin1(kOnlyTheProxyKnows),
            QUrl(RealServers::httpBaseUrl()).port() > 0
                ? QString::number(QUrl(RealServers::httpBaseUrl()).port())
                : QString());
}

} // namespace

TEST_F(VornaGet, ASocks5ProxyCarriesTheDownloadAndResolvesTheName)
{
    struct Case {
        const char *why;
        bool clean;
        // The login is split at its first colon: "proxyuser:pr0xy:pass" becomes the user
        // "proxyuser" and the password "pr0xy:pass".
        QByteArray login; // the proxy asks for it when not empty
    };
    const Case cases[] = {
        { "without a login, as given", false, {} },
        { "without a login, with the redirect step", true, {} },
        { "with a login", true, "proxyuser:pr0xy:pass" },
    };
    for (const Case &c : cases) {
        ScriptedSocks5Proxy proxy;
        proxy.addHost(kOnlyTheProxyKnows, QStringLiteral("127.0.0.1"));
        QString login;
        if (!c.login.isEmpty()) {
            const qsizetype colon = c.login.indexOf(':');
            proxy.requireLogin(c.login.left(colon), c.login.mid(colon + 1));
            login = QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(c.login.left(colon))))
                + ':'
                + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(c.login.mid(colon + 1))))
                + '@';
        }
        QFile::remove(target());
        QStringList arguments { "-v", "-o", target(), "--proxy",
            QStringLiteral("socks5h://") + login + QStringLiteral("127.0.0.1:")
                + QString::number(proxy.port()) };
        // Without --no-clean the redirect step runs first, and it has to go through the proxy as
        // well.
        if (!c.clean)
            arguments << "--no-clean";
        const ToolRun run = vornaGet(arguments + QStringList { hiddenHostUrl() });
        EXPECT_EQ(run.exitCode, 0) << c.why << ": " << run.err.toStdString();
        QFile file(target());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << c.why;
        EXPECT_EQ(file.readAll(), "hello from nginx\n") << c.why;
        ASSERT_FALSE(proxy.connects().isEmpty()) << c.why;
        // Every CONNECT the proxy saw named the host by name, never an address, so vorna-get
        // resolved nothing itself.
        for (const QByteArray &asked : proxy.connects())
            EXPECT_TRUE(asked.startsWith(kOnlyTheProxyKnows + ':')) << c.why << ": " << asked.toStdString();
        if (!c.login.isEmpty()) {
            EXPECT_TRUE(proxy.logins().contains(c.login)) << c.why;
            // Even with -v, no part of the password appears in the output.
            EXPECT_FALSE((run.out + run.err).contains("pr0xy")) << c.why;
        }
    }
}

TEST_F(VornaGet, ASocks5ProxyThatRefusesTheLoginEndsTheDownload)
{
    ScriptedSocks5Proxy proxy;
    proxy.addHost(kOnlyTheProxyKnows, QStringLiteral("127.0.0.1"));
    proxy.requireLogin("proxyuser", "right");
    // The proxy demands a login; the first run sends none and the second a wrong password.
    for (const QString &login : { QString(), QStringLiteral("proxyuser:wrongpass@") }) {
        const ToolRun run = vornaGet({ "--no-clean", "-o", target(), "--proxy",
            QStringLiteral("socks5h://") + login + QStringLiteral("127.0.0.1:")
                + QString::number(proxy.port()),
            hiddenHostUrl() });
        EXPECT_NE(run.exitCode, 0) << login.toStdString();
        EXPECT_TRUE(run.err.contains("proxy", Qt::CaseInsensitive)) << run.err.toStdString();
        EXPECT_FALSE((run.out + run.err).contains("wrongpass")) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(target()));
    }
}

TEST_F(VornaGet, NoProxyGoesDirectlyAndABadProxyIsRefused)
{
    const ToolRun direct
        = vornaGet({ "--noproxy", "-o", target(), RealServers::httpBaseUrl() + "/hello.txt" });
    EXPECT_EQ(direct.exitCode, 0) << direct.err.toStdString();
    // The cases are an unsupported scheme, a missing port, an address with a path, and SOCKS4;
    // each is rejected at once with exit 2.
    for (const char *bad : { "ftp://h:1", "socks5h://h", "http://h:1/path", "socks4://h:1" }) {
        const ToolRun run
            = vornaGet({ "--proxy", bad, "-o", target("x"), RealServers::httpBaseUrl() + "/hello.txt" });
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_TRUE(run.err.contains("is not of the form")) << bad << ": " << run.err.toStdString();
    }
}
