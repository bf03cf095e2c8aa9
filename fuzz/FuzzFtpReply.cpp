// The FTP control connection's replies, in whatever pieces the server's bytes arrive.

#include "FtpReply.h"
#include "FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

struct Replies {
    QList<QByteArray> complete;
    QByteArray taken; // the complete replies end to end
};

Replies read(const QList<QByteArrayView> &pieces)
{
    Replies replies;
    ftpreply::ReplyBuffer buffer;
    for (const QByteArrayView piece : pieces) {
        buffer.append(piece);
        while (buffer.hasComplete())
            replies.complete.append(buffer.takeComplete());
        FUZZ_CHECK(buffer.takeComplete().isEmpty());
    }
    for (const QByteArray &reply : replies.complete)
        replies.taken += reply;
    return replies;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const size_t cut = input.ConsumeIntegral<uint16_t>();
    const std::string text = input.ConsumeRemainingBytesAsString();
    const QByteArray bytes(text.data(), qsizetype(text.size()));

    std::optional<Replies> first;
    for (const QList<QByteArrayView> &pieces : fuzz::Deliveries(bytes, cut)) {
        const Replies replies = read(pieces);
        if (!first) {
            first = replies;
            continue;
        }
        FUZZ_CHECK(replies.complete == first->complete);
    }

    // Replies are the input's head in order, each a whole reply: ending with CR LF, and a
    // multi-line one closed by its own code.
    FUZZ_CHECK(bytes.startsWith(first->taken));
    for (const QByteArray &reply : first->complete) {
        FUZZ_CHECK(reply.endsWith("\r\n"));
        const int code = ftpreply::code(reply);
        FUZZ_CHECK(code >= 0 && code <= 999);
        if (code != 0 && reply.size() > 3 && reply[3] == '-') {
            const qsizetype lastLine = reply.lastIndexOf("\r\n", reply.size() - 3);
            FUZZ_CHECK(lastLine >= 0 && reply.sliced(lastLine + 2).startsWith(reply.left(3) + ' '));
        } else {
            FUZZ_CHECK(reply.indexOf("\r\n") == reply.size() - 2);
        }
    }

    // The one-shot readers agree with the buffer.
    QByteArray rest = bytes;
    for (const QByteArray &reply : first->complete) {
        FUZZ_CHECK(ftpreply::completeLength(rest) == reply.size());
        FUZZ_CHECK(ftpreply::takeComplete(rest) == reply);
    }
    FUZZ_CHECK(ftpreply::completeLength(rest) == 0);
    FUZZ_CHECK(rest == bytes.sliced(first->taken.size()));
    ftpreply::echo(bytes);
    return 0;
}
