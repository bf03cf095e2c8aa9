/*
 * Tests reading and checking of checksums: Checksum::fromAssignment parses ALGO=HEX text,
 * checksumtext::sumFor picks out the sum for one named file in pasted text of several layouts, and
 * sumFromFile with verifyFile check a file on disk. Each table case either yields an algorithm
 * whose digest must equal the hash of kContent, or yields no sum and a reason that must contain a
 * given phrase.
 */
#include "ChecksumText.h"
#include "Checksum.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every accepted digest in the tables is a hash of these bytes, so one comparison checks both the
// parse and the value.
const QByteArray kContent = "the file's bytes\n";

// Lower-case hex of a hash, by default of kContent; the case texts are built from it.
QString hexOf(QCryptographicHash::Algorithm algorithm, const QByteArray &bytes = kContent)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

} // namespace

TEST(ChecksumAssignment, ReadsAlgoEqualsHexAndSaysWhatIsWrong)
{
    const QString sha256 = hexOf(QCryptographicHash::Sha256);
    struct Case {
        QString text;
        // An empty optional marks a text that must be refused.
        std::optional<QCryptographicHash::Algorithm> algorithm; // none: refused
        QString why; // part of the refusal
    };
    // Names match without case and with a hyphen, and hex in either case. A bare digest with no
    // ALGO= is refused, an unknown name is quoted back, and the hex must have the algorithm's
    // length in hex digits only: an md5 digest is 32 digits where sha256 needs 64.
    const QList<Case> cases {
        { "sha256=" + sha256, QCryptographicHash::Sha256, {} },
        { "SHA-256=" + sha256.toUpper(), QCryptographicHash::Sha256, {} },
        { "sha512=" + hexOf(QCryptographicHash::Sha512), QCryptographicHash::Sha512, {} },
        { "sha1=" + hexOf(QCryptographicHash::Sha1), QCryptographicHash::Sha1, {} },
        { "md5=" + hexOf(QCryptographicHash::Md5), QCryptographicHash::Md5, {} },
        { sha256, std::nullopt, "ALGO=HEX" },
        { "crc32=1234abcd", std::nullopt, "\"crc32\" is no checksum algorithm" },
        { "sha256=" + hexOf(QCryptographicHash::Md5), std::nullopt, "a SHA-256 sum is 64 hex digits" },
        { "sha256=" + sha256.left(63) + "g", std::nullopt, "64 hex digits" },
        { "md5=", std::nullopt, "32 hex digits" },
    };
    for (const Case &c : cases) {
        // Each failure message names the text of its case.
        SCOPED_TRACE(c.text.toStdString());
        QString why;
        const std::optional<Checksum> sum = Checksum::fromAssignment(c.text, &why);
        // ASSERT rather than EXPECT: when presence differs the test stops before *c.algorithm
        // could read an empty optional.
        ASSERT_EQ(sum.has_value(), c.algorithm.has_value());
        if (sum) {
            EXPECT_EQ(sum->algorithm, *c.algorithm);
            EXPECT_EQ(sum->digest, QCryptographicHash::hash(kContent, *c.algorithm));
        } else {
            EXPECT_TRUE(why.contains(c.why)) << why.toStdString();
        }
    }
}

TEST(ChecksumText, FindsTheSumForTheFileInPastedTextAndSumsFiles)
{
    const QString sha256 = hexOf(QCryptographicHash::Sha256);
    const QString otherSha256 = hexOf(QCryptographicHash::Sha256, "other");
    struct Case {
        const char *name;
        QString text;
        std::optional<QCryptographicHash::Algorithm> algorithm; // none: no sum found
        QString why;
    };
    // A lone digest is taken whatever blanks surround it, and its length picks the algorithm. In a
    // sums file the line for disk.iso wins, even under a ./images/ path, with CRLF endings or
    // beside a disk.iso.sig line. BSD lines carry their own algorithm, here SHA512. Two bare sums
    // cannot be told apart and are refused, as is a 60-digit run that matches no algorithm's
    // length.
    const QList<Case> cases {
        { "a bare sha256", "  " + sha256 + "\n", QCryptographicHash::Sha256, {} },
        { "a bare md5", hexOf(QCryptographicHash::Md5), QCryptographicHash::Md5, {} },
        { "a bare sha1", hexOf(QCryptographicHash::Sha1), QCryptographicHash::Sha1, {} },
        { "a bare sha512", hexOf(QCryptographicHash::Sha512), QCryptographicHash::Sha512, {} },
        { "algo:hex", "sha256:" + sha256, QCryptographicHash::Sha256, {} },
        { "a .sha256 file", sha256 + "  disk.iso\n", QCryptographicHash::Sha256, {} },
        { "binary mode", sha256 + " *disk.iso\n", QCryptographicHash::Sha256, {} },
        { "SHA256SUMS of several files",
            otherSha256 + "  notes.txt\r\n" + sha256 + "  ./images/disk.iso\r\n" + otherSha256
                + "  disk.iso.sig\n",
            QCryptographicHash::Sha256, {} },
        { "BSD lines",
            "SHA256 (notes.txt) = " + otherSha256
                + "\nSHA512 (disk.iso) = " + hexOf(QCryptographicHash::Sha512) + "\n",
            QCryptographicHash::Sha512, {} },
        { "comments and blank lines", "# made by sha256sum\n\n" + sha256 + "  disk.iso\n",
            QCryptographicHash::Sha256, {} },
        { "a sums file without the file", otherSha256 + "  notes.txt\n", std::nullopt,
            "name no file called \"disk.iso\"" },
        { "two bare sums", sha256 + "\n" + otherSha256 + "\n", std::nullopt, "name no file" },
        { "no sum", "hello there", std::nullopt, "no sum that can be read" },
        { "empty", "", std::nullopt, "holds no sum" },
        { "a digest of no known length", sha256.left(60), std::nullopt, "no sum that can be read" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        // disk.iso is the file whose sum every case looks for.
        const std::optional<Checksum> sum = checksumtext::sumFor(c.text, "disk.iso", &why);
        ASSERT_EQ(sum.has_value(), c.algorithm.has_value()) << why.toStdString();
        if (sum) {
            EXPECT_EQ(sum->algorithm, *c.algorithm);
            EXPECT_EQ(sum->digest, QCryptographicHash::hash(kContent, *c.algorithm));
        } else {
            EXPECT_TRUE(why.contains(c.why)) << why.toStdString();
        }
    }
}

TEST(ChecksumText, VerifiesAFinishedFileAgainstASumsFile)
{
    // Writes kContent as disk.iso and a one-line SHA256SUMS that names it.
    QTemporaryDir dir;
    const QString path = dir.filePath("disk.iso");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kContent);
    file.close();
    const QString sums = dir.filePath("SHA256SUMS");
    QFile sumsFile(sums);
    ASSERT_TRUE(sumsFile.open(QIODevice::WriteOnly));
    sumsFile.write((hexOf(QCryptographicHash::Sha256) + "  disk.iso\n").toLatin1());
    sumsFile.close();

    QString why;
    const std::optional<Checksum> sum = checksumtext::sumFromFile(sums, "disk.iso", &why);
    ASSERT_TRUE(sum) << why.toStdString();
    // A match's message also contains the expected hex.
    const checksumtext::Verdict match = checksumtext::verifyFile(path, *sum);
    EXPECT_EQ(match.kind, checksumtext::Verdict::Kind::Match);
    EXPECT_TRUE(match.message.contains(hexOf(QCryptographicHash::Sha256)));

    // One byte more: a mismatch that names both sums, and the file stays as it is.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("!");
    file.close();
    const checksumtext::Verdict mismatch = checksumtext::verifyFile(path, *sum);
    EXPECT_EQ(mismatch.kind, checksumtext::Verdict::Kind::Mismatch);
    EXPECT_TRUE(mismatch.message.contains(hexOf(QCryptographicHash::Sha256)));
    EXPECT_TRUE(mismatch.message.contains(hexOf(QCryptographicHash::Sha256, kContent + "!")));
    EXPECT_EQ(QFile(path).size(), kContent.size() + 1);

    // A missing file gives Unreadable rather than Mismatch, and its message names the file; a
    // missing sums file gives no sum and a reason that names that file.
    const checksumtext::Verdict missing = checksumtext::verifyFile(dir.filePath("gone.iso"), *sum);
    EXPECT_EQ(missing.kind, checksumtext::Verdict::Kind::Unreadable);
    EXPECT_TRUE(missing.message.contains("gone.iso"));
    EXPECT_FALSE(checksumtext::sumFromFile(dir.filePath("none.sha256"), "disk.iso", &why));
    EXPECT_TRUE(why.contains("none.sha256"));
}
