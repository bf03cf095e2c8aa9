// "Verify Checksum…" without its window: the sum taken from what the user pasted or from a
// sums file that names the file, and the file read on a thread of its own.
#include "ChecksumCheck.h"
#include "common/Wait.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

TEST(ChecksumCheck, ChecksAFileAgainstAPastedSumOrASumsFile)
{
    QTemporaryDir dir;
    const QByteArray content = QByteArray("the finished file\n").repeated(1000);
    const QString path = dir.filePath("disk.iso");
    writeFile(path, content);
    const QString right
        = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    const QString wrong = QString(right).replace(0, 1, right.startsWith('0') ? "1" : "0");
    writeFile(dir.filePath("SHA256SUMS"), (wrong + "  other.iso\n" + right + " *disk.iso\n").toLatin1());
    writeFile(dir.filePath("wrong.sha256"), (wrong + "  disk.iso\n").toLatin1());
    writeFile(dir.filePath("others.sha256"), (right + "  other.iso\n").toLatin1());

    using Kind = checksumtext::Verdict::Kind;
    const struct {
        const char *what;
        QString pasted;
        QString sumsFile;
        std::optional<Kind> kind; // none: no sum is taken
        const char *said;
    } cases[] = {
        { "a right sum pasted", "  " + right + "\n", {}, Kind::Match, "matches" },
        { "a wrong sum pasted", "sha256=" + wrong, {}, Kind::Mismatch, "Expected" },
        { "a sums file naming the file", {}, dir.filePath("SHA256SUMS"), Kind::Match, "matches" },
        { "a sums file with a wrong sum", {}, dir.filePath("wrong.sha256"), Kind::Mismatch, "Expected" },
        { "a sums file not naming the file", {}, dir.filePath("others.sha256"), std::nullopt, "disk.iso" },
        { "nothing given", {}, {}, std::nullopt, "Paste a sum" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        const std::optional<Checksum> sum = ChecksumCheck::sumGiven(c.pasted, c.sumsFile, path, &why);
        ASSERT_EQ(sum.has_value(), c.kind.has_value()) << why.toStdString();
        if (!sum) {
            EXPECT_TRUE(why.contains(c.said)) << why.toStdString();
            continue;
        }
        ChecksumCheck check;
        QList<checksumtext::Verdict> verdicts;
        QObject::connect(
            &check, &ChecksumCheck::finished, [&](const checksumtext::Verdict &v) { verdicts << v; });
        ASSERT_TRUE(check.start(path, *sum));
        EXPECT_FALSE(check.start(path, *sum)) << "one check at a time";
        ASSERT_TRUE(waitUntil([&] { return !verdicts.isEmpty(); }));
        const checksumtext::Verdict &verdict = verdicts.first();
        EXPECT_EQ(verdict.kind, *c.kind);
        EXPECT_TRUE(verdict.message.contains(right)) << verdict.message.toStdString();
        EXPECT_TRUE(verdict.message.contains(c.said)) << verdict.message.toStdString();
        EXPECT_FALSE(check.isRunning());
    }
}

TEST(ChecksumCheck, ACancelEndsTheCheckWithoutAVerdictOnTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.bin");
    writeFile(path, QByteArray(32 * 1024 * 1024, 'x'));
    const std::optional<Checksum> sum
        = Checksum::fromAssignment(QStringLiteral("sha512=") + QString(128, 'a'));
    ASSERT_TRUE(sum);
    ChecksumCheck check;
    QList<checksumtext::Verdict> verdicts;
    QObject::connect(
        &check, &ChecksumCheck::finished, [&](const checksumtext::Verdict &v) { verdicts << v; });
    // Cancelled as it starts, long before the thread has read the file's 32 pieces.
    ASSERT_TRUE(check.start(path, *sum));
    check.cancel();
    ASSERT_TRUE(waitUntil([&] { return !verdicts.isEmpty(); }));
    EXPECT_EQ(verdicts.first().kind, checksumtext::Verdict::Kind::Cancelled);
}
