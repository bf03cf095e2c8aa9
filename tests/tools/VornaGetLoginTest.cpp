// Logins to web servers from vorna-get, run as a user runs it: Basic against nginx's
// auth_basic, Digest against a scripted server that checks every credential itself; and
// no password in any output, hint or process list.

#include "VornaGetFixture.h"
#include "servers/ScriptedHttpServer.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kUser = QStringLiteral("vorna");

QString privateUrl(const QString &login = {})
{
    QString base = RealServers::httpBaseUrl();
    if (!login.isEmpty())
        base.replace(QStringLiteral("http://"), QStringLiteral("http://") + login + QLatin1Char('@'));
    return base + QStringLiteral("/private/hello.txt");
}

QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Everything a user could see of the runs: their output.
struct Seen {
    QString text;
    void add(const ToolRun &run) { text += run.out + run.err; }
};

ToolRun watchedRun(const QStringList &arguments, const QString &folder, Seen &seen)
{
    const ToolRun run = vornaGet(arguments, folder);
    seen.add(run);
    return run;
}

QByteArray md5(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

QByteArray digestParameter(const QByteArray &field, const QByteArray &name)
{
    const QRegularExpression quoted(QStringLiteral("[ ,]%1=\"([^\"]*)\"").arg(QString::fromLatin1(name)));
    const QRegularExpression bare(QStringLiteral("[ ,]%1=([^ ,]*)").arg(QString::fromLatin1(name)));
    QRegularExpressionMatch match = quoted.match(QString::fromLatin1(field));
    if (!match.hasMatch())
        match = bare.match(QString::fromLatin1(field));
    return match.captured(1).toLatin1();
}

} // namespace

TEST_F(VornaGet, ABasicLoginFromTheAddressOrFromUserGetsTheFile)
{
    const QString password = RealServers::httpPassword();
    ASSERT_FALSE(password.isEmpty());
    const QByteArray served = "hello from nginx\n";
    Seen seen;
    struct Case {
        const char *why;
        QStringList arguments;
    };
    const Case cases[] = {
        { "percent-encoded in the address", { privateUrl(kUser + ':' + encoded(password)) } },
        { "--user", { "--user", kUser + ':' + password, privateUrl() } },
        { "--user wins over the address", { "--user", kUser + ':' + password, privateUrl("x:wrong") } },
    };
    for (const Case &c : cases) {
        QFile::remove(target());
        const ToolRun run = watchedRun(QStringList { "-v", "-o", target() } + c.arguments, {}, seen);
        EXPECT_EQ(run.exitCode, 0) << c.why << ": " << run.err.toStdString();
        QFile file(target());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.why;
        EXPECT_EQ(file.readAll(), served) << c.why;
    }
    EXPECT_FALSE(seen.text.contains(password)) << seen.text.toStdString();
    EXPECT_FALSE(seen.text.contains(encoded(password))) << seen.text.toStdString();
}

TEST_F(VornaGet, AMissingOrWrongLoginIsNamedAndNoPasswordShown)
{
    const QString wrong = QStringLiteral("Wr0ngSecret");
    Seen seen;
    const ToolRun none = watchedRun({ "-v", "-o", target(), privateUrl() }, {}, seen);
    EXPECT_EQ(none.exitCode, 4);
    EXPECT_TRUE(none.err.contains("The server asks for a user name and password")) << none.err.toStdString();

    const ToolRun refused
        = watchedRun({ "-v", "-o", target(), "--user", kUser + ':' + wrong, privateUrl() }, {}, seen);
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_TRUE(refused.err.contains("refused the user name and password given for user \"vorna\""))
        << refused.err.toStdString();
    const ToolRun inAddress = watchedRun({ "-v", "-o", target(), privateUrl(kUser + ':' + wrong) }, {}, seen);
    EXPECT_EQ(inAddress.exitCode, 4);
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_FALSE(seen.text.contains(wrong)) << seen.text.toStdString();
}

TEST_F(VornaGet, ADigestLoginAnswersTheServersChallenge)
{
    const QByteArray realm = "digest test";
    const QByteArray nonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
    const QByteArray password = "Circle of Life";
    const QByteArray file = "behind a digest login\n";
    QList<QByteArray> authorizations;
    ScriptedHttpServer server([&](const QByteArray &request) {
        const qsizetype at = request.indexOf("\r\nAuthorization: ");
        const QByteArray field
            = at < 0 ? QByteArray() : request.mid(at + 17, request.indexOf("\r\n", at + 2) - at - 17);
        authorizations.append(field);
        // The client's answer worked out here, from the request's own words.
        const QByteArray ha1 = md5("Mufasa:" + realm + ":" + password);
        const QByteArray ha2 = md5("GET:" + digestParameter(field, "uri"));
        const QByteArray expected = md5(ha1 + ":" + nonce + ":" + digestParameter(field, "nc") + ":"
            + digestParameter(field, "cnonce") + ":auth:" + ha2);
        if (field.startsWith("Digest ") && digestParameter(field, "response") == expected
            && digestParameter(field, "uri") == "/secret/file.txt"
            && digestParameter(field, "opaque") == "op")
            return ScriptedResponse { { ScriptedResponse::response(
                "HTTP/1.0 200 OK", { "Content-Length: " + QByteArray::number(file.size()) }, file) } };
        return ScriptedResponse { { ScriptedResponse::response("HTTP/1.0 401 Unauthorized",
            { "WWW-Authenticate: Basic realm=\"basic\"",
                "WWW-Authenticate: Digest realm=\"" + realm + "\", qop=\"auth\", nonce=\"" + nonce
                    + "\", opaque=\"op\"",
                "Content-Length: 0" },
            {}) } };
    });
    const QString url = "http://" + server.hostAndPort() + "/secret/file.txt";
    const ToolRun run = vornaGet({ "--no-clean", "-o", target(), "--user", "Mufasa:" + password, url });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile got(target());
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), file);
    // Asked once without the login, once with Digest; Basic, which would send the password, never.
    ASSERT_EQ(authorizations.size(), 2);
    EXPECT_TRUE(authorizations[0].isEmpty());
    EXPECT_TRUE(authorizations[1].startsWith("Digest username=\"Mufasa\""))
        << authorizations[1].toStdString();

    // A wrong password is refused once, without asking the server again and again.
    authorizations.clear();
    QFile::remove(target());
    const ToolRun wrong = vornaGet({ "--no-clean", "-o", target(), "--user", "Mufasa:nope", url });
    EXPECT_EQ(wrong.exitCode, 4);
    EXPECT_EQ(authorizations.size(), 2);
    EXPECT_FALSE((wrong.out + wrong.err).contains("nope"));
}

TEST_F(VornaGet, ALoginGoesToNoOtherHostARedirectionLeadsTo)
{
    // The first server sends the client to localhost, another name for this machine, which
    // asks for a login: the one given for 127.0.0.1 must not be sent there in the clear.
    QList<QByteArray> seenByOther;
    ScriptedHttpServer other([&](const QByteArray &request) {
        seenByOther.append(request);
        if (request.toLower().contains("\r\nauthorization:"))
            return ScriptedResponse { { ScriptedResponse::response(
                "HTTP/1.0 200 OK", { "Content-Length: 2" }, "ok") } };
        return ScriptedResponse { { ScriptedResponse::response("HTTP/1.0 401 Unauthorized",
            { "WWW-Authenticate: Basic realm=\"other\"", "Content-Length: 0" }, {}) } };
    });
    ScriptedHttpServer first([&](const QByteArray &request) {
        if (request.startsWith("HEAD") || request.startsWith("GET"))
            return ScriptedResponse { { ScriptedResponse::response("HTTP/1.0 302 Found",
                { "Location: http://localhost:" + QByteArray::number(other.port()) + "/b",
                    "Content-Length: 0" },
                {}) } };
        return ScriptedResponse {};
    });
    const ToolRun run = vornaGet({ "-o", target(), "--user", "joe:s3cret",
        "http://127.0.0.1:" + QString::number(first.port()) + "/a" });
    EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("The server asks for a user name and password")) << run.err.toStdString();
    ASSERT_FALSE(seenByOther.isEmpty());
    for (const QByteArray &request : seenByOther)
        EXPECT_FALSE(request.toLower().contains("authorization")) << request.toStdString();
}

TEST_F(VornaGet, AProcessListShowsNoPasswordWhileTheDownloadRuns)
{
    // The server reads the process's command line as the request comes, so the tool has
    // read its arguments by then.
    qint64 pid = 0;
    QList<QByteArray> commandLines;
    ScriptedHttpServer server([&](const QByteArray &) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (commandLine.open(QIODevice::ReadOnly))
            commandLines << commandLine.readAll().replace('\0', ' ');
        return ScriptedResponse { { ScriptedResponse::response(
            "HTTP/1.0 200 OK", { "Content-Length: 2" }, "ok") } };
    });
    const QString url = "http://joe:url-s3cret@" + server.hostAndPort() + "/a";
    for (const QStringList &arguments :
        { QStringList { url }, QStringList { "--user", "joe:user-s3cret", url },
            QStringList { "--user=joe:user-s3cret", url }, QStringList { "-u", "joe:user-s3cret", url } }) {
        QFile::remove(target());
        const ToolRun run = vornaGet(QStringList { "--no-clean", "-o", target() } + arguments, {},
            [&](QProcess &process) { pid = process.processId(); });
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    ASSERT_EQ(commandLines.size(), 4);
    for (const QByteArray &line : commandLines) {
        EXPECT_FALSE(line.contains("s3cret")) << line.toStdString();
        EXPECT_TRUE(line.contains("joe:")) << line.toStdString();
    }
}
