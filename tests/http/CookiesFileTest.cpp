/*
 * Writes a cookies file in the Netscape tab-separated format and loads it with CookiesFile. It
 * then checks which cookies valueFor picks for each download address and how they are ordered. It
 * also checks that a file CookiesFile cannot use makes load fail with a reason. The helper written
 * stores the given bytes as cookies.txt in a temporary folder and returns the path.
 */
#include "CookiesFile.h"
#include "DownloadUrl.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Opened without the Text flag, so bytes such as the \r\n and a lone \r reach the parser
// unchanged.
QString written(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("cookies.txt"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

} // namespace

TEST(CookiesFile, EachAddressGetsTheCookiesThatBelongToIt)
{
    QTemporaryDir dir;
    CookiesFile cookies;
    // The file mixes a comment, a blank line, a CRLF line, a #HttpOnly_ line and a line that is no
    // cookie, yet load must succeed. So those lines are read or skipped, not refused.
    ASSERT_TRUE(cookies.load(written(dir,
        "# Netscape HTTP Cookie File\n"
        "\n"
        "example.org\tFALSE\t/\tFALSE\t0\thost\tonly\r\n"
        ".example.org\tTRUE\t/\tFALSE\t0\tall\tsubs\n"
        "example.org\tFALSE\t/files\tFALSE\t0\tpath\tfiles\n"
        "example.org\tFALSE\t/\tTRUE\t0\tsecure\ttls\n"
        "example.org\tFALSE\t/\tFALSE\t1\texpired\tlong-ago\n"
        "#HttpOnly_example.org\tFALSE\t/\tFALSE\t4102444800\thttponly\tyes\n"
        "other.net\tFALSE\t/\tFALSE\t0\tother\tnet\n"
        "a line that is no cookie\n")))
        << cookies.errorText().toStdString();
    struct Case {
        const char *url;
        QByteArray value;
    };
    // A host-only cookie goes to example.org but not to www, while the leading-dot domain cookie
    // goes to both. Host case and port are ignored. The /files cookie matches /files/a.zip but not
    // /filesystem. The secure cookie goes only over https. An expiry of 1 is never sent while 0
    // is. Other hosts and the ftp scheme get nothing.
    const Case cases[] = {
        { "http://example.org/a.zip", "host=only; all=subs; httponly=yes" },
        { "http://EXAMPLE.org:8080/a.zip", "host=only; all=subs; httponly=yes" },
        { "http://www.example.org/a.zip", "all=subs" },
        { "http://example.org/files/a.zip", "path=files; host=only; all=subs; httponly=yes" },
        { "http://example.org/filesystem", "host=only; all=subs; httponly=yes" },
        { "https://example.org/a.zip", "host=only; all=subs; secure=tls; httponly=yes" },
        { "http://notexample.org/", "" },
        { "ftp://example.org/a.zip", "" },
    };
    for (const Case &c : cases) {
        QByteArray value = cookies.valueFor(DownloadUrl::parse(QString::fromLatin1(c.url)));
        // The jar puts longer paths first; the order among equal paths is its own.
        QList<QByteArray> got = value.split(';');
        QList<QByteArray> expected = c.value.split(';');
        for (QByteArray &part : got)
            part = part.trimmed();
        for (QByteArray &part : expected)
            part = part.trimmed();
        if (!c.value.isEmpty()) {
            // Only the first cookie's place is fixed: in the /files row path=files has the longest
            // path and must lead.
            EXPECT_EQ(got.first(), expected.first()) << c.url;
        }
        // Sorting makes the rest of the comparison independent of the jar's order among equal
        // paths.
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.url << ": " << value.toStdString();
    }
}

TEST(CookiesFile, AFileThatCannotBeUsedSaysWhy)
{
    QTemporaryDir dir;
    CookiesFile cookies;
    EXPECT_FALSE(cookies.load(dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_TRUE(cookies.errorText().contains(QStringLiteral("missing.txt")))
        << cookies.errorText().toStdString();
    // A lone \r inside a cookie line makes load refuse the whole file, and the error text names
    // the line.
    EXPECT_FALSE(cookies.load(written(dir, "example.org\tFALSE\t/\tFALSE\t0\ta\tb\rX-Injected: 1\n")));
    EXPECT_TRUE(cookies.errorText().contains(QStringLiteral("Line 1"))) << cookies.errorText().toStdString();
}
