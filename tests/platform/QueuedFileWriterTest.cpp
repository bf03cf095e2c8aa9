#include "file/QueuedFileWriter.h"
#include "file/TargetFile.h"

#include "common/Wait.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::file::QueuedFileWriter;
using platform::file::TargetFile;

TEST(QueuedFileWriter, BytesOfAStalledStreamReachTheDiskWithoutAnotherWrite)
{
    const struct {
        const char *why;
        qsizetype before; // bytes written before the stalled ones
        bool drained; // and waited for: the writing thread has nothing to do
        std::chrono::milliseconds pause; // for each write
    } cases[] = {
        { "the writing thread idle", 10, true, std::chrono::milliseconds(0) },
        // The stalled bytes begin a buffer while the thread writes the one before.
        { "the writing thread busy with the buffer before", QueuedFileWriter::kBufferSize, false,
            std::chrono::milliseconds(300) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("part.bin"));
        TargetFile file;
        ASSERT_TRUE(file.open(path));
        QueuedFileWriter::setWritePauseForTesting(c.pause);
        QueuedFileWriter writer(file);
        const QByteArray bytes = QByteArray(c.before, 'b') + QByteArray(3000, 'x');
        ASSERT_TRUE(writer.write(0, bytes.first(c.before)));
        if (c.drained) {
            ASSERT_TRUE(writer.drain());
        }
        ASSERT_TRUE(writer.write(c.before, bytes.sliced(c.before, 1000)));
        ASSERT_TRUE(writer.write(c.before + 1000, bytes.sliced(c.before + 1000)));

        // Nothing more comes: the gathered bytes go to the disk by themselves, long before
        // the end of the stream would have taken them there.
        EXPECT_TRUE(waitUntil([&] { return QFileInfo(path).size() == bytes.size(); }, 5000))
            << "on disk: " << QFileInfo(path).size();
        QueuedFileWriter::setWritePauseForTesting(std::chrono::milliseconds(0));
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), bytes);

        // The stream goes on after the stall, in order.
        ASSERT_TRUE(writer.write(bytes.size(), "tail"));
        ASSERT_TRUE(writer.drain());
        written.seek(0);
        EXPECT_EQ(written.readAll(), bytes + "tail");
    }
}

// What waits for a slow disk stays within the buffers the writer was given: the caller is
// told there is no room, and TCP holds the peer back, however far the disk lags.
TEST(QueuedFileWriter, BytesWaitingForTheDiskStayWithinTheBuffersGiven)
{
    const struct {
        int asked;
        int held; // buffers
    } cases[] = { { 2, 2 }, { 5, 5 }, { 0, QueuedFileWriter::kFewestBuffers },
        { 100, QueuedFileWriter::kBufferCount } };
    QueuedFileWriter::setWritePauseForTesting(std::chrono::milliseconds(300));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        QTemporaryDir dir;
        TargetFile file;
        ASSERT_TRUE(file.open(dir.filePath(QStringLiteral("part.bin"))));
        QueuedFileWriter writer(file, {}, c.asked);
        const QByteArray block(64 * 1024, 'y');
        qint64 taken = 0;
        while (writer.room() > 0
            && taken <= 10 * QueuedFileWriter::kBufferCount * QueuedFileWriter::kBufferSize) {
            const qsizetype size = qsizetype(std::min<qint64>(block.size(), writer.room()));
            ASSERT_TRUE(writer.write(taken, block.first(size)));
            taken += size;
        }
        // The last buffer may be part filled when the room runs out, and the first already on
        // its way to the disk.
        EXPECT_GT(taken, qint64(c.held - 1) * QueuedFileWriter::kBufferSize);
        EXPECT_LE(taken, qint64(c.held + 1) * QueuedFileWriter::kBufferSize);
    }
    QueuedFileWriter::setWritePauseForTesting(std::chrono::milliseconds(0));
}
