#pragma once

#include "HttpBodyReader.h"
#include "HttpProtocol.h"
#include "TransferOutcome.h"

#include "file/FileOrigin.h"

#include <QString>

#include <optional>

// What a download makes of a server's answer, decided before a byte of it reaches the
// file. The file promise hangs on it: a resume writes only when the answer proves that
// it continues exactly where it was asked to, and an answer that is no file (an error,
// a redirection, a header nobody can read) never lands in the file. It is pure, so one
// table test covers every status and header the servers out there send.
namespace http {

// What the request asked: "Range: bytes=start-" when resuming ("start-(end-1)" for a piece),
// with "If-Range" naming the version of the file the part on disk came from, when that is
// known; "Range: bytes=0-" for a fresh request that asks whether ranges are taken.
struct RequestedRange {
    bool resume = false;
    qint64 start = 0;
    platform::file::FileValidators validators {};
    qint64 end = 0; // one past the last byte asked for; 0 for the file's end
    bool openRange = false; // a fresh request that asked "Range: bytes=0-"
};

struct AnswerVerdict {
    enum class Kind {
        Accept,
        NotFound,
        ResumeRefused,
        Refused,
        RangeMismatch,
        LocalFileLonger,
        Changed, // the server serves another version of the file than the part on disk came from
        Invalid,
    };

    Kind kind = Kind::Invalid;
    // Why the answer was refused, in words for the user, for every kind but Accept.
    QString message;
    // The server was unwell (a 5xx answer): asking again later may bring the file.
    bool retryable = false;

    // For Accept: where the body goes and how it ends.
    qint64 bodyOffset = 0; // file offset of the first body byte
    std::optional<qint64> totalSize; // the remote file's size, when the answer tells it
    HttpBodyReader::Framing framing = HttpBodyReader::Framing::UntilClose;
    std::optional<qint64> bodyLength; // the body's bytes, when the answer names them
    // What identifies the version of the file this answer carries.
    platform::file::FileValidators validators {};
    // The server sends parts of this file on request: it answered a range with one, or
    // says so ("Accept-Ranges: bytes").
    bool acceptsRanges = false;

    HttpBodyReader bodyReader() const;
};

// The cause a refused answer ends its transfer with.
TransferCause causeOf(AnswerVerdict::Kind kind);

// The verdict on a complete response header (an incomplete or unreadable one is Invalid).
// localFileLength is the length of the target file on disk before this answer.
AnswerVerdict JudgeAnswer(
    const ResponseHeaderReader &header, const RequestedRange &asked, qint64 localFileLength);

} // namespace http
