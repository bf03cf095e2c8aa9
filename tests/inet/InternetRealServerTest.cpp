/*
 * Runs against the real_http fixture: it downloads files of several sizes with several chunk sizes
 * and checks the status code, the Content-Length, the SHA-1 and the byte count against the file on
 * disk. It also checks that a folder URL without a trailing slash ends at the folder's index, and
 * that a missing file gives a 404 with a body.
 */
#include "InetTestHelpers.h"

#include "common/FileHash.h"
#include "inet/LastError.h"
#include "servers/RealServers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace platform::inet;
using namespace inettest;

namespace {

// Reads the whole body through the hash, so a 100 MB file needs no 100 MB buffer; the
// result compares with sha1OfFile.
QByteArray bodyHash(UrlRequest &request, quint32 chunkSize, qint64 *size)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray buffer(qsizetype(chunkSize), '\0');
    *size = 0;
    while (true) {
        quint32 count = 0;
        // On failure it returns a text naming the error instead of a hash, so the comparison fails
        // and shows the error code.
        if (!request.readFile(buffer.data(), chunkSize, &count))
            return "failed " + QByteArray::number(lastError());
        if (count == 0)
            return hash.result();
        hash.addData(QByteArrayView(buffer.constData(), count));
        *size += count;
    }
}

TEST(InternetRealServer, WholeFilesComeThroughByteForByte)
{
    const QString base = RealServers::httpBaseUrl();
    ASSERT_FALSE(base.isEmpty()) << "the real_http fixture did not run";
    const QString root = RealServers::httpRoot();

    // A file whose size is no multiple of any chunk size.
    QByteArray odd(3 * 1000 * 1000 + 7, '\0');
    QRandomGenerator generator(7);
    for (char &byte : odd)
        byte = char(generator.generate());
    QFile out(root + "/inet-odd.bin");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(odd);
    out.close();

    struct Case {
        QString name;
        quint32 chunk;
    };
    for (const Case &c : { Case { "hello.txt", 1024 }, Case { "inet-odd.bin", 1024 },
             Case { "inet-odd.bin", 2048 }, Case { "big100.bin", 32767 } }) {
        auto session = openSession();
        auto request = session->openUrl(base + "/" + c.name);
        ASSERT_TRUE(request) << c.name.toStdString() << " " << lastError();
        EXPECT_EQ(header(*request, query::StatusCode), "200");
        // The expected size is taken from the file on the server's disk, not from the response.
        const qint64 expectedSize = QFileInfo(root + "/" + c.name).size();
        EXPECT_EQ(header(*request, query::ContentLength), QByteArray::number(expectedSize));
        qint64 size = 0;
        EXPECT_EQ(bodyHash(*request, c.chunk, &size), sha1OfFile(root + "/" + c.name))
            << c.name.toStdString();
        EXPECT_EQ(size, expectedSize);
    }
}

TEST(InternetRealServer, FolderRedirectionAndNotFound)
{
    const QString base = RealServers::httpBaseUrl();
    ASSERT_FALSE(base.isEmpty());
    QDir(RealServers::httpRoot()).mkpath("inetdir");
    QFile index(RealServers::httpRoot() + "/inetdir/index.html");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("<html>index</html>");
    index.close();

    auto session = openSession();
    auto folder = session->openUrl(base + "/inetdir");
    ASSERT_TRUE(folder) << lastError();
    // The trailing slash in the final URL shows that the folder's redirection was followed.
    EXPECT_EQ(folder->finalUrl(), base + "/inetdir/");
    EXPECT_EQ(header(*folder, query::StatusCode), "200");
    EXPECT_EQ(readAll(*folder, 1024).body, "<html>index</html>");

    auto missing = session->openUrl(base + "/no-such-file.html");
    ASSERT_TRUE(missing);
    EXPECT_EQ(header(*missing, query::StatusCode), "404");
    // A missing file still opens and has a body to read; only its status code is 404.
    EXPECT_TRUE(readAll(*missing, 1024).body.contains("404"));
}

} // namespace
