#include "HttpAnswer.h"

#include "DownloadWriter.h"
#include "http/HttpHeaderFields.h"

#include <QStringList>

namespace http {
namespace {

using Kind = AnswerVerdict::Kind;
using platform::file::FileValidators;

// Field values go into a message box: keep them short and printable.
QString quoted(QByteArrayView field, const QByteArray &value)
{
    QString text = QString::fromLatin1(field) + QStringLiteral(": ") + QString::fromLatin1(value.left(200));
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    }
    return QLatin1Char('"') + text + QLatin1Char('"');
}

AnswerVerdict failure(Kind kind, const QString &message)
{
    AnswerVerdict verdict;
    verdict.kind = kind;
    verdict.message = message;
    return verdict;
}

AnswerVerdict invalid(
    const QString &message = QStringLiteral("The server did not send a valid HTTP response."))
{
    return failure(Kind::Invalid, message);
}

AnswerVerdict notFound()
{
    static const QString message = QStringList {
        QStringLiteral("The file requested was not found on the server!"),
        QString(),
        QStringLiteral("Possible Reasons:"),
        QStringLiteral("- File Does Not Exist On Server"),
        QStringLiteral("- URL Given Was Script And Data Returned Was Invalid"),
        QStringLiteral("- URL Entered Was Incorrect"),
        QStringLiteral("- Server Is Excessively Busy"),
        QString(),
        QStringLiteral("You may reattempt to download.  If its still failure then most likely invalid url."),
    }.join(QStringLiteral("\r\n"));
    return failure(Kind::NotFound, message);
}

AnswerVerdict refused(const ResponseHeaderReader &header)
{
    AnswerVerdict verdict = failure(
        Kind::Refused, QStringLiteral("The server refused the download:\r\n%1").arg(header.statusLine()));
    // A server error says nothing about the file: overloaded, restarting, a gateway whose
    // upstream is away. A 4xx is about the request itself and comes again as it is.
    verdict.retryable = header.statusCode() >= 500 && header.statusCode() <= 599;
    return verdict;
}

AnswerVerdict rangeMismatch(const RequestedRange &asked, const QString &sent)
{
    const QString askedText = asked.end > 0
        ? QStringLiteral("bytes %1 to %2").arg(asked.start).arg(asked.end - 1)
        : QStringLiteral("from byte %1").arg(asked.start);
    return failure(Kind::RangeMismatch,
        QStringLiteral("The server's answer does not continue the file where it was asked to (asked "
                       "%1, it sent %2). Nothing was written.")
            .arg(askedText, sent));
}

// An empty file has no first byte to send: a server that takes ranges answers the open
// range with 416 and its size (RFC 9110 section 15.5.17).
bool emptyFileAnswer(const QByteArray &header)
{
    const std::optional<QByteArray> range = FieldValue(header, "Content-Range");
    return range && range->simplified().toLower() == "bytes */0";
}

bool saysAcceptRanges(const QByteArray &header)
{
    for (const QByteArray &value : FieldValues(header, "Accept-Ranges")) {
        for (const QByteArray &unit : value.split(',')) {
            if (unit.trimmed().compare("bytes", Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

AnswerVerdict changed()
{
    return failure(Kind::Changed, DownloadWriter::changedMessage());
}

// A length that is no number of bytes makes the body's end unknowable: reading on to the
// close could pass a short file as whole, so the answer is refused.
std::optional<AnswerVerdict> badLength(const QByteArray &header, ContentLength::Kind kind)
{
    const QString field = quoted("Content-Length", FieldValues(header, "Content-Length").join(", "));
    if (kind == ContentLength::Kind::Invalid)
        return invalid(QStringLiteral("The server did not send a valid HTTP response: its length (%1) is "
                                      "no number of bytes. Nothing was written.")
                           .arg(field));
    if (kind == ContentLength::Kind::TooLarge)
        return invalid(QStringLiteral("The server did not send a valid HTTP response: it gives the file a "
                                      "length no file can have (%1). Nothing was written.")
                           .arg(field));
    return std::nullopt;
}

// Only a strong entity tag names one exact sequence of bytes (RFC 9110 section 8.8.3); a
// weak one may stay when the bytes change, so it proves nothing about a resumed part.
FileValidators validatorsOf(const QByteArray &header, std::optional<qint64> length)
{
    FileValidators validators;
    const QByteArray etag = FieldValue(header, "ETag").value_or(QByteArray());
    if (etag.startsWith('"'))
        validators.etag = etag;
    validators.lastModified = FieldValue(header, "Last-Modified").value_or(QByteArray());
    validators.length = length;
    return validators;
}

// The answer names another version than the one the part on disk came from. A validator
// the answer leaves out proves nothing either way; the bytes compared still decide then.
bool otherVersion(const QByteArray &header, const FileValidators &asked, std::optional<qint64> length)
{
    const std::optional<QByteArray> etag = FieldValue(header, "ETag");
    const std::optional<QByteArray> date = FieldValue(header, "Last-Modified");
    return (!asked.etag.isEmpty() && etag && *etag != asked.etag)
        || (!asked.lastModified.isEmpty() && date && *date != asked.lastModified)
        || (asked.length && length && *length != *asked.length);
}

// The answer names the version asked for by the validator If-Range carried.
bool sameVersion(const QByteArray &header, const FileValidators &asked)
{
    if (!asked.etag.isEmpty())
        return FieldValue(header, "ETag") == asked.etag;
    return FieldValue(header, "Last-Modified") == asked.lastModified;
}

// Transfer-Encoding wins over Content-Length (RFC 9112 section 6.3). Chunked is the one
// coding we take off; any other would put encoded bytes into the file, so it is refused.
struct Framing {
    bool chunked = false;
    std::optional<QByteArray> unsupported;
};
Framing framingOf(const QByteArray &header)
{
    const QList<QByteArray> values = FieldValues(header, "Transfer-Encoding");
    if (values.isEmpty())
        return {};
    QList<QByteArray> codings;
    for (const QByteArray &value : values) {
        for (const QByteArray &coding : value.split(','))
            codings.append(coding.trimmed().toLower());
    }
    codings.removeAll("identity");
    if (codings.isEmpty())
        return {};
    if (codings == QList<QByteArray> { "chunked" })
        return { true, std::nullopt };
    return { false, values.join(", ") };
}

AnswerVerdict accept(
    qint64 offset, std::optional<qint64> total, const Framing &framing, std::optional<qint64> length)
{
    AnswerVerdict verdict;
    verdict.kind = Kind::Accept;
    verdict.bodyOffset = offset;
    verdict.totalSize = total;
    if (framing.chunked) {
        verdict.framing = HttpBodyReader::Framing::Chunked;
        verdict.bodyLength = length;
    } else if (length) {
        verdict.framing = HttpBodyReader::Framing::ExactLength;
        verdict.bodyLength = length;
    }
    return verdict;
}

AnswerVerdict judgeResumedPart(
    const QByteArray &header, const RequestedRange &asked, qint64 localFileLength, const Framing &framing)
{
    const std::optional<QByteArray> rangeText = FieldValue(header, "Content-Range");
    if (!rangeText)
        return rangeMismatch(asked, QStringLiteral("no Content-Range"));
    const std::optional<ContentRange> range = ParseContentRange(*rangeText);
    // The part must be exactly the one asked for: from the start asked to the end asked, or
    // for an open request to the last byte of a file whose size the server names.
    if (!range || !range->total || range->first != asked.start
        || range->last != (asked.end > 0 ? asked.end : *range->total) - 1)
        return rangeMismatch(asked, quoted("Content-Range", *rangeText));
    const qint64 partLength = range->last - range->first + 1;
    if (!framing.chunked) {
        const ContentLength length = ReadContentLength(header);
        if (auto bad = badLength(header, length.kind))
            return *bad;
        if (length.kind == ContentLength::Kind::Length && length.value != partLength)
            return rangeMismatch(asked,
                quoted("Content-Range", *rangeText) + QStringLiteral(" with ")
                    + quoted("Content-Length", FieldValues(header, "Content-Length").join(", ")));
    }
    if (otherVersion(header, asked.validators, range->total))
        return changed();
    if (*range->total < localFileLength)
        return failure(Kind::LocalFileLonger,
            QStringLiteral("The local file (%1 bytes) is longer than the file on the server (%2 bytes). "
                           "It was left as it is.")
                .arg(localFileLength)
                .arg(*range->total));
    AnswerVerdict verdict = accept(range->first, range->total, framing, partLength);
    verdict.validators = validatorsOf(header, range->total);
    verdict.acceptsRanges = true;
    return verdict;
}

} // namespace

HttpBodyReader AnswerVerdict::bodyReader() const
{
    return HttpBodyReader(framing, bodyLength);
}

AnswerVerdict JudgeAnswer(
    const ResponseHeaderReader &header, const RequestedRange &asked, qint64 localFileLength)
{
    const int status = header.statusCode();
    if (!header.isComplete() || status < 100 || status > 999)
        return invalid();
    if (status == 404)
        return notFound();

    const Framing framing = framingOf(header.header());
    const auto checkedFraming = [&]() -> std::optional<AnswerVerdict> {
        if (framing.unsupported)
            return invalid(
                QStringLiteral("The server sent the file in a coding this program cannot read (%1). "
                               "Nothing was written.")
                    .arg(quoted("Transfer-Encoding", *framing.unsupported)));
        return std::nullopt;
    };

    if (asked.resume) {
        // The server sends the whole file when the version If-Range named is no longer the
        // one it has (RFC 9110 section 13.1.5); only when it names that same version is it a
        // server that ignores ranges.
        if (status == 200 && !IfRangeValue(asked.validators).isEmpty()
            && !sameVersion(header.header(), asked.validators))
            return changed();
        if (status == 200)
            return failure(Kind::ResumeRefused, QStringLiteral("Server did not accept resuming."));
        if (status != 206)
            return refused(header);
        if (auto bad = checkedFraming())
            return *bad;
        return judgeResumedPart(header.header(), asked, localFileLength, framing);
    }

    // A part of a file that nobody asked for cannot be placed in it; the open range a fresh
    // request asked for must be the whole file.
    if (status == 206 && asked.openRange) {
        if (auto bad = checkedFraming())
            return *bad;
        return judgeResumedPart(header.header(), { true, 0, {} }, 0, framing);
    }
    if (status == 206)
        return invalid();
    if (status == 416 && asked.openRange && emptyFileAnswer(header.header()))
        return accept(0, 0, {}, 0);
    if (status < 200 || status > 299)
        return refused(header);
    if (auto bad = checkedFraming())
        return *bad;
    // Content-Length means nothing beside chunked framing (RFC 9112 section 6.3).
    const ContentLength length = framing.chunked ? ContentLength {} : ReadContentLength(header.header());
    if (auto bad = badLength(header.header(), length.kind))
        return *bad;
    const std::optional<qint64> size
        = length.kind == ContentLength::Kind::Length ? std::optional<qint64>(length.value) : std::nullopt;
    AnswerVerdict verdict = accept(0, size, framing, size);
    verdict.validators = validatorsOf(header.header(), size);
    verdict.acceptsRanges = saysAcceptRanges(header.header());
    return verdict;
}

TransferCause causeOf(AnswerVerdict::Kind kind)
{
    using Kind = AnswerVerdict::Kind;
    switch (kind) {
    case Kind::NotFound:
        return TransferCause::NotFound;
    case Kind::Refused:
        return TransferCause::Refused;
    case Kind::ResumeRefused:
    case Kind::RangeMismatch:
        return TransferCause::ResumeRefused;
    case Kind::LocalFileLonger:
        return TransferCause::LocalFileLonger;
    case Kind::Changed:
        return TransferCause::FileChanged;
    case Kind::Accept:
    case Kind::Invalid:
        break;
    }
    return TransferCause::Invalid;
}

} // namespace http
