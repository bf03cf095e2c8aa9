/*
 * Tests that a download ends as Completed only when every checksum it knows of matches the bytes
 * on disk. A sum can be given in advance through setExpectedChecksum or sent by the server in a
 * Repr-Digest or Digest header field. A table of cases runs through the helper fetch, which serves
 * a fixed 200 answer from a ScriptedHttpServer. The outcome, status bar, message list and Run
 * button are then read from the recording front end. Two more tests resume from a partial file and
 * check that the sum covers the part already on disk, even when nothing more is written.
 */
#include "DownloadFixture.h"
#include "HttpAnswers.h"
#include "servers/ScriptedHttpServer.h"

#include <QCryptographicHash>

using namespace httpanswers;

namespace {

// Raw digest bytes; callers turn them into Base64 for header fields or into hex for the expected
// message text.
QByteArray sumOf(const QByteArray &bytes, QCryptographicHash::Algorithm algorithm)
{
    return QCryptographicHash::hash(bytes, algorithm);
}

// Builds the expected checksum of bytes, using SHA-256 unless another algorithm is named.
Checksum given(const QByteArray &bytes, QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha256)
{
    return Checksum { algorithm, sumOf(bytes, algorithm) };
}

// A 200 answer of content with extra header fields.
QByteArray answerWith(const QByteArray &content, const QList<QByteArray> &fields)
{
    // Content-Length is taken from content itself, so the download knows where the body ends; the
    // extra fields follow these two.
    QList<QByteArray> headers { "Content-Type: application/octet-stream",
        "Content-Length: " + QByteArray::number(content.size()) };
    headers += fields;
    return ScriptedResponse::response("HTTP/1.0 200 OK", headers, content);
}

} // namespace

// Fixture for the checksum tests; each call of fetch runs one whole download and waits for its
// end.
class ChecksumDownload : public DownloadFixture {
protected:
    // Downloads content served with fields, expecting sum (when given); the end's message
    // box, if any, is left in frontEnd.messages.
    void fetch(const QByteArray &content, const QList<QByteArray> &fields, const std::optional<Checksum> &sum)
    {
        // The expected sum is set before download is called; std::nullopt means no sum is given.
        controller.download().setExpectedChecksum(sum);
        ScriptedHttpServer server([&](const QByteArray &) {
            // The whole answer goes out in 70000-byte pieces with no delay, so the 300000-byte
            // body arrives over several reads.
            return ScriptedResponse::inPieces(answerWith(content, fields), 70000, 0);
        });
        download("http://" + server.hostAndPort() + "/a.iso", target());
        // An ASSERT inside this void helper only returns from fetch, so a failure here does not
        // stop the calling loop.
        ASSERT_TRUE(waitForOutcome());
    }
};

TEST_F(ChecksumDownload, TheFileCompletesOnlyWhenEverySumMatches)
{
    const QByteArray content = body(300000);
    // Same length as content, but cut from a longer body so that its sum is expected to differ.
    const QByteArray other = body(300001).right(300000);
    // Base64, as the digest header fields carry it; the failure message is checked against the hex
    // form instead.
    const QByteArray rightSha256 = sumOf(content, QCryptographicHash::Sha256).toBase64();
    const QByteArray rightSha512 = sumOf(content, QCryptographicHash::Sha512).toBase64();
    const QByteArray wrongSha256 = sumOf(other, QCryptographicHash::Sha256).toBase64();
    struct Case {
        const char *name;
        QList<QByteArray> fields;
        std::optional<Checksum> sum;
        bool matches;
        QByteArray expectedHex; // shown in the mismatch message
    };
    // The cases set these rules: every sum known must match, whether given or served, and two sums
    // in one field must both match. Field and algorithm names are read in any letter case. A field
    // with an unknown algorithm, or with a sum of the wrong length, is passed over and the
    // download completes.
    const QList<Case> cases {
        { "a right sha256 given", {}, given(content), true, {} },
        { "a right sha512 given", {}, given(content, QCryptographicHash::Sha512), true, {} },
        { "a right sha1 given", {}, given(content, QCryptographicHash::Sha1), true, {} },
        { "a right md5 given", {}, given(content, QCryptographicHash::Md5), true, {} },
        { "a wrong sum given", {}, given(other), false, sumOf(other, QCryptographicHash::Sha256).toHex() },
        { "no sum at all", {}, std::nullopt, true, {} },
        { "the server's right Repr-Digest", { "Repr-Digest: sha-256=:" + rightSha256 + ":" }, std::nullopt,
            true, {} },
        { "the server's right Repr-Digest of two sums",
            { "Repr-Digest: sha-512=:" + rightSha512 + ":, sha-256=:" + rightSha256 + ":" }, std::nullopt,
            true, {} },
        { "the server's wrong Repr-Digest", { "Repr-Digest: sha-256=:" + wrongSha256 + ":" }, std::nullopt,
            false, sumOf(other, QCryptographicHash::Sha256).toHex() },
        { "the server's right Digest",
            { "Digest: MD5=" + sumOf(content, QCryptographicHash::Md5).toBase64() }, std::nullopt, true, {} },
        { "the server's wrong Digest", { "digest: SHA-256=" + wrongSha256 }, std::nullopt, false,
            sumOf(other, QCryptographicHash::Sha256).toHex() },
        { "a right sum given, the server's wrong", { "Repr-Digest: sha-256=:" + wrongSha256 + ":" },
            given(content), false, sumOf(other, QCryptographicHash::Sha256).toHex() },
        { "an algorithm the program does not know", { "Repr-Digest: unixsum=:" + wrongSha256 + ":" },
            std::nullopt, true, {} },
        { "a sum of the wrong length", { "Repr-Digest: sha-256=:" + rightSha512 + ":" }, std::nullopt, true,
            {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        frontEnd.messages.clear();
        // Each case starts with no file at the target.
        QFile::remove(target());
        fetch(content, c.fields, c.sum);
        // Whatever the sum says, every byte is on disk and stays there.
        EXPECT_EQ(readFile(target()), content);
        if (c.matches) {
            EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
            EXPECT_EQ(frontEnd.statusBar, "Download Completed");
            EXPECT_TRUE(frontEnd.messages.isEmpty());
            continue;
        }
        EXPECT_EQ(outcomes.first(), TransferOutcome::Failed);
        EXPECT_NE(frontEnd.statusBar, "Download Completed");
        ASSERT_EQ(frontEnd.messages.size(), 1);
        const QString shown = frontEnd.messages.first();
        // The message must show both the expected sum in hex and the SHA-256 of the bytes
        // received, in that order of checks below.
        EXPECT_TRUE(shown.startsWith("Checksum mismatch: ")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.expectedHex))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromLatin1(sumOf(content, QCryptographicHash::Sha256).toHex())))
            << shown.toStdString();
        // A failed check leaves Run disabled.
        EXPECT_FALSE(frontEnd.buttons["Run"]);
    }
}

TEST_F(ChecksumDownload, AResumedFileIsSummedWithThePartThatWasOnDisk)
{
    // The part on disk ends well past the span a resume compares; its damage lies before
    // that span, so only a sum over the whole file can see it.
    const QByteArray content = body(400000);
    struct Case {
        const char *name;
        bool damageTheStart;
    };
    for (const Case c : { Case { "a sound part", false }, Case { "a part damaged at its start", true } }) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        frontEnd.messages.clear();
        QByteArray partial = content.left(300000);
        if (c.damageTheStart)
            partial[10] = char(partial[10] ^ 0x55);
        writeFile(target(), partial);
        frontEnd.existChoice = DownloadPrompts::Resume;
        // The expected sum covers all 400000 bytes, not just the part still to come.
        controller.download().setExpectedChecksum(given(content));
        ScriptedHttpServer server(rangeServer(content, 50000, 0));
        download("http://" + server.hostAndPort() + "/a.iso", target());
        ASSERT_TRUE(waitForOutcome());

        // 300000 - 1024 - 65536 = 233440, so the resume starts above 200000 and byte 10 is never
        // part of the resume comparison.
        EXPECT_GT(rangeStart(server.requests().value(0)), 200000); // a resume, not a fresh start
        // Only the bytes after the part on disk are compared with content here; the damaged byte
        // at offset 10 is still in the file.
        EXPECT_EQ(readFile(target()).mid(300000), content.mid(300000));
        // Only the whole-file sum tells the damaged case apart from the sound one.
        EXPECT_EQ(outcomes.first(), c.damageTheStart ? TransferOutcome::Failed : TransferOutcome::Completed);
        EXPECT_EQ(frontEnd.messages.size(), c.damageTheStart ? 1 : 0);
    }
}

TEST_F(ChecksumDownload, AResumeThatFindsTheFileWholeStillChecksIt)
{
    // Nothing is written: the sum is taken of the file on disk alone.
    const QByteArray content = body(100000);
    for (const bool right : { true, false }) {
        SCOPED_TRACE(right ? "right" : "wrong");
        outcomes.clear();
        frontEnd.messages.clear();
        writeFile(target(), content);
        frontEnd.existChoice = DownloadPrompts::Resume;
        // Rollback is off, so the resume offset equals the file's size of 100000 and the resume
        // starts at its end.
        settings.set(settings::kRollback, "0");
        // The wrong case expects the sum of the first 99999 bytes, which cannot match the 100000
        // bytes on disk.
        controller.download().setExpectedChecksum(given(right ? content : content.left(99999)));
        ScriptedHttpServer server(rangeServer(content));
        download("http://" + server.hostAndPort() + "/a.iso", target());
        ASSERT_TRUE(waitForOutcome());
        EXPECT_EQ(outcomes.first(), right ? TransferOutcome::Completed : TransferOutcome::Failed);
        // A failed check still leaves the file as it was.
        EXPECT_EQ(readFile(target()), content);
    }
}
