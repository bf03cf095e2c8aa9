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
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("part.bin"));
    TargetFile file;
    ASSERT_TRUE(file.open(path));
    QueuedFileWriter writer(file);
    const QByteArray bytes(3000, 'x');
    ASSERT_TRUE(writer.write(0, bytes.first(1000)));
    ASSERT_TRUE(writer.write(1000, bytes.sliced(1000)));

    // Nothing more comes: the gathered bytes go to the disk by themselves, long before
    // the end of the stream would have taken them there.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(path).size() == bytes.size(); }, 5000))
        << "on disk: " << QFileInfo(path).size();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);

    // The stream goes on after the stall, in order.
    ASSERT_TRUE(writer.write(3000, "tail"));
    ASSERT_TRUE(writer.drain());
    written.seek(0);
    EXPECT_EQ(written.readAll(), bytes + "tail");
}
