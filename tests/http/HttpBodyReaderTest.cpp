/*
 * Drives HttpBodyReader, which turns the raw bytes after a response header into file data under
 * one of three framings: an exact length, chunked encoding, or everything up to the connection's
 * close. Each case is fed through every split pattern that SplitPatterns yields for its raw bytes.
 * readAll hands the pieces to feed with a sink that records what arrives. The status, file bytes,
 * close verdict and error text must come out the same however the bytes were cut. A last test
 * checks that a sink returning false halts the reader on that very call.
 */
#include "HttpBodyReader.h"

#include "SplitPatterns.h"

#include <gtest/gtest.h>

using namespace http;
using Status = HttpBodyReader::Status;
using Framing = HttpBodyReader::Framing;

namespace {

// What one run leaves behind: the last status from feed, the bytes the sink received, whether a
// close at that point would leave the body whole, and the reader's error text.
struct Outcome {
    Status status = Status::NeedMore;
    QByteArray file;
    bool completeOnClose = false;
    QString error;
};

// Feeds the pieces until the reader ends or they run out, as a transfer does.
Outcome readAll(HttpBodyReader reader, const QList<QByteArrayView> &pieces)
{
    Outcome outcome;
    // Only Invalid stops the loop. After Complete the remaining pieces are still fed, so the
    // reader itself must drop bytes past the body's end, as the rows about extra bytes expect.
    for (const QByteArrayView piece : pieces) {
        outcome.status = reader.feed(piece, [&](QByteArrayView bytes) {
            // Slices of the read itself, never a copy.
            EXPECT_TRUE(
                bytes.data() >= piece.data() && bytes.data() + bytes.size() <= piece.data() + piece.size());
            outcome.file += bytes;
            return true;
        });
        if (outcome.status == Status::Invalid)
            break;
    }
    outcome.completeOnClose = reader.completeOnClose();
    outcome.error = reader.errorText();
    // delivered() must count exactly the bytes handed to the sink, summed over all pieces.
    EXPECT_EQ(reader.delivered(), outcome.file.size());
    return outcome;
}

// Turns a status into text so a failed comparison prints a name; the return after the switch
// covers a value outside the four enumerators.
const char *name(Status status)
{
    switch (status) {
    case Status::NeedMore:
        return "NeedMore";
    case Status::Complete:
        return "Complete";
    case Status::Invalid:
        return "Invalid";
    case Status::Stopped:
        return "Stopped";
    }
    return "?";
}

// A table row: the framing and optional length given to the reader's constructor, the raw body
// bytes, and the status and file bytes expected once all of them are fed. For Chunked the length
// is a total that the decoded bytes must match.
struct Case {
    const char *why;
    Framing framing;
    std::optional<qint64> length;
    QByteArray raw;
    Status expected;
    QByteArray expectedFile;
};

void checkEverySplit(const Case &c)
{
    for (const SplitPattern &pattern : SplitPatterns(c.raw)) {
        const Outcome outcome = readAll(HttpBodyReader(c.framing, c.length), pattern.pieces);
        EXPECT_EQ(name(outcome.status), std::string(name(c.expected)))
            << c.why << ", " << pattern.name.toStdString();
        EXPECT_EQ(outcome.file, c.expectedFile) << c.why << ", " << pattern.name.toStdString();
        // Only a body with nothing missing survives a clean close.
        const bool whole = c.expected == Status::Complete || (c.framing == Framing::UntilClose);
        EXPECT_EQ(outcome.completeOnClose, whole) << c.why << ", " << pattern.name.toStdString();
        // Error text is present exactly when the run ended Invalid.
        EXPECT_EQ(outcome.error.isEmpty(), c.expected != Status::Invalid) << c.why;
    }
}

} // namespace

TEST(HttpBodyReader, ExactLengthAndUntilClose)
{
    // With length 5 of 11 bytes, only hello reaches the sink and the status is Complete; with
    // length 0 the bytes that arrive are ignored entirely.
    const Case cases[] = {
        { "exactly the length", Framing::ExactLength, 11, "hello world", Status::Complete, "hello world" },
        { "bytes beyond the length are dropped", Framing::ExactLength, 5, "hello world", Status::Complete,
            "hello" },
        { "short of the length", Framing::ExactLength, 12, "hello world", Status::NeedMore, "hello world" },
        { "a body of length 0", Framing::ExactLength, 0, "junk", Status::Complete, "" },
        { "no length: everything, until the close", Framing::UntilClose, std::nullopt, "hello\r\n\r\n0\r\n",
            Status::NeedMore, "hello\r\n\r\n0\r\n" },
    };
    for (const Case &c : cases)
        checkEverySplit(c);

    // A length-0 body is whole before a byte arrives.
    EXPECT_TRUE(HttpBodyReader(Framing::ExactLength, 0).completeOnClose());
    // One wanted byte, or a chunked body whose last chunk has not been seen, is not whole before
    // anything arrives.
    EXPECT_FALSE(HttpBodyReader(Framing::ExactLength, 1).completeOnClose());
    EXPECT_FALSE(HttpBodyReader(Framing::Chunked).completeOnClose());
}

TEST(HttpBodyReader, ChunkedBodiesAreDecoded)
{
    // A size line is a bare hex number in either case. Leading zeros, trailing blanks or tabs, and
    // anything after a semicolon are allowed. A sign, a 0x prefix, a leading blank, a second
    // number, an empty line or a CR without LF is Invalid. A chunk's data must be followed by a
    // line end, so hello under size 3 delivers hel and then fails. With a length given, decoded
    // bytes past it are never delivered: 7 yields hello w.
    const Case cases[] = {
        { "two chunks and the last", Framing::Chunked, std::nullopt, "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
            Status::Complete, "hello world" },
        { "extensions are ignored", Framing::Chunked, std::nullopt,
            "5;name=\"v;al\"\r\nhello\r\n0;last\r\n\r\n", Status::Complete, "hello" },
        { "hex digits in either case", Framing::Chunked, std::nullopt,
            "A\r\n0123456789\r\na\r\nabcdefghij\r\n1f\r\n0123456789012345678901234567890\r\n0\r\n\r\n",
            Status::Complete, "0123456789abcdefghij0123456789012345678901234567890" },
        { "leading zeros and blanks before the line end", Framing::Chunked, std::nullopt,
            "0005 \t\r\nhello\r\n000\r\n\r\n", Status::Complete, "hello" },
        { "trailer fields are not data", Framing::Chunked, std::nullopt,
            "5\r\nhello\r\n0\r\nExpires: never\r\nX: 1\r\n\r\n", Status::Complete, "hello" },
        { "whatever follows the last chunk is dropped", Framing::Chunked, std::nullopt,
            "5\r\nhello\r\n0\r\n\r\nHTTP/1.1 200 OK", Status::Complete, "hello" },
        { "bare LF line ends", Framing::Chunked, std::nullopt, "5\nhello\n0\n\n", Status::Complete, "hello" },
        { "chunk data holding CR LF and digits", Framing::Chunked, std::nullopt, "4\r\n\r\n0\r\r\n0\r\n\r\n",
            Status::Complete, "\r\n0\r" },
        { "cut inside a chunk", Framing::Chunked, std::nullopt, "5\r\nhel", Status::NeedMore, "hel" },
        { "cut before the last chunk", Framing::Chunked, std::nullopt, "5\r\nhello\r\n", Status::NeedMore,
            "hello" },
        { "cut inside a size line", Framing::Chunked, std::nullopt, "5\r\nhello\r\n1", Status::NeedMore,
            "hello" },
        { "a size that is no number", Framing::Chunked, std::nullopt, "x\r\nhello\r\n0\r\n\r\n",
            Status::Invalid, "" },
        { "a negative size", Framing::Chunked, std::nullopt, "-5\r\nhello\r\n0\r\n\r\n", Status::Invalid,
            "" },
        { "a 0x prefix", Framing::Chunked, std::nullopt, "0x5\r\nhello\r\n0\r\n\r\n", Status::Invalid, "" },
        { "two numbers on a size line", Framing::Chunked, std::nullopt, "5 5\r\nhello\r\n0\r\n\r\n",
            Status::Invalid, "" },
        { "an empty size line", Framing::Chunked, std::nullopt, "\r\nhello\r\n0\r\n\r\n", Status::Invalid,
            "" },
        { "a blank before the size", Framing::Chunked, std::nullopt, " 5\r\nhello\r\n0\r\n\r\n",
            Status::Invalid, "" },
        { "CR without LF", Framing::Chunked, std::nullopt, "5\rhello\r\n0\r\n\r\n", Status::Invalid, "" },
        { "a size past 60 bits", Framing::Chunked, std::nullopt, "1000000000000000\r\nhello", Status::Invalid,
            "" },
        { "a chunk longer than its size", Framing::Chunked, std::nullopt, "3\r\nhello\r\n0\r\n\r\n",
            Status::Invalid, "hel" },
        { "as many bytes as the range announced", Framing::Chunked, 11,
            "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", Status::Complete, "hello world" },
        { "fewer bytes than the range announced", Framing::Chunked, 12,
            "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", Status::Invalid, "hello world" },
        { "more bytes than the range announced: none past it", Framing::Chunked, 7,
            "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", Status::Invalid, "hello w" },
        { "an unchunked body sent as chunked", Framing::Chunked, std::nullopt, "<html>\r\n", Status::Invalid,
            "" },
    };
    for (const Case &c : cases)
        checkEverySplit(c);
}

TEST(HttpBodyReader, ASizeLineIsBoundedAndNeverData)
{
    // Two bytes of 5; plus kMaxSizeLineBytes extension bytes exceed the cap before the line end
    // arrives, so the reader fails with no data, however the bytes are cut.
    const QByteArray overlong
        = "5;" + QByteArray(HttpChunkedDecoder::kMaxSizeLineBytes, 'e') + "\r\nhello\r\n0\r\n\r\n";
    checkEverySplit(
        { "an endless extension", Framing::Chunked, std::nullopt, overlong, Status::Invalid, "" });
    // This line is 2 + (kMaxSizeLineBytes - 4) bytes, which with its CR LF is exactly
    // kMaxSizeLineBytes, and it must be accepted.
    const QByteArray longest
        = "5;" + QByteArray(HttpChunkedDecoder::kMaxSizeLineBytes - 4, 'e') + "\r\nhello\r\n0\r\n\r\n";
    checkEverySplit({ "the longest size line taken", Framing::Chunked, std::nullopt, longest,
        Status::Complete, "hello" });
}

TEST(HttpBodyReader, AFailedWriteStopsTheReaderAtOnce)
{
    for (const Framing framing : { Framing::ExactLength, Framing::Chunked, Framing::UntilClose }) {
        // 100 is more than any of these bodies, so no framing can reach its end before the sink
        // refuses.
        HttpBodyReader reader(framing, 100);
        const QByteArray raw = framing == Framing::Chunked ? "2\r\nab\r\n2\r\ncd\r\n0\r\n\r\n" : "abcd";
        int calls = 0;
        // The sink accepts its first call and refuses the second. The reader must report Stopped
        // and make no third call, so in the chunked case nothing past the second chunk is offered.
        const Status status = reader.feed(raw, [&](QByteArrayView) { return ++calls > 1; });
        EXPECT_EQ(name(status), std::string("Stopped")) << int(framing);
        EXPECT_EQ(calls, 1) << int(framing);
        // Stopped leaves the reader incomplete.
        EXPECT_FALSE(reader.isComplete());
    }
}
