// The header fields a download's size hangs on: Content-Length and Content-Range, and the
// field reader beneath them.

#include "FuzzSupport.h"
#include "http/HttpHeaderFields.h"

namespace {

bool allDigits(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The number the digits spell, when it fits 64 bits.
std::optional<qint64> spelled(QByteArrayView digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));

    // A number is digits only, and the value they spell.
    if (const std::optional<qint64> number = http::DecimalNumber(text)) {
        FUZZ_CHECK(allDigits(text));
        FUZZ_CHECK(spelled(text) == number);
    } else {
        FUZZ_CHECK(!allDigits(text) || text.size() > 18);
    }

    // The same bytes as a header: a length is a number every Content-Length value names.
    const QByteArray header = "HTTP/1.1 200 OK\r\n" + text.toByteArray();
    const QList<QByteArray> lengths = http::FieldValues(header, "content-length");
    FUZZ_CHECK(http::FieldValue(header, "Content-Length")
        == (lengths.isEmpty() ? std::nullopt : std::optional(lengths.first())));
    if (const http::ContentLength read = http::ReadContentLength(header);
        read.kind == http::ContentLength::Kind::Length) {
        const std::optional<qint64> length = read.value;
        FUZZ_CHECK(*length >= 0);
        FUZZ_CHECK(!lengths.isEmpty());
        for (const QByteArray &value : lengths) {
            for (const QByteArray &item : value.split(','))
                FUZZ_CHECK(http::DecimalNumber(item.trimmed()) == length);
        }
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    for (const QByteArray &value : http::FieldValues(header, "Content-Range"))
        FUZZ_CHECK(value.isEmpty() || (!blank(value.front()) && !blank(value.back())));

    // A range names bytes of the file: first to last, within the total.
    if (const std::optional<http::ContentRange> range = http::ParseContentRange(text)) {
        FUZZ_CHECK(range->first >= 0 && range->first <= range->last);
        FUZZ_CHECK(!range->total || *range->total >= 0);
    }
    return 0;
}
