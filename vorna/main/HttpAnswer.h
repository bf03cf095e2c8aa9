#pragma once

#include "DownloadPrompts.h"
#include "HttpBodyReader.h"
#include "HttpProtocol.h"

#include <QString>

#include <optional>

// What a download makes of a server's answer, decided before a byte of it reaches the
// file. The file promise hangs on it: a resume writes only when the answer proves that
// it continues exactly where it was asked to, and an answer that is no file (an error,
// a redirection, a header nobody can read) never lands in the file. It is pure, so one
// table test covers every status and header the servers out there send.
namespace http {

// What the request asked: "Range: bytes=start-" when resuming.
struct RequestedRange {
    bool resume = false;
    qint64 start = 0;
};

struct AnswerVerdict {
    enum class Kind { Accept, NotFound, ResumeRefused, Refused, RangeMismatch, LocalFileLonger, Invalid };

    Kind kind = Kind::Invalid;
    // The message box the user sees, for every kind but Accept.
    QString title;
    QString message;
    DownloadPrompts::Icon icon = DownloadPrompts::Icon::None;
    // The server was unwell (a 5xx answer): asking again later may bring the file.
    bool retryable = false;

    // For Accept: where the body goes and how it ends.
    qint64 bodyOffset = 0; // file offset of the first body byte
    std::optional<qint64> totalSize; // the remote file's size, when the answer tells it
    HttpBodyReader::Framing framing = HttpBodyReader::Framing::UntilClose;
    std::optional<qint64> bodyLength; // the body's bytes, when the answer names them

    HttpBodyReader bodyReader() const;
};

// The verdict on a complete response header (an incomplete or unreadable one is Invalid).
// localFileLength is the length of the target file on disk before this answer.
AnswerVerdict JudgeAnswer(
    const ResponseHeaderReader &header, const RequestedRange &asked, qint64 localFileLength);

} // namespace http
