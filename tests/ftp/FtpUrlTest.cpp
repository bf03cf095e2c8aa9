#include "FtpUrl.h"

#include <gtest/gtest.h>

TEST(FtpUrl, SplitsEveryAcceptedForm)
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
        const FtpUrl url = FtpUrl::split(c.url);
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

TEST(FtpUrl, AFolderUrlKeepsItsWholePathAsTheDirectory)
{
    const FtpUrl url = FtpUrl::split("ftp://u:p@host:2121/pub/sub dir/", FtpUrl::Names::Folder);
    ASSERT_TRUE(url.valid) << url.error.toStdString();
    EXPECT_EQ(url.host, "host");
    EXPECT_EQ(url.port, "2121");
    EXPECT_EQ(url.directory, "/pub/sub dir/");
    EXPECT_TRUE(url.fileName.isEmpty());
    EXPECT_FALSE(FtpUrl::split("ftp://host", FtpUrl::Names::Folder).valid);
}

TEST(FtpUrl, ABadPortIsRefusedAfterABracketedHostAsAfterAName)
{
    const QString message = QStringLiteral("The port in the address is not a number from 1 to 65535: ");
    for (const QString &url : { QStringLiteral("ftp://host:99999/f"), QStringLiteral("ftp://host:abc/f"),
             QStringLiteral("ftp://[::1]:99999/f"), QStringLiteral("ftp://[::1]:abc/f"),
             QStringLiteral("ftp://[::1]:/f"), QStringLiteral("ftp://[::1]:0/f"),
             QStringLiteral("ftp://u:p@[::1]:65536/f") }) {
        const FtpUrl split = FtpUrl::split(url);
        EXPECT_FALSE(split.valid) << url.toStdString();
        EXPECT_EQ(split.error, message + url) << url.toStdString();
    }
    const FtpUrl bare = FtpUrl::split(QStringLiteral("ftp://[::1]/f"));
    ASSERT_TRUE(bare.valid) << bare.error.toStdString();
    EXPECT_EQ(bare.host, QStringLiteral("::1"));
    EXPECT_EQ(bare.port, QStringLiteral("21"));
}

TEST(FtpUrl, RefusesWhatCannotBeSplit)
{
    for (const QString &url : { QStringLiteral("ftp://host"), QStringLiteral("ftp://joe@host/f"),
             QStringLiteral("ftp://host:abc/f"), QStringLiteral("ftp://host:99999/f"),
             QStringLiteral("ftp:///f"), QStringLiteral("ftp://host/dir/"), QStringLiteral("http://host/f"),
             QStringLiteral("ftp://[::1/f") }) {
        const FtpUrl split = FtpUrl::split(url);
        EXPECT_FALSE(split.valid) << url.toStdString();
        EXPECT_FALSE(split.error.isEmpty()) << url.toStdString();
    }
}

TEST(FtpUrl, DecodesPathUserAndPasswordOnce)
{
    const FtpUrl url
        = FtpUrl::split(QStringLiteral("ftp://us%20er:p%40ss%3Aw@host/my%20dir/my%20file%2541.bin"));
    ASSERT_TRUE(url.valid) << url.error.toStdString();
    EXPECT_EQ(url.user, QStringLiteral("us er"));
    EXPECT_EQ(url.password, QStringLiteral("p@ss:w"));
    EXPECT_EQ(url.directory, QStringLiteral("/my dir"));
    EXPECT_EQ(url.fileName, QStringLiteral("my file%41.bin"));
    // An encoded colon is part of the name, never the port after it.
    const FtpUrl colon = FtpUrl::split(QStringLiteral("ftp://host/a%3A2121"));
    ASSERT_TRUE(colon.valid) << colon.error.toStdString();
    EXPECT_EQ(colon.fileName, QStringLiteral("a:2121"));
    EXPECT_EQ(colon.port, QStringLiteral("21"));
    // Letters beyond ASCII, as UTF-8 bytes.
    EXPECT_EQ(
        FtpUrl::split(QStringLiteral("ftp://host/%C3%A9t%C3%A9.txt")).fileName, QStringLiteral("été.txt"));
}

TEST(FtpUrl, RefusesAnEncodedLineBreakOrNul)
{
    for (const QString &url : { QStringLiteral("ftp://host/f%0D%0ADELE%20x"),
             QStringLiteral("ftp://host/d%0A/f"), QStringLiteral("ftp://host/f%00.bin"),
             QStringLiteral("ftp://u%0Dx:p@host/f"), QStringLiteral("ftp://u:p%0APASS%20y@host/f") }) {
        const FtpUrl split = FtpUrl::split(url);
        EXPECT_FALSE(split.valid) << url.toStdString();
        EXPECT_TRUE(split.error.contains(QStringLiteral("line break or NUL"))) << split.error.toStdString();
    }
    const FtpUrl folder = FtpUrl::split(QStringLiteral("ftp://host/a%0D%0A/"), FtpUrl::Names::Folder);
    EXPECT_FALSE(folder.valid);
}
