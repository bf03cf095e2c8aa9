#include "file/FileOrigin.h"

#include "servers/RealServers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/xattr.h>

using platform::file::FileValidators;
using platform::file::StoredPieces;
using platform::file::StoredValidators;
using platform::file::StoreOrigin;
using platform::file::StorePieces;

namespace {

QString newFile(const QString &folder, const QString &name = QStringLiteral("part.bin"))
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("partial");
    return path;
}

QByteArray attribute(const QString &path, const char *name)
{
    QByteArray value(4096, Qt::Uninitialized);
    const ssize_t size
        = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    return size < 0 ? QByteArray() : value.left(size);
}

} // namespace

TEST(FileOrigin, TheVersionStaysWithTheFileForItsAddress)
{
    QTemporaryDir dir; // under /tmp, which keeps user attributes
    const QString path = newFile(dir.path());
    const QString url = QStringLiteral("http://example.org/pub/a.zip");
    const FileValidators v1 { "\"v1\"", "Tue, 15 Dec 2026 10:00:00 GMT", 200000 };
    ASSERT_TRUE(StoreOrigin(path, url, v1));
    EXPECT_EQ(attribute(path, "user.xdg.origin.url"), QByteArray("http://example.org/pub/a.zip"));
    EXPECT_EQ(StoredValidators(path, url), v1);
    // Another address's validators say nothing about this one's file.
    EXPECT_EQ(StoredValidators(path, QStringLiteral("http://mirror.example.org/pub/a.zip")), std::nullopt);

    // A later download of another version replaces every validator, the ones it lacks too.
    const FileValidators lengthOnly { {}, {}, 5 };
    ASSERT_TRUE(StoreOrigin(path, url, lengthOnly));
    EXPECT_EQ(StoredValidators(path, url), lengthOnly);

    // A file that was never given an origin has none.
    EXPECT_EQ(StoredValidators(newFile(dir.path(), QStringLiteral("other.bin")), url), std::nullopt);
}

TEST(FileOrigin, NoPasswordLandsOnDisk)
{
    QTemporaryDir dir;
    const QString path = newFile(dir.path());
    const FileValidators v1 { "\"v1\"", {}, 10 };
    ASSERT_TRUE(StoreOrigin(path, QStringLiteral("ftp://user:secret@example.org/a.zip"), v1));
    EXPECT_EQ(attribute(path, "user.xdg.origin.url"), QByteArray("ftp://example.org/a.zip"));
    EXPECT_EQ(StoredValidators(path, QStringLiteral("ftp://user:secret@example.org/a.zip")), v1);
}

TEST(FileOrigin, AFileSystemWithoutAttributesKeepsNothing)
{
    ASSERT_FALSE(RealServers::plainDiskPath().isEmpty()) << "the plain_disk fixture did not run";
    const QString path = newFile(RealServers::plainDiskPath());
    const QString url = QStringLiteral("http://example.org/pub/a.zip");
    EXPECT_FALSE(StoreOrigin(path, url, { "\"v1\"", {}, 10 }));
    EXPECT_EQ(StoredValidators(path, url), std::nullopt);
    EXPECT_FALSE(StorePieces(path, "0-10:5"));
    EXPECT_EQ(StoredPieces(path), QByteArray());
    QFile::remove(path);
}

TEST(FileOrigin, ThePiecesStayWithTheFileUntilRemoved)
{
    QTemporaryDir dir;
    const QString path = newFile(dir.path());
    EXPECT_EQ(StoredPieces(path), QByteArray());
    ASSERT_TRUE(StorePieces(path, "0-100:100,100-200:7"));
    EXPECT_EQ(StoredPieces(path), QByteArray("0-100:100,100-200:7"));
    ASSERT_TRUE(StorePieces(path, "0-200:200"));
    EXPECT_EQ(StoredPieces(path), QByteArray("0-200:200"));
    EXPECT_TRUE(StorePieces(path, {}));
    EXPECT_EQ(StoredPieces(path), QByteArray());
    EXPECT_TRUE(StorePieces(path, {})) << "removing what is not there is no failure";
    EXPECT_FALSE(StorePieces(path, QByteArray(5000, '0'))) << "longer than one attribute holds";
}
