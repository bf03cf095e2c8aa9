#include "ResumePlan.h"
#include "DownloadWriter.h"

#include "file/TargetFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ResumePlan, RollbackAndVerificationDecideWhereToAskAndWhereToWrite)
{
    struct Case {
        const char *why;
        qint64 from; // where the part begins: 0 for a whole file, a piece's start for a piece
        qint64 length;
        qint64 rollback;
        bool verify;
        qint64 requestFrom;
        qint64 writeFrom;
    };
    const Case cases[] = {
        { "rollback below the length", 0, 10000, 1024, false, 8976, 8976 },
        { "rollback equal to the length: none", 0, 1024, 1024, false, 1024, 1024 },
        { "rollback above the length: none", 0, 500, 1024, false, 500, 500 },
        { "rollback 0", 0, 10000, 0, false, 10000, 10000 },
        { "negative rollback: none", 0, 10000, -5, false, 10000, 10000 },
        { "empty file", 0, 0, 1024, true, 0, 0 },
        { "verification asks 64 KiB before the rollback point", 0, 200000, 1024, true, 200000 - 1024 - 65536,
            200000 - 1024 },
        { "a shorter file is verified whole up to the rollback point", 0, 10000, 1024, true, 0, 8976 },
        { "beyond 4 GiB", 0, 5LL << 30, 1024, true, (5LL << 30) - 1024 - 65536, (5LL << 30) - 1024 },
        // A piece is neither rolled back nor compared below its start.
        { "far into the piece", 1000000, 1200000, 1024, true, 1200000 - 1024 - 65536, 1200000 - 1024 },
        { "the compared span stops at the piece's start", 1000000, 1010000, 1024, true, 1000000,
            1010000 - 1024 },
        { "the rollback as long as the piece's part: none", 1000000, 1001024, 1024, true, 1000000, 1001024 },
        { "nothing of the piece done yet", 1000000, 1000000, 1024, true, 1000000, 1000000 },
        { "a piece without verification", 1000000, 1200000, 0, false, 1200000, 1200000 },
    };
    for (const Case &c : cases) {
        const ResumePlan plan = ResumePlan::make(c.length, c.rollback, c.verify, c.from);
        EXPECT_EQ(plan.requestFrom, c.requestFrom) << c.why;
        EXPECT_EQ(plan.writeFrom, c.writeFrom) << c.why;
    }
}

class Writer : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile seed(path);
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write("0123456789");
        seed.close();
        ASSERT_TRUE(file.open(path));
    }
    QByteArray onDisk()
    {
        QByteArray bytes;
        file.readAt(0, 1000, &bytes);
        return bytes;
    }
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("partial.bin"));
    platform::file::TargetFile file;
};

TEST_F(Writer, MatchingBytesBeforeTheWritePointAreComparedThenTheRestIsWritten)
{
    // Asked from 4, writing from 8: "4567" must match, then "89" is rewritten and more follows.
    DownloadWriter writer(file, 4, 8);
    EXPECT_TRUE(writer.take("45"));
    EXPECT_FALSE(writer.verified());
    EXPECT_EQ(writer.writtenEnd(), 8);
    EXPECT_TRUE(writer.take("67ab")); // a piece across the write point
    EXPECT_TRUE(writer.verified());
    EXPECT_TRUE(writer.take("cd"));
    EXPECT_EQ(writer.writtenEnd(), 12);
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(onDisk(), "01234567abcd");
    EXPECT_TRUE(DownloadWriter::checkReport(writer).contains("the 4 bytes before offset 8 match"));
}

TEST_F(Writer, ADifferingByteWritesNothing)
{
    DownloadWriter writer(file, 4, 8);
    EXPECT_TRUE(writer.take("4"));
    EXPECT_FALSE(writer.take("5X7abc"));
    EXPECT_EQ(writer.failure(), DownloadWriter::Failure::Changed);
    EXPECT_EQ(writer.errorString(), DownloadWriter::changedMessage());
    EXPECT_FALSE(writer.take("more")); // refused for good
    EXPECT_EQ(onDisk(), "0123456789");
}

TEST_F(Writer, AStreamBeyondTheFilesEndIsAChangeNotAWrite)
{
    // The partial file is shorter than the span the plan compared: it differs.
    DownloadWriter writer(file, 8, 12);
    EXPECT_FALSE(writer.take("89ab"));
    EXPECT_EQ(writer.failure(), DownloadWriter::Failure::Changed);
    EXPECT_EQ(onDisk(), "0123456789");
}

TEST_F(Writer, ARefusalStopsTheStreamWithItsReason)
{
    DownloadWriter writer(file, 10, 10);
    writer.refuse(QStringLiteral("Cannot write to \"x\": No space left on device"));
    EXPECT_FALSE(writer.take("abc"));
    EXPECT_EQ(writer.failure(), DownloadWriter::Failure::Write);
    EXPECT_EQ(onDisk(), "0123456789");
}
