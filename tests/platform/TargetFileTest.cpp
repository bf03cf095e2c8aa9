/*
 * Checks TargetFile, the file a download writes into by offset. It covers in-place writes that do
 * not shorten existing content and the refusal of a second open of a path that is still open. It
 * also covers reserving space without changing the reported length, returning reserved space on
 * close, and keeping the system's error text. contents reads the file back through a separate
 * handle, and allocated measures its disk allocation through stat.
 */
#include "file/TargetFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::file::TargetFile;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    // Returns an empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of disk the file holds, whatever its length says.
qint64 allocated(const QString &path)
{
    struct stat info { };
    // st_blocks is counted here in 512-byte units, so 16 blocks are 8192 bytes; the result is -1
    // when stat fails.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_blocks) * 512 : -1;
}

} // namespace

TEST(TargetFile, WritesInPlaceWithoutShorteningAndReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("part.bin"));
    {
        QFile seed(path);
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write("0123456789");
    }
    TargetFile file;
    ASSERT_TRUE(file.open(path)) << file.errorString().toStdString();
    EXPECT_EQ(file.length(), 10);
    // Writing "ab" at offset 4 replaces bytes 4 and 5 of "0123456789" and keeps the length at 10.
    ASSERT_TRUE(file.writeAt(4, "ab"));
    QByteArray read;
    // Asking for 100 bytes from offset 2 returns only the 8 bytes that exist.
    ASSERT_TRUE(file.readAt(2, 100, &read));
    EXPECT_EQ(read, "23ab6789");
    ASSERT_TRUE(file.close());
    EXPECT_EQ(contents(path), "0123ab6789");
}

TEST(TargetFile, ASecondOpenOfTheSameFileIsRefusedUntilTheFirstCloses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.bin"));
    TargetFile first;
    ASSERT_TRUE(first.open(path));
    ASSERT_TRUE(first.writeAt(0, "first"));

    TargetFile second;
    // Both objects live in one process; the refused open leaves the first object's written bytes
    // untouched.
    EXPECT_FALSE(second.open(path));
    EXPECT_EQ(second.errorString(), QStringLiteral("Another download is writing to this file."));
    EXPECT_EQ(contents(path), "first");

    first.close();
    EXPECT_TRUE(second.open(path));
}

TEST(TargetFile, ReservingKeepsTheLengthThatAResumeReads)
{
    QTemporaryDir dir;
    TargetFile file;
    ASSERT_TRUE(file.open(dir.filePath(QStringLiteral("big.bin"))));
    ASSERT_TRUE(file.writeAt(0, "abc"));
    ASSERT_TRUE(file.reserve(1 << 20)) << file.errorString().toStdString();
    // length() reports the 3 written bytes, not the 1 MiB reserved, so a resume reads 3.
    EXPECT_EQ(file.length(), 3);
}

TEST(TargetFile, AFailedWriteKeepsTheSystemsReason)
{
    // Every write to /dev/full fails as a full disk does.
    TargetFile file;
    ASSERT_TRUE(file.open(QStringLiteral("/dev/full")));
    EXPECT_FALSE(file.writeAt(0, "data"));
    EXPECT_EQ(file.errorString(), QStringLiteral("No space left on device"));
}

TEST(TargetFile, AFileThatCannotBeCreatedSaysWhy)
{
    TargetFile file;
    EXPECT_FALSE(file.open(QStringLiteral("/nonexistent-folder/file.bin")));
    EXPECT_EQ(file.errorString(), QStringLiteral("No such file or directory"));
    EXPECT_FALSE(file.isOpen());
}

TEST(TargetFile, TheCloseGivesBackTheSpaceReservedBeyondTheBytesWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("part.bin"));
    constexpr qint64 kReserved = 8 << 20;
    TargetFile file;
    ASSERT_TRUE(file.open(path));
    ASSERT_TRUE(file.writeAt(0, "abc"));
    ASSERT_TRUE(file.reserve(kReserved));
    // 8 << 20 is 8 MiB; if the file system allocated less than that, the test is skipped rather
    // than failed.
    if (allocated(path) < kReserved)
        GTEST_SKIP() << "this file system reserves no space";
    ASSERT_TRUE(file.close());
    // Less than 1 MiB stays allocated after the close, while the contents are still the 3 written
    // bytes.
    EXPECT_LT(allocated(path), 1 << 20);
    EXPECT_EQ(contents(path), "abc");
}

TEST(TargetFile, ADeviceIsWrittenWithoutLockShorteningOrReservation)
{
    TargetFile first;
    TargetFile second;
    ASSERT_TRUE(first.open(QStringLiteral("/dev/null"))) << first.errorString().toStdString();
    ASSERT_TRUE(second.open(QStringLiteral("/dev/null"))) << second.errorString().toStdString();
    // On /dev/null, truncate and reserve both succeed, two opens of the same path are both
    // allowed, and the length stays 0 after a write.
    EXPECT_TRUE(first.truncate()) << first.errorString().toStdString();
    EXPECT_TRUE(first.reserve(1 << 20)) << first.errorString().toStdString();
    EXPECT_TRUE(first.writeAt(0, "data"));
    EXPECT_EQ(first.length(), 0);
    EXPECT_TRUE(first.close());
}
