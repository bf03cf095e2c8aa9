// A chunked body as a server sends it: the decoder over any delivery, alone and behind
// the body reader that holds it to the length a 206 names.

#include "FuzzSupport.h"
#include "HttpBodyReader.h"
#include "HttpChunkedDecoder.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

struct Decoded {
    http::HttpChunkedDecoder::Status status = http::HttpChunkedDecoder::Status::NeedMore;
    QByteArray data;
    qsizetype fed = 0;
};

// stopAfter: the write that fails, counted from 1 (0: none fails).
Decoded decode(const QList<QByteArrayView> &pieces, int stopAfter)
{
    using Status = http::HttpChunkedDecoder::Status;
    Decoded decoded;
    http::HttpChunkedDecoder decoder;
    int writes = 0;
    for (const QByteArrayView piece : pieces) {
        decoded.fed += piece.size();
        decoded.status = decoder.feed(piece, [&](QByteArrayView bytes) {
            FUZZ_CHECK(!bytes.isEmpty());
            // Slices of what was fed, never a copy or a byte beside it.
            FUZZ_CHECK(
                bytes.data() >= piece.data() && bytes.data() + bytes.size() <= piece.data() + piece.size());
            if (++writes == stopAfter)
                return false;
            decoded.data += bytes;
            return true;
        });
        FUZZ_CHECK(decoded.data.size() <= decoded.fed);
        FUZZ_CHECK((decoded.status == Status::Complete) == decoder.isComplete());
        FUZZ_CHECK((decoded.status == Status::Invalid) == !decoder.errorText().isEmpty());
        if (decoded.status == Status::Stopped)
            FUZZ_CHECK(stopAfter > 0 && writes == stopAfter);
        if (decoded.status == Status::Invalid || decoded.status == Status::Stopped)
            break;
    }
    return decoded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using Status = http::HttpChunkedDecoder::Status;
    FuzzedDataProvider input(data, size);
    const size_t cut = input.ConsumeIntegral<uint16_t>();
    const qint64 namedLength = input.ConsumeIntegralInRange<qint64>(0, 4096);
    const std::string body = input.ConsumeRemainingBytesAsString();
    const QByteArrayView bytes(body.data(), qsizetype(body.size()));

    std::optional<Decoded> first;
    for (const QList<QByteArrayView> &pieces : fuzz::Deliveries(bytes, cut)) {
        const Decoded decoded = decode(pieces, 0);
        if (!first) {
            first = decoded;
            continue;
        }
        FUZZ_CHECK(decoded.status == first->status);
        FUZZ_CHECK(decoded.data == first->data);
    }
    // Once complete, what follows never reaches the file.
    if (first->status == Status::Complete) {
        QByteArray more = bytes.toByteArray() + "5\r\nextra\r\n0\r\n\r\n";
        FUZZ_CHECK(decode({ more }, 0).data == first->data);
    }
    // A failed write stops the decoder at once.
    const Decoded stopped = decode(fuzz::Deliveries(bytes, cut).last(), 1);
    FUZZ_CHECK(stopped.data.isEmpty());

    // Behind the body reader with a named length, the file is never longer than that, and
    // complete only at exactly that length.
    std::optional<QByteArray> firstFile;
    for (const QList<QByteArrayView> &pieces : fuzz::Deliveries(bytes, cut)) {
        http::HttpBodyReader reader(http::HttpBodyReader::Framing::Chunked, namedLength);
        QByteArray file;
        http::HttpBodyReader::Status status = http::HttpBodyReader::Status::NeedMore;
        for (const QByteArrayView piece : pieces) {
            status = reader.feed(piece, [&](QByteArrayView out) {
                file += out;
                return true;
            });
            FUZZ_CHECK(file.size() <= namedLength);
            if (status == http::HttpBodyReader::Status::Invalid)
                break;
        }
        if (status == http::HttpBodyReader::Status::Complete)
            FUZZ_CHECK(file.size() == namedLength && first->status == Status::Complete);
        FUZZ_CHECK(reader.completeOnClose() == (status == http::HttpBodyReader::Status::Complete));
        if (!firstFile)
            firstFile = file;
        FUZZ_CHECK(file == *firstFile);
    }
    return 0;
}
