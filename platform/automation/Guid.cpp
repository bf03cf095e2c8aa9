/*
 * Converts GUIDs between their braced text form and the four-field record, and supplies equality
 * and Qt hashing. parse reads the 36-character text two hex digits at a time into 16 bytes and
 * packs them into the fields. toString pads each field back out in upper case. fromString wraps
 * parse for literals and throws, as IID_IClassFactory's initializer relies on.
 */
#include "Guid.h"

#include <QHash>

#include <stdexcept>

namespace platform::automation {

const Guid IID_IClassFactory = Guid::fromString(u"{00000001-0000-0000-C000-000000000046}");

namespace {

int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    // A negative result marks a non-hex character, and parse then rejects the whole text.
    return -1;
}

} // namespace

std::optional<Guid> Guid::parse(QStringView text)
{
    text = text.trimmed();
    // Braces come off only as a matching pair; "{abc" keeps its brace and then fails the length
    // check.
    if (text.startsWith(u'{') && text.endsWith(u'}'))
        text = text.mid(1, text.size() - 2);
    // 8-4-4-4-12 hex digits.
    if (text.size() != 36)
        return std::nullopt;
    std::uint8_t bytes[16] = {};
    int byte = 0;
    // Dashes must sit at 8, 13, 18 and 23, and every other step reads two digits, so the 32 digits
    // fill exactly 16 bytes; for example, "1A" becomes 0x1A.
    for (qsizetype i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != u'-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[byte++] = std::uint8_t(high << 4 | low);
        i += 2;
    }
    Guid guid;
    // Bytes are packed most significant first, so the text 12345678 gives data1 0x12345678.
    guid.data1 = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8
        | bytes[3];
    guid.data2 = std::uint16_t(bytes[4] << 8 | bytes[5]);
    guid.data3 = std::uint16_t(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i)
        guid.data4[i] = bytes[8 + i];
    return guid;
}

Guid Guid::fromString(QStringView text)
{
    const auto guid = parse(text);
    if (!guid)
        throw std::invalid_argument("malformed GUID literal: " + text.toString().toStdString());
    return *guid;
}

QString Guid::toString() const
{
    auto hex = [](std::uint64_t value, int digits) {
        return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
    };
    QString text = QLatin1Char('{') + hex(data1, 8) + QLatin1Char('-') + hex(data2, 4) + QLatin1Char('-')
        + hex(data3, 4) + QLatin1Char('-') + hex(data4[0], 2) + hex(data4[1], 2) + QLatin1Char('-');
    for (int i = 2; i < 8; ++i)
        text += hex(data4[i], 2);
    return text + QLatin1Char('}');
}

bool Guid::isNull() const
{
    return *this == Guid {};
}

bool operator==(const Guid &a, const Guid &b)
{
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3)
        return false;
    for (int i = 0; i < 8; ++i) {
        if (a.data4[i] != b.data4[i])
            return false;
    }
    return true;
}

size_t qHash(const Guid &guid, size_t seed) noexcept
{
    // Hashes the same fields that equality compares, so equal GUIDs hash alike.
    return qHashMulti(seed, guid.data1, guid.data2, guid.data3,
        QByteArrayView(reinterpret_cast<const char *>(guid.data4), 8));
}

} // namespace platform::automation
