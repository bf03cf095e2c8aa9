// The response header as a server sends it: the header reader over any delivery, the
// status line, and the verdict on the answer, with the body reader the verdict sets up.

#include "FuzzSupport.h"
#include "HttpAnswer.h"
#include "HttpProtocol.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Keeps the reader itself, not just its result, so later deliveries can be compared on header,
// status code and status line; body stays empty unless the header was complete.
struct Reading {
    http::ResponseHeaderReader::Result result = http::ResponseHeaderReader::Result::NeedMore;
    http::ResponseHeaderReader reader;
    QByteArray body;
};

// Feeds the pieces in order and keeps the last feed's result, stopping at Invalid because nothing
// fed after a rejection may change the outcome.
Reading readHeader(const QList<QByteArrayView> &pieces)
{
    Reading reading;
    for (const QByteArrayView piece : pieces) {
        reading.result = reading.reader.feed(piece);
        if (reading.result == http::ResponseHeaderReader::Result::Invalid)
            break;
    }
    if (reading.reader.isComplete())
        reading.body = reading.reader.takeBody();
    return reading;
}

struct BodyRead {
    http::HttpBodyReader::Status status = http::HttpBodyReader::Status::NeedMore;
    QByteArray file;
};

// Runs the body reader the verdict builds, with a write that accepts every byte, then checks that
// the reader's delivered count matches the bytes written and that a named body length caps the
// file and is met exactly on Complete.
BodyRead readBody(const http::AnswerVerdict &verdict, const QList<QByteArrayView> &pieces)
{
    BodyRead read;
    http::HttpBodyReader reader = verdict.bodyReader();
    for (const QByteArrayView piece : pieces) {
        read.status = reader.feed(piece, [&](QByteArrayView bytes) {
            read.file += bytes;
            return true;
        });
        if (read.status == http::HttpBodyReader::Status::Invalid)
            break;
    }
    FUZZ_CHECK(reader.delivered() == read.file.size());
    if (verdict.bodyLength)
        FUZZ_CHECK(read.file.size() <= *verdict.bodyLength);
    if (read.status == http::HttpBodyReader::Status::Complete && verdict.bodyLength)
        FUZZ_CHECK(read.file.size() == *verdict.bodyLength);
    return read;
}

// A refusal must explain itself; an acceptance must be a 2xx. A fresh request must not get a 206
// and writes from offset 0. A resume must be a 206 at the asked start whose body is exactly the
// rest: start 1000, total 5000 gives a body length of 4000.
void checkVerdict(const http::AnswerVerdict &verdict, const http::ResponseHeaderReader &reader,
    const http::RequestedRange &asked, qint64 localFileLength)
{
    using Kind = http::AnswerVerdict::Kind;
    if (verdict.kind != Kind::Accept) {
        FUZZ_CHECK(!verdict.message.isEmpty());
        return;
    }
    FUZZ_CHECK(reader.statusCode() >= 200 && reader.statusCode() <= 299);
    FUZZ_CHECK(!verdict.totalSize || *verdict.totalSize >= 0);
    FUZZ_CHECK(!verdict.bodyLength || *verdict.bodyLength >= 0);
    if (!asked.resume) {
        FUZZ_CHECK(reader.statusCode() != 206);
        FUZZ_CHECK(verdict.bodyOffset == 0);
        return;
    }
    // A resume writes only where it was asked to, and only the rest of the file.
    FUZZ_CHECK(reader.statusCode() == 206);
    FUZZ_CHECK(verdict.bodyOffset == asked.start);
    FUZZ_CHECK(verdict.totalSize && *verdict.totalSize >= localFileLength);
    FUZZ_CHECK(verdict.bodyLength && *verdict.bodyLength == *verdict.totalSize - asked.start);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const size_t cut = input.ConsumeIntegral<uint16_t>();
    http::RequestedRange asked;
    asked.resume = input.ConsumeBool();
    // A start is drawn only for a resume, so a fresh request always asks from 0; both numbers stay
    // within 1 << 20, that is 1048576.
    asked.start = asked.resume ? input.ConsumeIntegralInRange<qint64>(0, 1 << 20) : 0;
    const qint64 localFileLength = input.ConsumeIntegralInRange<qint64>(0, 1 << 20);
    const std::string answer = input.ConsumeRemainingBytesAsString();
    const QByteArrayView bytes(answer.data(), qsizetype(answer.size()));

    std::optional<Reading> first;
    std::optional<http::AnswerVerdict> firstVerdict;
    std::optional<BodyRead> firstBody;
    // Every delivery of the same bytes must read alike; the first delivery's reading, verdict and
    // body become the references the later ones are held to.
    for (const QList<QByteArrayView> &pieces : fuzz::Deliveries(bytes, cut)) {
        const Reading reading = readHeader(pieces);
        const http::ResponseHeaderReader &reader = reading.reader;
        if (reader.isComplete()) {
            // The header ends at the first blank line, and what follows it is the body, whole.
            // Interim answers before it and the line ends' spelling (CR LF or LF alone) are
            // the reader's to drop.
            FUZZ_CHECK(!reader.header().contains("\r\n\r\n"));
            // Only a Complete result promises the body is the input's tail and strictly shorter
            // than it, and that the header text occurs somewhere in the input.
            if (reading.result == http::ResponseHeaderReader::Result::Complete) {
                FUZZ_CHECK(bytes.endsWith(reading.body) && reading.body.size() < bytes.size());
                FUZZ_CHECK(bytes.indexOf(reader.header()) >= 0);
            }
            const int code = reader.statusCode();
            FUZZ_CHECK(code == 0 || (code >= 100 && code <= 999));
            // The status code may be 0 while the reader is complete, but never with a Complete
            // result.
            FUZZ_CHECK(reading.result != http::ResponseHeaderReader::Result::Complete || code != 0);
        }
        if (!first) {
            first = reading;
        } else {
            FUZZ_CHECK(reading.result == first->result);
            FUZZ_CHECK(reader.header() == first->reader.header());
            FUZZ_CHECK(reader.statusCode() == first->reader.statusCode());
            FUZZ_CHECK(reader.statusLine() == first->reader.statusLine());
            if (reading.result == http::ResponseHeaderReader::Result::Complete)
                FUZZ_CHECK(reading.body == first->body);
        }
        if (reading.result != http::ResponseHeaderReader::Result::Complete)
            continue;

        // The verdict is judged only on a Complete header, so a partial or invalid one never
        // reaches JudgeAnswer.
        const http::AnswerVerdict verdict = http::JudgeAnswer(reader, asked, localFileLength);
        checkVerdict(verdict, reader, asked, localFileLength);
        if (!firstVerdict) {
            firstVerdict = verdict;
        } else {
            FUZZ_CHECK(verdict.kind == firstVerdict->kind && verdict.message == firstVerdict->message);
            FUZZ_CHECK(verdict.bodyOffset == firstVerdict->bodyOffset);
            FUZZ_CHECK(verdict.totalSize == firstVerdict->totalSize);
            FUZZ_CHECK(verdict.bodyLength == firstVerdict->bodyLength);
        }
        // Refused answers set up no body reader, so their body is not read.
        if (verdict.kind != http::AnswerVerdict::Kind::Accept)
            continue;
        // The body is split at a cut derived from the same number, and firstBody is shared across
        // header deliveries, so every header delivery and every body delivery must produce the
        // same file and status.
        for (const QList<QByteArrayView> &bodyPieces : fuzz::Deliveries(reading.body, cut / 3)) {
            const BodyRead body = readBody(verdict, bodyPieces);
            if (!firstBody) {
                firstBody = body;
            } else {
                FUZZ_CHECK(body.status == firstBody->status);
                FUZZ_CHECK(body.file == firstBody->file);
            }
        }
    }
    return 0;
}
