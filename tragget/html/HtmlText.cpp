/*
 * Turns page bytes into text and expands the character references in attribute values, as the scan
 * needs before resolving an address. detectEncoding chooses UTF-8 when the whole page is valid
 * UTF-8, and windows-1252 otherwise. decodeText then maps each byte, using the table for 0x80 to
 * 0x9F. decodeAttributeReferences walks each "&": numeric references go through appendCodePoint,
 * and named ones through matchNamed's binary search of kNamedReferences. Any reference that cannot
 * be matched stays as written.
 */
#include "HtmlText.h"

#include "HtmlEntities.h"

#include <algorithm>
#include <cstring>

namespace tragget::html {

namespace {

// windows-1252's characters for the bytes 0x80 to 0x9F; the five it leaves undefined stand
// for the code point of the same number, as in browsers.
constexpr char16_t kWindows1252High[32] = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

bool isAsciiAlphanumeric(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    // The "| 0x20" folds upper-case hex letters into lower case, so 'C' and 'c' both give 12.
    // Callers check the digit first.
    return u <= '9' ? u - '0' : (u | 0x20) - 'a' + 10;
}

void appendCodePoint(QString &out, char32_t code)
{
    // Zero, values beyond Unicode and surrogate values all become U+FFFD.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        out += QChar(0xFFFD);
        return;
    }
    // Numeric references from 0x80 to 0x9F are read as windows-1252 bytes would be: "&#150;" gives
    // the same character as the byte 0x96.
    if (code >= 0x80 && code <= 0x9F) {
        out += QChar(kWindows1252High[code - 0x80]);
        return;
    }
    out += QString::fromUcs4(&code, 1);
}

// The longest named reference at the start of text (which follows an "&"): its entry and
// the characters it takes, or null.
const NamedReference *matchNamed(QStringView text, qsizetype *taken)
{
    // The longest name has 32 characters with its ";".
    char name[40];
    qsizetype length = 0;
    // Stops at 32 characters, the longest name, so the 40-byte buffer always has room for ";" and
    // the terminator.
    while (length < text.size() && length < 32 && isAsciiAlphanumeric(text[length])) {
        name[length] = char(text[length].unicode());
        ++length;
    }
    const bool semicolon = length < text.size() && text[length] == u';';
    const auto find = [](const char *key) -> const NamedReference * {
        const NamedReference *end = kNamedReferences + kNamedReferenceCount;
        const NamedReference *found = std::lower_bound(kNamedReferences, end, key,
            [](const NamedReference &entry, const char *k) { return std::strcmp(entry.name, k) < 0; });
        return found != end && std::strcmp(found->name, key) == 0 ? found : nullptr;
    };
    // A name directly followed by ";" is tried with its ";" first; "&amp;" then takes 4
    // characters.
    if (semicolon) {
        name[length] = ';';
        name[length + 1] = '\0';
        if (const NamedReference *entry = find(name)) {
            *taken = length + 1;
            return entry;
        }
    }
    // The legacy names that stand without ";" are all a prefix of what follows.
    for (qsizetype n = length; n > 0; --n) {
        name[n] = '\0';
        if (const NamedReference *entry = find(name)) {
            *taken = n;
            return entry;
        }
    }
    return nullptr;
}

} // namespace

PageEncoding detectEncoding(QByteArrayView page)
{
    // A single invalid sequence anywhere sends the whole page to windows-1252.
    return page.isValidUtf8() ? PageEncoding::Utf8 : PageEncoding::Windows1252;
}

QString decodeText(QByteArrayView bytes, PageEncoding encoding)
{
    if (encoding == PageEncoding::Utf8)
        return QString::fromUtf8(bytes);
    // In windows-1252 each byte gives exactly one UTF-16 unit, so the text is sized up front and
    // filled in place.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = value >= 0x80 && value <= 0x9F ? QChar(kWindows1252High[value - 0x80]) : QChar(value);
    }
    return text;
}

QString decodeAttributeReferences(const QString &value)
{
    qsizetype amp = value.indexOf(u'&');
    if (amp < 0)
        return value;
    QString out;
    out.reserve(value.size());
    qsizetype from = 0;
    // from always points just past what has been copied, and each search for the next "&" resumes
    // there.
    for (; amp >= 0; amp = value.indexOf(u'&', from)) {
        out += QStringView(value).mid(from, amp - from);
        from = amp + 1;
        const QStringView rest = QStringView(value).mid(from);
        if (rest.startsWith(u'#')) {
            // "&#x" with no hex digit after it counts as having no digits, so the text stays as
            // written.
            const bool hex = rest.size() > 1 && (rest[1] == u'x' || rest[1] == u'X');
            qsizetype i = hex ? 2 : 1;
            const qsizetype digitsStart = i;
            char32_t code = 0;
            while (i < rest.size()
                && (hex ? isHexDigit(rest[i]) : rest[i].isDigit() && rest[i].unicode() < 128)) {
                const int digit = digitValue(rest[i]);
                // Once code passes 0x10FFFF it stops growing, so a long run of digits cannot
                // overflow and still ends as U+FFFD.
                if (code <= 0x10FFFF)
                    code = code * (hex ? 16 : 10) + char32_t(digit);
                ++i;
            }
            if (i == digitsStart) {
                out += u'&'; // "&#" without digits stays as written
                continue;
            }
            // The closing ";" is optional: "&#65" and "&#65;" both give "A".
            if (i < rest.size() && rest[i] == u';')
                ++i;
            appendCodePoint(out, code);
            from += i;
            continue;
        }
        qsizetype taken = 0;
        const NamedReference *entry = matchNamed(rest, &taken);
        // A match without ";" that is followed by "=" or a letter or digit is left as written.
        // This keeps intact a query parameter whose name merely begins with a reference name.
        const bool legacyBeforeText = entry && rest[taken - 1] != u';' && taken < rest.size()
            && (rest[taken] == u'=' || isAsciiAlphanumeric(rest[taken]));
        if (!entry || legacyBeforeText) {
            out += u'&';
            continue;
        }
        // The value ends with a zero and may hold more than one code point.
        for (const char32_t *c = entry->value; *c; ++c)
            out += QString::fromUcs4(c, 1);
        from += taken;
    }
    // Copies the text after the last "&" that was handled.
    out += QStringView(value).mid(from);
    return out;
}

} // namespace tragget::html
