// The sum of a file that several writers fill out of order, against a real file.
#include "PrefixDigest.h"

#include "DownloadWriter.h"
#include "common/Wait.h"
#include "file/TargetFile.h"

#include <QCryptographicHash>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace {

constexpr qint64 kSize = 3 * 1024 * 1024 + 12345;
constexpr qint64 kRun = 64 * 1024;

QByteArray content()
{
    QByteArray bytes(kSize, Qt::Uninitialized);
    std::mt19937 random(7);
    for (char &c : bytes)
        c = char(random());
    return bytes;
}

Checksum sha256Of(const QByteArray &bytes)
{
    return Checksum { QCryptographicHash::Sha256,
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) };
}

} // namespace

class PrefixDigestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(file.open(folder.filePath("file.bin")));
    }
    // Writes the runs of bytes given by their starts, each reported once on disk, on
    // several threads at once.
    void writeRuns(PrefixDigest &digest, const QByteArray &bytes, const std::vector<qint64> &starts)
    {
        std::vector<std::thread> writers;
        constexpr size_t kWriters = 4;
        for (size_t w = 0; w < kWriters; ++w) {
            writers.emplace_back([&, w] {
                for (size_t i = w; i < starts.size(); i += kWriters) {
                    const qint64 length = std::min(kRun, kSize - starts[i]);
                    ASSERT_TRUE(file.writeAt(starts[i], QByteArrayView(bytes).sliced(starts[i], length)));
                    digest.written(starts[i], length);
                }
            });
        }
        for (std::thread &writer : writers)
            writer.join();
    }

    QTemporaryDir folder;
    platform::file::TargetFile file;
    QObject context;
};

TEST_F(PrefixDigestTest, SumsTheFileOnceEveryPartIsOnDiskWhateverTheOrder)
{
    const QByteArray bytes = content();
    std::vector<qint64> starts;
    for (qint64 at = 0; at < kSize; at += kRun)
        starts.push_back(at);
    std::shuffle(starts.begin(), starts.end(), std::mt19937(3));
    // The run at the file's start comes last: nothing can be summed before it.
    std::iter_swap(std::find(starts.begin(), starts.end(), 0), starts.end() - 1);

    for (const bool right : { true, false }) {
        SCOPED_TRACE(right ? "the file's sum" : "another sum");
        ASSERT_TRUE(file.truncate());
        PrefixDigest digest({ sha256Of(right ? bytes : bytes.left(kSize - 1)) }, file);
        bool done = false;
        digest.whenHashedTo(kSize, &context, [&] { done = true; });
        writeRuns(digest, bytes, { starts.begin(), starts.end() - 1 });
        EXPECT_FALSE(waitUntil([&] { return done; }, 300)) << "summed with its first bytes missing";

        writeRuns(digest, bytes, { 0 });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        QString log;
        const TransferEnd end = DownloadWriter::summedEnd(digest.sums(), &log);
        EXPECT_EQ(end.outcome, right ? TransferOutcome::Completed : TransferOutcome::Failed);
        EXPECT_EQ(end.cause, right ? TransferCause::None : TransferCause::ChecksumMismatch);
    }
}

TEST_F(PrefixDigestTest, AFileShorterThanReportedFailsWithTheReason)
{
    const QByteArray bytes = content();
    PrefixDigest digest({ sha256Of(bytes) }, file);
    ASSERT_TRUE(file.writeAt(0, QByteArrayView(bytes).first(kRun)));
    digest.written(0, 2 * kRun); // more than the file holds
    bool done = false;
    digest.whenHashedTo(kSize, &context, [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    const TransferEnd end = DownloadWriter::summedEnd(digest.sums());
    EXPECT_EQ(end.cause, TransferCause::LocalFile);
    EXPECT_TRUE(end.message.contains("the file is shorter")) << end.message.toStdString();
}

TEST_F(PrefixDigestTest, AClosedDigestReadsNothingMoreAndTellsNothing)
{
    const QByteArray bytes = content();
    PrefixDigest digest({ sha256Of(bytes) }, file);
    bool done = false;
    digest.whenHashedTo(kSize, &context, [&] { done = true; });
    digest.close();
    ASSERT_TRUE(file.writeAt(0, bytes));
    digest.written(0, kSize);
    EXPECT_FALSE(waitUntil([&] { return done; }, 300));
}
