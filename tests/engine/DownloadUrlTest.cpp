#include "DownloadUrl.h"

#include <gtest/gtest.h>

namespace {

FtpAddress ftpFile(const QString &text)
{
    return DownloadUrl::parse(text).ftpFile();
}

FtpAddress ftpFolder(const QString &text)
{
    return DownloadUrl::parse(text).ftpFolder();
}

} // namespace

TEST(DownloadUrl, ReadsEveryAcceptedForm)
{
    struct Case {
        const char *why;
        const char *text;
        DownloadUrl::Scheme scheme;
        const char *hostAndPort, *host, *port, *requestTarget, *absoluteTarget, *fileName;
    };
    using S = DownloadUrl::Scheme;
    const Case cases[] = {
        { "plain", "http://example.org/pub/a.zip", S::Http, "example.org", "example.org", "80", "/pub/a.zip",
            "http://example.org/pub/a.zip", "a.zip" },
        { "blanks around it are no part of it", "  http://h/a.zip ", S::Http, "h", "h", "80", "/a.zip",
            "http://h/a.zip", "a.zip" },
        { "https in capitals, its own port", "HTTPS://files.example:8443/a.zip", S::Https,
            "files.example:8443", "files.example", "8443", "/a.zip", "HTTPS://files.example:8443/a.zip",
            "a.zip" },
        { "https without a port", "https://h/a", S::Https, "h", "h", "443", "/a", "https://h/a", "a" },
        { "no path asks for /", "http://example.com", S::Http, "example.com", "example.com", "80", "/",
            "http://example.com/", "" },
        { "a query right after the host", "http://h?q=1", S::Http, "h", "h", "80", "/?q=1", "http://h/?q=1",
            "" },
        { "the query names no file", "http://h/get.php?file=a.zip", S::Http, "h", "h", "80",
            "/get.php?file=a.zip", "http://h/get.php?file=a.zip", "get.php" },
        { "a fragment is never sent", "http://h/a.zip?x=1#part", S::Http, "h", "h", "80", "/a.zip?x=1",
            "http://h/a.zip?x=1", "a.zip" },
        { "a fragment right after the host", "http://h#top/b.zip", S::Http, "h", "h", "80", "/", "http://h/",
            "" },
        { "the host keeps its letter case", "http://Example.COM/a", S::Http, "Example.COM", "Example.COM",
            "80", "/a", "http://Example.COM/a", "a" },
        { "IPv6 literal", "http://[::1]:81/a", S::Http, "[::1]:81", "::1", "81", "/a", "http://[::1]:81/a",
            "a" },
        { "a host beyond ASCII goes to the proxy in its IDNA form", "http://h\xc3\xa9llo.example:81/a",
            S::Http, "h\xc3\xa9llo.example:81", "h\xc3\xa9llo.example", "81", "/a",
            "http://xn--hllo-bpa.example:81/a", "a" },
        { "a port that is no number is kept for the connection to refuse", "http://h:http/a", S::Http,
            "h:http", "h", "http", "/a", "http://h:http/a", "a" },
        { "the file name is decoded", "http://h/my%20file%2541.bin", S::Http, "h", "h", "80",
            "/my%20file%2541.bin", "http://h/my%20file%2541.bin", "my file%41.bin" },
        { "a decoded slash or line break stays in the folder", "http://h/a%2Fb%0Ac", S::Http, "h", "h", "80",
            "/a%2Fb%0Ac", "http://h/a%2Fb%0Ac", "a_b_c" },
        { "dot-dot names no file", "http://h/x/%2E%2E", S::Http, "h", "h", "80", "/x/%2E%2E",
            "http://h/x/%2E%2E", "" },
        { "ftp: the login goes to the proxy, the port after the name stays off the file name",
            "ftp://u:p@host/pub/file.zip:2121", S::Ftp, "host", "host", "21", "/pub/file.zip:2121",
            "ftp://u:p@host/pub/file.zip:2121", "file.zip" },
    };
    for (const Case &c : cases) {
        const DownloadUrl url = DownloadUrl::parse(QString::fromUtf8(c.text));
        EXPECT_TRUE(url.isValid()) << c.why << ": " << url.error().toStdString();
        EXPECT_EQ(url.text(), QString::fromUtf8(c.text).trimmed()) << c.why;
        EXPECT_EQ(url.scheme(), c.scheme) << c.why;
        EXPECT_EQ(url.hostAndPort(), QString::fromUtf8(c.hostAndPort)) << c.why;
        EXPECT_EQ(url.host(), QString::fromUtf8(c.host)) << c.why;
        EXPECT_EQ(url.port(), QString::fromUtf8(c.port)) << c.why;
        EXPECT_EQ(url.requestTarget(), QString::fromUtf8(c.requestTarget)) << c.why;
        EXPECT_EQ(url.absoluteTarget(), QString::fromUtf8(c.absoluteTarget)) << c.why;
        EXPECT_EQ(url.fileName(), QString::fromUtf8(c.fileName)) << c.why;
    }
}

TEST(DownloadUrl, RefusesWhatTheProgramDoesNotDownloadAndSaysWhy)
{
    struct Case {
        const char *text;
        const char *errorStart;
    };
    const char *control = "The URL contains a line break or another control character";
    const char *scheme = "Only http://, https:// and ftp:// addresses can be downloaded.";
    const char *login = "The login in the address holds an encoded line break or NUL";
    const Case cases[] = {
        { "", "No address was given." },
        { "   ", "No address was given." },
        { "http://h/a\r\nX-Evil: 1", control },
        { "http://h/a\x7f", control },
        { "\thttp://h/a", control }, // only blanks are trimmed
        { "http://h/a\tb", control },
        { "gopher://h/a", scheme },
        { "file:///etc/passwd", scheme },
        { "h/a.zip", scheme },
        { "http://u:p%0D%0AX-Evil:%201@h/a", login },
        { "https://u%0a@h/a", login },
        { "http://u:%00@h/", login },
    };
    for (const Case &c : cases) {
        const DownloadUrl url = DownloadUrl::parse(QString::fromLatin1(c.text));
        EXPECT_FALSE(url.isValid()) << c.text;
        EXPECT_TRUE(url.error().startsWith(QString::fromLatin1(c.errorStart)))
            << c.text << ": " << url.error().toStdString();
    }
    // An "@" after the host is no login, and an ftp:// login is the FTP client's to use.
    for (const char *text :
        { "http://h/a@b", "http://h/a?x=u:p@h", "http://h/a#u@h", "http://h:81/a", "ftp://u:p@h/f" })
        EXPECT_TRUE(DownloadUrl::parse(QString::fromLatin1(text)).isValid()) << text;
}

TEST(DownloadUrl, ALoginIsDecodedAndTakenOutOfTheAddress)
{
    struct Case {
        const char *text;
        Login login;
        bool hasPassword;
        const char *without;
    };
    const Case cases[] = {
        { "http://u:p@h/a", { "u", "p" }, true, "http://h/a" },
        { "https://u@h:8443/a?q=1#f", { "u", "" }, false, "https://h:8443/a?q=1#f" },
        { "http://u:@h/", { "u", "" }, true, "http://h/" },
        { "http://@h/", { "", "" }, false, "http://h/" },
        { "http://u%40x:p%40ss%3Aw%2Fd@[::1]:81/a", { "u@x", "p@ss:w/d" }, true, "http://[::1]:81/a" },
        { "http://u:p@ss@h/a", { "u", "p@ss" }, true, "http://h/a" },
        { "http://joe:caf%C3%A9@h", { "joe", "café" }, true, "http://h" },
        { "http://h/a@b", { "", "" }, false, "http://h/a@b" },
    };
    for (const Case &c : cases) {
        const DownloadUrl url = DownloadUrl::parse(QString::fromUtf8(c.text));
        EXPECT_TRUE(url.isValid()) << c.text << ": " << url.error().toStdString();
        bool hasPassword = false;
        EXPECT_EQ(url.login(&hasPassword), c.login) << c.text;
        EXPECT_EQ(hasPassword, c.hasPassword) << c.text;
        const DownloadUrl without = url.withoutLogin();
        EXPECT_EQ(without.text(), QString::fromUtf8(c.without)) << c.text;
        EXPECT_FALSE(without.hasLogin()) << c.text;
        EXPECT_EQ(without.hostAndPort(), url.hostAndPort()) << c.text;
    }
}

TEST(DownloadUrl, ALoginGoesOnAfterARedirectionOnlyWhereItIsSafe)
{
    const Login login { "u", "p" };
    struct Case {
        const char *given;
        const char *final;
        bool kept;
    };
    const Case cases[] = {
        { "http://h/a", "http://h/b", true },
        { "http://h/a", "http://H/b", true },
        { "http://h/a", "http://other/b", false },
        { "http://h/a", "http://h:8080/b", false },
        { "https://h/a", "http://h/b", false },
        { "http://h/a", "https://other/b", true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(login.keptFor(DownloadUrl::parse(c.given), DownloadUrl::parse(c.final)) == login, c.kept)
            << c.given << " -> " << c.final;
}

TEST(DownloadUrl, TrimsBlanksOnlyAndFindsAnAddressInText)
{
    EXPECT_EQ(DownloadUrl::trimmed("   http://h/a  "), "http://h/a");
    EXPECT_EQ(DownloadUrl::trimmed("\thttp://h/a"), "\thttp://h/a");
    EXPECT_TRUE(DownloadUrl::mentionsAddress("see ftp://h/f here"));
    EXPECT_TRUE(DownloadUrl::mentionsAddress("https://h/"));
    EXPECT_FALSE(
        DownloadUrl::mentionsAddress("HTTP://h/ in capitals")); // as the clipboard has always read it
    EXPECT_FALSE(DownloadUrl::mentionsAddress("no address"));
}

TEST(DownloadUrlFtp, SplitsEveryAcceptedForm)
{
    struct Case {
        const char *why;
        QString url;
        QString host, port, user, password, directory, file;
        bool hasUser;
    };
    const Case cases[] = {
        { "plain", "ftp://host/pub/file.zip", "host", "21", "", "", "/pub", "file.zip", false },
        { "user and password", "ftp://joe:s3cret@host/pub/file.zip", "host", "21", "joe", "s3cret", "/pub",
            "file.zip", true },
        { "port after the file name", "ftp://host/pub/file.zip:2121", "host", "2121", "", "", "/pub",
            "file.zip", false },
        { "port after the host", "ftp://host:2121/dir/file", "host", "2121", "", "", "/dir", "file", false },
        { "everything", "ftp://u:p@10.0.0.1:2121/a/b/c.bin", "10.0.0.1", "2121", "u", "p", "/a/b", "c.bin",
            true },
        { "file in the root", "ftp://host/file.zip", "host", "21", "", "", "", "file.zip", false },
        { "short host name", "ftp://a.b/x/y.bin", "a.b", "21", "", "", "/x", "y.bin", false },
        { "colon in the file name is no port", "ftp://host/pub/a:b.txt", "host", "21", "", "", "/pub",
            "a:b.txt", false },
        { "password holding @", "ftp://u:p@ss@host/f", "host", "21", "u", "p@ss", "", "f", true },
        { "IPv6 literal with port", "ftp://[::1]:2121/f", "::1", "2121", "", "", "", "f", false },
        { "scheme in capitals", "FTP://host/f", "host", "21", "", "", "", "f", false },
    };
    for (const Case &c : cases) {
        const FtpAddress url = ftpFile(c.url);
        ASSERT_TRUE(url.valid) << c.why << ": " << url.error.toStdString();
        EXPECT_EQ(url.host, c.host) << c.why;
        EXPECT_EQ(url.port, c.port) << c.why;
        EXPECT_EQ(url.hasUser, c.hasUser) << c.why;
        EXPECT_EQ(url.user, c.user) << c.why;
        EXPECT_EQ(url.password, c.password) << c.why;
        EXPECT_EQ(url.directory, c.directory) << c.why;
        EXPECT_EQ(url.fileName, c.file) << c.why;
    }
}

TEST(DownloadUrlFtp, AFolderUrlKeepsItsWholePathAsTheDirectory)
{
    const FtpAddress url = ftpFolder("ftp://u:p@host:2121/pub/sub dir/");
    ASSERT_TRUE(url.valid) << url.error.toStdString();
    EXPECT_EQ(url.host, "host");
    EXPECT_EQ(url.port, "2121");
    EXPECT_EQ(url.directory, "/pub/sub dir/");
    EXPECT_TRUE(url.fileName.isEmpty());
    EXPECT_FALSE(ftpFolder("ftp://host").valid);
}

TEST(DownloadUrlFtp, ABadPortIsRefusedAfterABracketedHostAsAfterAName)
{
    const QString message = QStringLiteral("The port in the address is not a number from 1 to 65535: ");
    for (const QString &url : { QStringLiteral("ftp://host:99999/f"), QStringLiteral("ftp://host:abc/f"),
             QStringLiteral("ftp://[::1]:99999/f"), QStringLiteral("ftp://[::1]:abc/f"),
             QStringLiteral("ftp://[::1]:/f"), QStringLiteral("ftp://[::1]:0/f"),
             QStringLiteral("ftp://u:p@[::1]:65536/f") }) {
        const FtpAddress split = ftpFile(url);
        EXPECT_FALSE(split.valid) << url.toStdString();
        EXPECT_EQ(split.error, message + url) << url.toStdString();
    }
    const FtpAddress bare = ftpFile(QStringLiteral("ftp://[::1]/f"));
    ASSERT_TRUE(bare.valid) << bare.error.toStdString();
    EXPECT_EQ(bare.host, QStringLiteral("::1"));
    EXPECT_EQ(bare.port, QStringLiteral("21"));
}

TEST(DownloadUrlFtp, RefusesWhatCannotBeSplit)
{
    for (const QString &url : { QStringLiteral("ftp://host"), QStringLiteral("ftp://joe@host/f"),
             QStringLiteral("ftp://host:abc/f"), QStringLiteral("ftp://host:99999/f"),
             QStringLiteral("ftp:///f"), QStringLiteral("ftp://host/dir/"), QStringLiteral("http://host/f"),
             QStringLiteral("ftp://[::1/f") }) {
        const FtpAddress split = ftpFile(url);
        EXPECT_FALSE(split.valid) << url.toStdString();
        EXPECT_FALSE(split.error.isEmpty()) << url.toStdString();
    }
}

TEST(DownloadUrlFtp, DecodesPathUserAndPasswordOnce)
{
    const FtpAddress url
        = ftpFile(QStringLiteral("ftp://us%20er:p%40ss%3Aw@host/my%20dir/my%20file%2541.bin"));
    ASSERT_TRUE(url.valid) << url.error.toStdString();
    EXPECT_EQ(url.user, QStringLiteral("us er"));
    EXPECT_EQ(url.password, QStringLiteral("p@ss:w"));
    EXPECT_EQ(url.directory, QStringLiteral("/my dir"));
    EXPECT_EQ(url.fileName, QStringLiteral("my file%41.bin"));
    // An encoded colon is part of the name, never the port after it.
    const FtpAddress colon = ftpFile(QStringLiteral("ftp://host/a%3A2121"));
    ASSERT_TRUE(colon.valid) << colon.error.toStdString();
    EXPECT_EQ(colon.fileName, QStringLiteral("a:2121"));
    EXPECT_EQ(colon.port, QStringLiteral("21"));
    // Letters beyond ASCII, as UTF-8 bytes.
    EXPECT_EQ(ftpFile(QStringLiteral("ftp://host/%C3%A9t%C3%A9.txt")).fileName, QStringLiteral("été.txt"));
}

TEST(DownloadUrlFtp, RefusesAnEncodedLineBreakOrNul)
{
    for (const QString &url : { QStringLiteral("ftp://host/f%0D%0ADELE%20x"),
             QStringLiteral("ftp://host/d%0A/f"), QStringLiteral("ftp://host/f%00.bin"),
             QStringLiteral("ftp://u%0Dx:p@host/f"), QStringLiteral("ftp://u:p%0APASS%20y@host/f") }) {
        const FtpAddress split = ftpFile(url);
        EXPECT_FALSE(split.valid) << url.toStdString();
        EXPECT_TRUE(split.error.contains(QStringLiteral("line break or NUL"))) << split.error.toStdString();
    }
    const FtpAddress folder = ftpFolder(QStringLiteral("ftp://host/a%0D%0A/"));
    EXPECT_FALSE(folder.valid);
}
