/*
 * Feeds response headers into ResponseHeaderReader and checks the AnswerVerdict that JudgeAnswer
 * gives. JudgeAnswer weighs each header against the range that was asked and the length of the
 * local file. An accepted verdict tells where the body goes in the file, the file's total, how the
 * body is framed and its length, and builds the HttpBodyReader that reads the body. Every other
 * kind carries a message, and presentationOf over TransferEnd::failed turns its cause into the
 * title and icon the window shows. Further tests cover which refusals are worth retrying and
 * resumes checked against the earlier part's validators. They also cover the validators an answer
 * carries, and exact pieces and open ranges.
 */
#include "HttpAnswer.h"
#include "EndPresentation.h"

#include <gtest/gtest.h>

using namespace http;
using Kind = AnswerVerdict::Kind;
using Icon = DownloadPrompts::Icon;
using Framing = HttpBodyReader::Framing;

namespace {

// Turns a Kind into text so that a failed kind comparison prints both names; "?" is reached only
// for a value outside the listed ones.
const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Accept:
        return "Accept";
    case Kind::NotFound:
        return "NotFound";
    case Kind::ResumeRefused:
        return "ResumeRefused";
    case Kind::Refused:
        return "Refused";
    case Kind::RangeMismatch:
        return "RangeMismatch";
    case Kind::LocalFileLonger:
        return "LocalFileLonger";
    case Kind::Changed:
        return "Changed";
    case Kind::Invalid:
        return "Invalid";
    }
    return "?";
}

// The exact message expected for a 404, with or without a resume.
const QString kNotFound
    = "The file requested was not found on the server!\r\n"
      "\r\n"
      "Possible Reasons:\r\n"
      "- File Does Not Exist On Server\r\n"
      "- URL Given Was Script And Data Returned Was Invalid\r\n"
      "- URL Entered Was Incorrect\r\n"
      "- Server Is Excessively Busy\r\n"
      "\r\n"
      "You may reattempt to download.  If its still failure then most likely invalid url.";

// No resume asked: a new download from byte 0.
const RequestedRange kWhole {};
const RequestedRange kFrom8976 { true, 8976 };
constexpr qint64 kLocal = 10000; // the partial file on disk when resuming from 8976 (rollback 1024)

} // namespace

TEST(HttpAnswer, VerdictOnEveryKindOfAnswer)
{
    // The defaults let Accept rows stop after bodyLength and let the other rows leave those fields
    // at their defaults. localLength is the partial file's size. The last row resumes at
    // 5000000000 with a local file of the same length, so offsets and totals past 32 bits must
    // come through whole.
    struct Case {
        const char *why;
        const char *header;
        RequestedRange asked;
        qint64 localLength;
        Kind kind;
        // For Accept:
        qint64 offset = 0;
        std::optional<qint64> total = std::nullopt;
        Framing framing = Framing::UntilClose;
        std::optional<qint64> bodyLength = std::nullopt;
        // For the others: the whole message, or a part of it for the ones naming what came.
        const char *title = "";
        QString message = {};
        Icon icon = Icon::None;
    };
    // The shared start of every RangeMismatch message; each row appends what the server actually
    // sent and the closing sentence.
    const QString failedResume
        = "The server's answer does not continue the file where it was asked to (asked from "
          "byte 8976, it sent ";
    // A new download takes Content-Length in any letter case and with leading zeros. A length that
    // is no number, two lengths that differ or one too large for any file makes the answer
    // Invalid. Under chunked the length is ignored, even a malformed one, and identity counts as
    // no coding; any other coding list is Invalid. A 206 to a request without Range is Invalid,
    // and a 404 is NotFound. Other non-2xx answers, redirects too, are Refused, and a four-digit
    // status or a missing status line is Invalid.
    const Case cases[] = {
        // A new download.
        { "200 with a length", "HTTP/1.1 200 OK\r\nContent-Length: 5000", kWhole, 0, Kind::Accept, 0, 5000,
            Framing::ExactLength, 5000 },
        { "the length in lower case", "HTTP/1.1 200 OK\r\ncontent-length:5000", kWhole, 0, Kind::Accept, 0,
            5000, Framing::ExactLength, 5000 },
        { "200 without a length", "HTTP/1.0 200 OK\r\nServer: x", kWhole, 0, Kind::Accept, 0, std::nullopt },
        { "a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 12abc", kWhole, 0, Kind::Invalid,
            0, std::nullopt, Framing::UntilClose, std::nullopt, "Download Failed",
            "The server did not send a valid HTTP response: its length (\"Content-Length: 12abc\") is no "
            "number of bytes. Nothing was written.",
            Icon::Error },
        { "two lengths that differ", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 9", kWhole, 0,
            Kind::Invalid, 0, std::nullopt, Framing::UntilClose, std::nullopt, "Download Failed",
            "The server did not send a valid HTTP response: its length (\"Content-Length: 5, 9\") is no "
            "number of bytes. Nothing was written.",
            Icon::Error },
        { "a length no file can have", "HTTP/1.1 200 OK\r\nContent-Length: 123456789012345678901234", kWhole,
            0, Kind::Invalid, 0, std::nullopt, Framing::UntilClose, std::nullopt, "Download Failed",
            "The server did not send a valid HTTP response: it gives the file a length no file can have "
            "(\"Content-Length: 123456789012345678901234\"). Nothing was written.",
            Icon::Error },
        { "a length with leading zeros", "HTTP/1.1 200 OK\r\nContent-Length: 0000000000000000000010", kWhole,
            0, Kind::Accept, 0, 10, Framing::ExactLength, 10 },
        { "a chunked answer ignores even a bad length",
            "HTTP/1.1 200 OK\r\nContent-Length: +5\r\nTransfer-Encoding: chunked", kWhole, 0, Kind::Accept, 0,
            std::nullopt, Framing::Chunked },
        { "identity is no coding", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\nTransfer-Encoding: identity",
            kWhole, 0, Kind::Accept, 0, 9, Framing::ExactLength, 9 },
        { "chunked wins over a length", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\nTransfer-Encoding: Chunked",
            kWhole, 0, Kind::Accept, 0, std::nullopt, Framing::Chunked },
        { "another 2xx", "HTTP/1.1 203 Non-Authoritative Information\r\nContent-Length: 3", kWhole, 0,
            Kind::Accept, 0, 3, Framing::ExactLength, 3 },
        { "a coding that is not chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked", kWhole, 0,
            Kind::Invalid, 0, std::nullopt, Framing::UntilClose, std::nullopt, "Download Failed",
            "The server sent the file in a coding this program cannot read (\"Transfer-Encoding: gzip, "
            "chunked\"). "
            "Nothing was written.",
            Icon::Error },
        { "206 to a request without Range", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-9/10",
            kWhole, 0, Kind::Invalid, 0, std::nullopt, Framing::UntilClose, std::nullopt, "Download Failed",
            "The server did not send a valid HTTP response.", Icon::Error },
        { "404", "HTTP/1.1 404 Not Found\r\nContent-Length: 9", kWhole, 0, Kind::NotFound, 0, std::nullopt,
            Framing::UntilClose, std::nullopt, "File Not Found", kNotFound, Icon::None },
        { "500", "HTTP/1.1 500 Internal Server Error", kWhole, 0, Kind::Refused, 0, std::nullopt,
            Framing::UntilClose, std::nullopt, "Download Failed",
            "The server refused the download:\r\nHTTP/1.1 500 Internal Server Error", Icon::Error },
        { "a redirection", "HTTP/1.1 301 Moved Permanently\r\nLocation: /b", kWhole, 0, Kind::Refused, 0,
            std::nullopt, Framing::UntilClose, std::nullopt, "Download Failed",
            "The server refused the download:\r\nHTTP/1.1 301 Moved Permanently", Icon::Error },
        { "a status out of range", "HTTP/1.1 1000 Big", kWhole, 0, Kind::Invalid, 0, std::nullopt,
            Framing::UntilClose, std::nullopt, "Download Failed",
            "The server did not send a valid HTTP response.", Icon::Error },
        { "no status line", "SSH-2.0-OpenSSH", kWhole, 0, Kind::Invalid, 0, std::nullopt, Framing::UntilClose,
            std::nullopt, "Download Failed", "The server did not send a valid HTTP response.", Icon::Error },

        // A resume from 8976 of a 10000-byte partial file.
        { "206 that continues where asked",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 8976-9999/10000\r\nContent-Length: 1024",
            kFrom8976, kLocal, Kind::Accept, 8976, 10000, Framing::ExactLength, 1024 },
        { "206 without Content-Length",
            "HTTP/1.1 206 Partial Content\r\ncontent-range: BYTES 8976-10999/11000", kFrom8976, kLocal,
            Kind::Accept, 8976, 11000, Framing::ExactLength, 2024 },
        { "206 chunked",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 8976-9999/10000\r\nTransfer-Encoding: "
            "chunked",
            kFrom8976, kLocal, Kind::Accept, 8976, 10000, Framing::Chunked, 1024 },
        { "206 of a file that grew", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 8976-19999/20000",
            kFrom8976, kLocal, Kind::Accept, 8976, 20000, Framing::ExactLength, 11024 },
        { "200 to a resume", "HTTP/1.1 200 OK\r\nContent-Length: 10000", kFrom8976, kLocal,
            Kind::ResumeRefused, 0, std::nullopt, Framing::UntilClose, std::nullopt, "No Resuming Support",
            "Server did not accept resuming.", Icon::Error },
        { "404 to a resume", "HTTP/1.1 404 Not Found", kFrom8976, kLocal, Kind::NotFound, 0, std::nullopt,
            Framing::UntilClose, std::nullopt, "File Not Found", kNotFound, Icon::None },
        { "416 to a resume", "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */5000", kFrom8976,
            kLocal, Kind::Refused, 0, std::nullopt, Framing::UntilClose, std::nullopt, "Download Failed",
            "The server refused the download:\r\nHTTP/1.1 416 Range Not Satisfiable", Icon::Error },
        { "503 to a resume", "HTTP/1.1 503 Service Unavailable", kFrom8976, kLocal, Kind::Refused, 0,
            std::nullopt, Framing::UntilClose, std::nullopt, "Download Failed",
            "The server refused the download:\r\nHTTP/1.1 503 Service Unavailable", Icon::Error },
        { "a redirection of a resume", "HTTP/1.1 302 Found", kFrom8976, kLocal, Kind::Refused, 0,
            std::nullopt, Framing::UntilClose, std::nullopt, "Download Failed",
            "The server refused the download:\r\nHTTP/1.1 302 Found", Icon::Error },
        { "403 to a resume", "HTTP/1.1 403 Forbidden", kFrom8976, kLocal, Kind::Refused, 0, std::nullopt,
            Framing::UntilClose, std::nullopt, "Download Failed",
            "The server refused the download:\r\nHTTP/1.1 403 Forbidden", Icon::Error },
        { "206 from another offset",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-9999/10000\r\nContent-Length: 10000",
            kFrom8976, kLocal, Kind::RangeMismatch, 0, std::nullopt, Framing::UntilClose, std::nullopt,
            "No Resuming Support",
            failedResume + "\"Content-Range: bytes 0-9999/10000\"). Nothing was written.", Icon::Error },
        { "206 covering less than asked",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 8976-9000/10000", kFrom8976, kLocal,
            Kind::RangeMismatch, 0, std::nullopt, Framing::UntilClose, std::nullopt, "No Resuming Support",
            failedResume + "\"Content-Range: bytes 8976-9000/10000\"). Nothing was written.", Icon::Error },
        { "206 with an unknown total", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 8976-9999/*",
            kFrom8976, kLocal, Kind::RangeMismatch, 0, std::nullopt, Framing::UntilClose, std::nullopt,
            "No Resuming Support",
            failedResume + "\"Content-Range: bytes 8976-9999/*\"). Nothing was written.", Icon::Error },
        { "206 without Content-Range", "HTTP/1.1 206 Partial Content\r\nContent-Length: 1024", kFrom8976,
            kLocal, Kind::RangeMismatch, 0, std::nullopt, Framing::UntilClose, std::nullopt,
            "No Resuming Support", failedResume + "no Content-Range). Nothing was written.", Icon::Error },
        { "206 with an unreadable Content-Range",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: 8976-9999/10000", kFrom8976, kLocal,
            Kind::RangeMismatch, 0, std::nullopt, Framing::UntilClose, std::nullopt, "No Resuming Support",
            failedResume + "\"Content-Range: 8976-9999/10000\"). Nothing was written.", Icon::Error },
        { "206 whose length disagrees with its range",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 8976-9999/10000\r\nContent-Length: 500",
            kFrom8976, kLocal, Kind::RangeMismatch, 0, std::nullopt, Framing::UntilClose, std::nullopt,
            "No Resuming Support",
            failedResume
                + "\"Content-Range: bytes 8976-9999/10000\" with \"Content-Length: 500\"). Nothing was "
                  "written.",
            Icon::Error },
        { "206 with a length that is no number",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 8976-9999/10000\r\nContent-Length: 1024x",
            kFrom8976, kLocal, Kind::Invalid, 0, std::nullopt, Framing::UntilClose, std::nullopt,
            "Download Failed",
            "The server did not send a valid HTTP response: its length (\"Content-Length: 1024x\") is no "
            "number of bytes. Nothing was written.",
            Icon::Error },
        { "the server's file is shorter than the local one",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 8976-9499/9500\r\nContent-Length: 524",
            kFrom8976, kLocal, Kind::LocalFileLonger, 0, std::nullopt, Framing::UntilClose, std::nullopt,
            "Download Failed",
            "The local file (10000 bytes) is longer than the file on the server (9500 bytes). It was left as "
            "it is.",
            Icon::Error },
        { "a resume without rollback, beyond 4 GiB",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes "
            "5000000000-5000000999/5000001000\r\nContent-Length: 1000",
            { true, 5000000000LL }, 5000000000LL, Kind::Accept, 5000000000LL, 5000001000LL,
            Framing::ExactLength, 1000 },
    };
    // For the resume from 8976, a 206 is accepted when Content-Range starts at 8976. Without
    // Content-Length the body length comes from the range: 10999 - 8976 + 1 = 2024, and the grown
    // file gives 19999 - 8976 + 1 = 11024. A 200 means resuming was refused. A range from another
    // offset, one ending early, an unknown '*' total, no range, no "bytes" unit or a range
    // disagreeing with Content-Length is RangeMismatch. A total of 9500 below the local 10000 is
    // LocalFileLonger.
    for (const Case &c : cases) {
        ResponseHeaderReader header;
        // The blank line ends the header; JudgeAnswer judges only a complete one.
        header.feed(QByteArray(c.header) + "\r\n\r\n");
        const AnswerVerdict verdict = JudgeAnswer(header, c.asked, c.localLength);
        // ASSERT ends the whole test at the first wrong kind, since the checks below depend on the
        // kind; the verdict's message is printed to show why.
        ASSERT_EQ(kindName(verdict.kind), std::string(kindName(c.kind))) << c.why << "\n"
                                                                         << verdict.message.toStdString();
        if (c.kind == Kind::Accept) {
            EXPECT_EQ(verdict.bodyOffset, c.offset) << c.why;
            EXPECT_EQ(verdict.totalSize, c.total) << c.why;
            // The framing enum is compared as int so that a mismatch prints as a number.
            EXPECT_EQ(int(verdict.framing), int(c.framing)) << c.why;
            EXPECT_EQ(verdict.bodyLength, c.bodyLength) << c.why;
        } else {
            // The message box the window shows for the end this answer makes.
            const EndPresentation shown
                = presentationOf(TransferEnd::failed(causeOf(verdict.kind), verdict.message));
            // Title and icon come from the cause through presentationOf, while the message checked
            // below is the verdict's own text.
            EXPECT_EQ(shown.title, QString(c.title)) << c.why;
            EXPECT_EQ(verdict.message, c.message) << c.why;
            EXPECT_EQ(int(shown.icon), int(c.icon)) << c.why;
        }
    }
}

TEST(HttpAnswer, AnIncompleteHeaderIsNoAnswer)
{
    ResponseHeaderReader header;
    // The headers lack the closing blank line, so even a valid 200 is judged Invalid.
    header.feed("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n");
    EXPECT_EQ(JudgeAnswer(header, kWhole, 0).kind, Kind::Invalid);
}

TEST(HttpAnswer, TheBodyReaderFollowsTheVerdict)
{
    ResponseHeaderReader header;
    // A 206 without Content-Length: the body length comes from the range, 4999 - 3000 + 1 = 2000
    // bytes.
    header.feed("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 3000-4999/5000\r\n\r\n");
    const AnswerVerdict verdict = JudgeAnswer(header, { true, 3000 }, 3000);
    ASSERT_EQ(verdict.kind, Kind::Accept);
    HttpBodyReader body = verdict.bodyReader();
    QByteArray file;
    // The reader must stop after the 2000 bytes and report Complete, so the trailing junk never
    // reaches the file.
    const QByteArray sent = QByteArray(2000, 'b') + "trailing junk";
    // The sink appends each piece and returns true so that reading goes on.
    EXPECT_EQ(body.feed(sent, [&](QByteArrayView bytes) { return file += bytes, true; }),
        HttpBodyReader::Status::Complete);
    // The resumed file ends at offset + part: 3000 + 2000.
    EXPECT_EQ(verdict.bodyOffset + file.size(), *verdict.totalSize);
}

TEST(HttpAnswer, AChunkedAnswerWithoutLengthEndsAtItsLastChunk)
{
    ResponseHeaderReader header;
    header.feed("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    const AnswerVerdict verdict = JudgeAnswer(header, kWhole, 0);
    ASSERT_EQ(verdict.kind, Kind::Accept);
    HttpBodyReader body = verdict.bodyReader();
    QByteArray file;
    // Two chunks of 5 and 6 bytes give the 11-byte text; the zero-size chunk and its blank line
    // end the body without any length header.
    EXPECT_EQ(body.feed("5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
                  [&](QByteArrayView bytes) { return file += bytes, true; }),
        HttpBodyReader::Status::Complete);
    EXPECT_EQ(file, "hello world");
}

TEST(HttpAnswer, OnlyAServerErrorIsWorthAskingAgain)
{
    struct Case {
        const char *header;
        RequestedRange asked;
        bool retryable;
    };
    // Only the 5xx statuses are retryable, with or without a resume. 4xx answers, a redirect, a
    // 200 to a resume, a 206 from another offset and an unreadable coding are not.
    const Case cases[] = {
        { "HTTP/1.1 500 Internal Server Error", kWhole, true },
        { "HTTP/1.1 502 Bad Gateway", kWhole, true },
        { "HTTP/1.1 503 Service Unavailable", kFrom8976, true },
        { "HTTP/1.1 504 Gateway Timeout", kFrom8976, true },
        { "HTTP/1.1 404 Not Found", kWhole, false },
        { "HTTP/1.1 403 Forbidden", kFrom8976, false },
        { "HTTP/1.1 416 Range Not Satisfiable", kFrom8976, false },
        { "HTTP/1.1 302 Found\r\nLocation: /b", kWhole, false },
        { "HTTP/1.1 200 OK", kFrom8976, false }, // a refused resume
        { "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 9000-9999/10000", kFrom8976, false },
        { "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip", kWhole, false },
    };
    for (const Case &c : cases) {
        ResponseHeaderReader header;
        header.feed(QByteArray(c.header) + "\r\n\r\n");
        // kLocal is passed for every row; it matters only to the resume rows.
        EXPECT_EQ(JudgeAnswer(header, c.asked, kLocal).retryable, c.retryable) << c.header;
    }
}

TEST(HttpAnswer, AResumeContinuesOnlyTheVersionThePartCameFrom)
{
    using platform::file::FileValidators;
    // The three FileValidators values are tag, date and length; etagged knows all three, dated has
    // no tag and unknown knows nothing.
    const FileValidators etagged { "\"v1\"", "Tue, 15 Dec 2026 10:00:00 GMT", 10000 };
    const FileValidators dated { {}, "Tue, 15 Dec 2026 10:00:00 GMT", 10000 };
    const FileValidators unknown {};
    const QByteArray part = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 8976-9999/10000\r\n";
    struct Case {
        const char *why;
        QByteArray header;
        FileValidators asked;
        Kind kind;
    };
    // A 206 is accepted when its tag and date equal those sent, or when it names none. Another
    // tag, the same tag made weak, another date, or a total other than the known length is
    // Changed. With nothing known, a grown file is accepted. A 200 to a request that named a
    // version is Changed unless its tag equals the one sent, which is then ResumeRefused. Without
    // validators a 200 is ResumeRefused.
    const Case cases[] = {
        { "the same tag and date", part + "ETag: \"v1\"\r\nLast-Modified: Tue, 15 Dec 2026 10:00:00 GMT",
            etagged, Kind::Accept },
        { "a part that names no validator", part, etagged, Kind::Accept },
        { "another tag", part + "ETag: \"v2\"", etagged, Kind::Changed },
        { "the tag made weak", part + "ETag: W/\"v1\"", etagged, Kind::Changed },
        { "another date", part + "Last-Modified: Wed, 16 Dec 2026 10:00:00 GMT", dated, Kind::Changed },
        { "another total",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 8976-10999/11000\r\nETag: \"v1\"", etagged,
            Kind::Changed },
        { "a file that grew, version unknown",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 8976-10999/11000", unknown, Kind::Accept },
        // The whole file in answer to If-Range: the server has another version.
        { "200 to If-Range with a tag", "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\nETag: \"v2\"", etagged,
            Kind::Changed },
        { "200 to If-Range with a date", "HTTP/1.1 200 OK\r\nContent-Length: 10000", dated, Kind::Changed },
        { "200 without If-Range", "HTTP/1.1 200 OK\r\nContent-Length: 10000", unknown, Kind::ResumeRefused },
        // The same version whole: a server that ignores ranges, not a changed file.
        { "200 of the version If-Range named", "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\nETag: \"v1\"",
            etagged, Kind::ResumeRefused },
    };
    for (const Case &c : cases) {
        ResponseHeaderReader header;
        header.feed(c.header + "\r\n\r\n");
        // The third value of the range carries the validators that the request named.
        const AnswerVerdict verdict = JudgeAnswer(header, { true, 8976, c.asked }, kLocal);
        EXPECT_STREQ(kindName(verdict.kind), kindName(c.kind)) << c.why;
        if (c.kind == Kind::Changed) {
            // An empty message is enough here since only the title is checked; the verdict's own
            // message is checked next.
            EXPECT_EQ(presentationOf(TransferEnd::failed(causeOf(verdict.kind), {})).title,
                QStringLiteral("File Changed"))
                << c.why;
            EXPECT_EQ(verdict.message,
                QStringLiteral("The file on the server has changed since the partial download."))
                << c.why;
        }
    }
}

TEST(HttpAnswer, AnAnswerNamesTheVersionItCarries)
{
    struct Case {
        const char *why;
        const char *header;
        RequestedRange asked;
        platform::file::FileValidators expected;
    };
    // The tag is kept only when strong, and a weak tag yields none. The length comes from
    // Content-Length, or for a 206 from the total of its Content-Range; without either it is
    // nullopt.
    const Case cases[] = {
        { "a strong tag, a date and a length",
            "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nETag: \"abc\"\r\nLast-Modified: Mon, 14 Dec 2026 "
            "08:00:00 GMT",
            kWhole, { "\"abc\"", "Mon, 14 Dec 2026 08:00:00 GMT", 10 } },
        { "a weak tag identifies no bytes", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nETag: W/\"abc\"",
            kWhole, { {}, {}, 10 } },
        { "no length", "HTTP/1.1 200 OK\r\nETag: \"abc\"", kWhole, { "\"abc\"", {}, std::nullopt } },
        { "a part: the total of its range",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 8976-9999/10000\r\nETag: \"p\"", kFrom8976,
            { "\"p\"", {}, 10000 } },
    };
    for (const Case &c : cases) {
        ResponseHeaderReader header;
        header.feed(QByteArray(c.header) + "\r\n\r\n");
        const AnswerVerdict verdict = JudgeAnswer(header, c.asked, kLocal);
        ASSERT_EQ(verdict.kind, Kind::Accept) << c.why;
        EXPECT_EQ(verdict.validators.etag, c.expected.etag) << c.why;
        EXPECT_EQ(verdict.validators.lastModified, c.expected.lastModified) << c.why;
        EXPECT_EQ(verdict.validators.length, c.expected.length) << c.why;
    }
}

TEST(HttpAnswer, APieceIsExactlyTheRangeAskedOfTheSizeKnownAndAnOpenRangeTellsRangesAreTaken)
{
    struct Case {
        const char *why;
        const char *header;
        RequestedRange asked;
        Kind kind;
        bool acceptsRanges = false;
        qint64 offset = 0;
        std::optional<qint64> bodyLength = std::nullopt;
    };
    // The piece 4000-5999 of a 10,000-byte file whose first answer named "v1".
    const RequestedRange piece { true, 4000, { "\"v1\"", {}, 10000 }, 6000 };
    // No resume and offset 0, with the last flag set: the open range is met either by the whole
    // file as a 206 or by a 200.
    const RequestedRange openRange { false, 0, {}, 0, true };
    // The piece must start at 4000 and end at 5999 exactly, giving a body of 2000 bytes. Another
    // total or tag is Changed, and a 200 follows the same tag rule as for resumes. For the open
    // range, a full 206 is accepted with ranges taken and a partial one is a mismatch. A 200
    // counts ranges only when Accept-Ranges says bytes. A 416 with total 0 to the open range is an
    // empty file of length 0. Any other 416 is Refused.
    const Case cases[] = {
        { "the piece asked",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 4000-5999/10000\r\nETag: \"v1\"", piece,
            Kind::Accept, true, 4000, 2000 },
        { "a piece that runs on to the end",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 4000-9999/10000\r\nETag: \"v1\"", piece,
            Kind::RangeMismatch },
        { "a piece that starts elsewhere",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 4001-5999/10000\r\nETag: \"v1\"", piece,
            Kind::RangeMismatch },
        { "a piece of a file of another size",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 4000-5999/10001\r\nETag: \"v1\"", piece,
            Kind::Changed },
        { "a piece of another version",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 4000-5999/10000\r\nETag: \"v2\"", piece,
            Kind::Changed },
        { "the whole of another version, If-Range heard",
            "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\nETag: \"v2\"", piece, Kind::Changed },
        { "the whole of the same version: no ranges after all",
            "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\nETag: \"v1\"", piece, Kind::ResumeRefused },
        { "the whole file for the open range",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-9999/10000", openRange, Kind::Accept,
            true, 0, 10000 },
        { "a part of it for the open range",
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-4999/10000", openRange,
            Kind::RangeMismatch },
        { "a 200 for the open range, ranges said",
            "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\nAccept-Ranges: bytes", openRange, Kind::Accept, true,
            0, 10000 },
        { "a 200 for the open range, no ranges said", "HTTP/1.1 200 OK\r\nContent-Length: 10000", openRange,
            Kind::Accept, false, 0, 10000 },
        { "ranges refused in words", "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\nAccept-Ranges: none",
            kWhole, Kind::Accept, false, 0, 10000 },
        { "a part nobody asked for", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-9999/10000",
            kWhole, Kind::Invalid },
        { "an empty file has no byte 0 for the open range",
            "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */0\r\nContent-Length: 180",
            openRange, Kind::Accept, false, 0, 0 },
        { "a 416 for a file with bytes is a refusal",
            "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */500", openRange, Kind::Refused },
        { "a 416 nobody caused is a refusal",
            "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */0", kWhole, Kind::Refused },
    };
    for (const Case &c : cases) {
        ResponseHeaderReader header;
        header.feed(QByteArray(c.header) + "\r\n\r\n");
        // A file being overwritten may be longer than the new one: no part of it counts.
        const AnswerVerdict verdict = JudgeAnswer(header, c.asked, c.asked.resume ? 4000 : 20000);
        ASSERT_EQ(kindName(verdict.kind), std::string(kindName(c.kind))) << c.why << "\n"
                                                                         << verdict.message.toStdString();
        // Only accepted verdicts carry acceptsRanges, offset and body length worth checking.
        if (c.kind != Kind::Accept)
            continue;
        // Whether the verdict reports ranges taken: only a full 206 or an Accept-Ranges: bytes
        // header sets it in these rows.
        EXPECT_EQ(verdict.acceptsRanges, c.acceptsRanges) << c.why;
        EXPECT_EQ(verdict.bodyOffset, c.offset) << c.why;
        EXPECT_EQ(verdict.bodyLength, c.bodyLength) << c.why;
    }
}
