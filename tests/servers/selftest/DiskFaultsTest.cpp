// The two ways the tests make a write fail: the small_disk fixture's full file system
// (ENOSPC) and a lowered file size limit in the process (EFBIG).

#include "common/FileSizeLimit.h"
#include "servers/RealServers.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// What writing `total` bytes in 64 KiB pieces into a new file did.
struct WriteOutcome {
    qint64 written = 0;
    int error = 0; // errno of the failing write, 0 when every byte went
};

WriteOutcome writeFile(const QString &path, qint64 total)
{
    WriteOutcome outcome;
    const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        outcome.error = errno;
        return outcome;
    }
    const QByteArray piece(64 * 1024, 'x');
    while (outcome.written < total) {
        const ssize_t n
            = ::write(fd, piece.constData(), size_t(qMin<qint64>(piece.size(), total - outcome.written)));
        if (n < 0) {
            outcome.error = errno;
            break;
        }
        outcome.written += n;
    }
    if (::close(fd) != 0 && outcome.error == 0)
        outcome.error = errno;
    return outcome;
}

} // namespace

TEST(SmallDisk, WritingPastItsSizeFailsWithNoSpaceLeft)
{
    const QString disk = RealServers::smallDiskPath();
    ASSERT_FALSE(disk.isEmpty()) << "the small_disk fixture did not run";
    const qint64 size = RealServers::smallDiskSize();
    struct statvfs fs { };
    ASSERT_EQ(::statvfs(disk.toLocal8Bit().constData(), &fs), 0);
    EXPECT_EQ(qint64(fs.f_blocks) * qint64(fs.f_frsize), size);

    QTemporaryDir dir(disk + QStringLiteral("/XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const WriteOutcome outcome = writeFile(dir.filePath(QStringLiteral("big.bin")), 2 * size);
    EXPECT_EQ(outcome.error, ENOSPC);
    EXPECT_STREQ(std::strerror(outcome.error), "No space left on device");
    EXPECT_LE(outcome.written, size);
}

TEST(FileSizeLimit, AWritePastTheLimitFailsWithFileTooLargeUntilTheScopeEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const qint64 limit = 100000;
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    {
        FileSizeLimit scoped(limit);
        ASSERT_TRUE(scoped.isActive());
        // Without SIGXFSZ ignored the process would end here.
        const WriteOutcome outcome = writeFile(dir.filePath(QStringLiteral("limited.bin")), 2 * limit);
        EXPECT_EQ(outcome.error, EFBIG);
        EXPECT_STREQ(std::strerror(outcome.error), "File too large");
        EXPECT_EQ(outcome.written, limit);
    }
    rlimit after {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &after), 0);
    EXPECT_EQ(after.rlim_cur, before.rlim_cur);
    const WriteOutcome unlimited = writeFile(dir.filePath(QStringLiteral("free.bin")), 2 * limit);
    EXPECT_EQ(unlimited.error, 0);
    EXPECT_EQ(unlimited.written, 2 * limit);
}
