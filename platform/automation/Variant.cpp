/*
 * Implements Variant's coercions, its literal form and its equality. Every integer conversion goes
 * through integerOf, which checks the target range and rounds numeric text half to even. An object
 * is coerced by reading its default member through Dispatch and coercing the value that comes
 * back, so the same rules apply again. toLiteral and fromLiteral are a pair, with escapeText and
 * unescapeText handling the quoted text form. Every failure throws AutomationError through the two
 * noreturn helpers below: TypeMismatch or Overflow.
 */
#include "Variant.h"

#include "AutomationError.h"
#include "Dispatch.h"

#include <cmath>
#include <limits>

namespace platform::automation {

namespace {

[[noreturn]] void typeMismatch()
{
    throw AutomationError::standard(errors::TypeMismatch);
}

[[noreturn]] void overflow()
{
    throw AutomationError::standard(errors::Overflow);
}

// Text read as a number the way Automation's coercion reads it: decimal with optional
// sign, fraction and exponent, or "&H" hex (up to four digits a 16-bit pattern, up to
// eight a 32-bit one, as the language's literals are).
double numberFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The prefix is matched in any case, so "&h1f" reads as 31, the same as "&H1F".
    if (trimmed.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        const QString digits = trimmed.mid(2);
        bool ok = false;
        const qulonglong value = digits.toULongLong(&ok, 16);
        // The sign and empty checks reject "&H" alone and "&H-1" instead of taking whatever
        // toULongLong makes of them.
        if (!ok || digits.isEmpty() || digits.startsWith(u'+') || digits.startsWith(u'-'))
            typeMismatch();
        // The digit count picks the width, so high bits become negative: "&HFFFF" gives -1, while
        // "&H0FFFF" has five digits and gives 65535.
        if (digits.size() <= 4)
            return std::int16_t(std::uint16_t(value));
        if (digits.size() <= 8)
            return std::int32_t(std::uint32_t(value));
        // Nine or more hex digits do not fit even a 32-bit pattern.
        overflow();
    }
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // A text that parses as infinity or NaN is treated like one that does not parse at all.
    if (!ok || !std::isfinite(value))
        typeMismatch();
    return value;
}

// Rounds half to even, as Automation's integer coercion does, and checks the range.
std::int32_t roundToRange(double value, double low, double high)
{
    // In the default rounding mode nearbyint rounds half to even: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // The check is made after rounding, so for Int16 32767.4 fits while 32767.5 rounds to 32768
    // and overflows.
    if (rounded < low || rounded > high)
        overflow();
    // The cast cannot overflow, because the value was just checked against a range inside int32.
    return std::int32_t(rounded);
}

// The value behind an object's default member, for coercing an object to a scalar.
Variant defaultValueOf(const std::shared_ptr<Unknown> &object)
{
    auto dispatch = std::dynamic_pointer_cast<Dispatch>(object);
    // A null object (Nothing) or one that is not a Dispatch finds no member and ends in
    // TypeMismatch.
    const MemberInfo *member
        = dispatch ? dispatch->typeInfo().find(dispids::Value, InvokeKind::PropertyGet) : nullptr;
    // A default member that needs arguments (a collection's Item) gives no value.
    if (!member || member->requiredParamCount() > 0)
        typeMismatch();
    return dispatch->get(dispids::Value);
}

std::int32_t integerOf(const Variant &v, double low, double high)
{
    switch (v.type()) {
    case Variant::Type::Empty:
        return 0;
    case Variant::Type::Bool:
        // Any non-zero raw boolean gives -1, so a raw 1 from fromVariantBool converts to -1.
        return v.toBool() ? -1 : 0;
    case Variant::Type::Int16:
    case Variant::Type::Int32: {
        // For these two types toInt32 returns the stored value directly, so this does not recurse.
        const std::int32_t value = v.toInt32();
        // This narrows already-stored integers, for example an Int32 of 40000 asked for as Int16
        // overflows.
        if (value < low || value > high)
            overflow();
        return value;
    }
    case Variant::Type::Text:
        return roundToRange(numberFromText(v.toText()), low, high);
    case Variant::Type::Object:
        // If the default member returns another object, integerOf coerces that one in turn.
        return integerOf(defaultValueOf(v.toObject()), low, high);
    }
    // Reached only for a type value outside the cases above.
    typeMismatch();
}

QString escapeText(const QString &text)
{
    QString out;
    // The reserve covers only the two quotes; each escape makes the result longer than this.
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            // Other control characters and DEL become two lowercase hex digits, for example 0x07
            // becomes \x07. Characters from 0x80 up are kept as they are.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

std::optional<QString> unescapeText(QStringView literal)
{
    // A lone quote (size 1) is rejected here, because its opening and closing quote would be the
    // same character.
    if (literal.size() < 2 || !literal.startsWith(u'"') || !literal.endsWith(u'"'))
        return std::nullopt;
    const QStringView body = literal.mid(1, literal.size() - 2);
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == u'"')
            return std::nullopt; // an unescaped quote inside: not one literal
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash at the end of the body has nothing to escape, so "ab\" is rejected.
        if (++i >= body.size())
            return std::nullopt;
        switch (body[i].unicode()) {
        case u'"':
            out += u'"';
            break;
        case u'\\':
            out += u'\\';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        case u'x': {
            // Two hex digits must follow the x; "\x7" is rejected.
            if (i + 2 >= body.size())
                return std::nullopt;
            bool ok = false;
            const uint code = body.mid(i + 1, 2).toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
            // Two hex digits give a code no greater than 0xFF, the same range escapeText writes.
            out += QChar(char16_t(code));
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

// True is stored as -1, VARIANT_BOOL's form, not as 1.
Variant::Variant(bool value)
    : m_type(Type::Bool)
    , m_int(value ? -1 : 0)
{
}

Variant::Variant(std::int16_t value)
    : m_type(Type::Int16)
    , m_int(value)
{
}

Variant::Variant(std::int32_t value)
    : m_type(Type::Int32)
    , m_int(value)
{
}

Variant::Variant(const QString &text)
    : m_type(Type::Text)
    , m_text(text)
{
}

Variant::Variant(const char *text)
    : m_type(Type::Text)
    , m_text(QString::fromUtf8(text))
{
}

Variant::Variant(std::shared_ptr<Unknown> object)
    : m_type(Type::Object)
    , m_object(std::move(object))
{
}

Variant Variant::fromVariantBool(std::int16_t raw)
{
    Variant v;
    v.m_type = Type::Bool;
    // The raw value is kept, so fromVariantBool(1) reads as true, prints as True, and is still
    // unequal to Variant(true) (whose raw value is -1).
    v.m_int = raw;
    return v;
}

bool Variant::toBool() const
{
    switch (m_type) {
    case Type::Empty:
        return false;
    case Type::Bool:
    case Type::Int16:
    case Type::Int32:
        return m_int != 0;
    case Type::Text: {
        // The words True and False are tried before the numeric reading, and after trimming, so "
        // true " is true. Other text such as "yes" ends in TypeMismatch from numberFromText.
        const QString trimmed = m_text.trimmed();
        if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        return numberFromText(m_text) != 0;
    }
    case Type::Object:
        return defaultValueOf(m_object).toBool();
    }
    typeMismatch();
}

std::int16_t Variant::toVariantBool() const
{
    // A Bool variant hands back its raw value unchanged; every other type is normalised to -1 or
    // 0.
    if (m_type == Type::Bool)
        return std::int16_t(m_int);
    return toBool() ? -1 : 0;
}

std::int16_t Variant::toInt16() const
{
    // The cast is lossless because integerOf has already checked the Int16 range.
    return std::int16_t(
        integerOf(*this, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

std::int32_t Variant::toInt32() const
{
    // Int16 and Int32 always fit in 32 bits, so they skip the range check.
    if (m_type == Type::Int16 || m_type == Type::Int32)
        return m_int;
    return integerOf(
        *this, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

QString Variant::toText() const
{
    switch (m_type) {
    case Type::Empty:
        // Empty converts to an empty string, not to the word "Empty".
        return {};
    case Type::Bool:
        return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Int16:
    case Type::Int32:
        return QString::number(m_int);
    case Type::Text:
        return m_text;
    case Type::Object:
        return defaultValueOf(m_object).toText();
    }
    typeMismatch();
}

std::shared_ptr<Unknown> Variant::toObject() const
{
    // Both Empty and a Variant holding Nothing give a null pointer.
    if (m_type == Type::Empty)
        return {};
    if (m_type != Type::Object)
        typeMismatch();
    return m_object;
}

Variant Variant::convertedTo(VarType type) const
{
    switch (type) {
    case VarType::Void:
        return {};
    case VarType::Bool:
        // A Bool variant is returned as it is, keeping its raw value instead of renormalising it.
        return m_type == Type::Bool ? *this : Variant(toBool());
    case VarType::Int16:
        return Variant(toInt16());
    case VarType::Int32:
        return Variant(toInt32());
    case VarType::Text:
        return Variant(toText());
    case VarType::Variant:
        return *this;
    case VarType::Object:
        return Variant(toObject());
    }
    // Reached only for a VarType value outside the cases above.
    return *this;
}

QString Variant::typeName() const
{
    switch (m_type) {
    case Type::Empty:
        return QStringLiteral("Empty");
    case Type::Bool:
        return QStringLiteral("Boolean");
    case Type::Int16:
        return QStringLiteral("Integer");
    case Type::Int32:
        return QStringLiteral("Long");
    case Type::Text:
        return QStringLiteral("String");
    case Type::Object:
        // A null object reference has the type Object but its own type name, "Nothing".
        return m_object ? QStringLiteral("Object") : QStringLiteral("Nothing");
    }
    return {};
}

QString Variant::toLiteral() const
{
    switch (m_type) {
    case Type::Empty:
        return QStringLiteral("Empty");
    case Type::Bool:
        // Any non-zero raw value prints as True, so a raw 1 reads back as -1.
        return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Int16:
        // The % suffix marks Int16: a 12 of that type prints as "12%", while an Int32 of 12 prints
        // as "12".
        return QString::number(m_int) + u'%';
    case Type::Int32:
        return QString::number(m_int);
    case Type::Text:
        return escapeText(m_text);
    case Type::Object:
        return m_object ? QStringLiteral("Object") : QStringLiteral("Nothing");
    }
    return {};
}

std::optional<Variant> Variant::fromLiteral(QStringView literal)
{
    // The trimmed view is reused by every branch below, so spaces around any literal are ignored.
    literal = literal.trimmed();
    if (literal.startsWith(u'"')) {
        const auto text = unescapeText(literal);
        if (!text)
            return std::nullopt;
        return Variant(*text);
    }
    if (literal.compare(u"Empty", Qt::CaseInsensitive) == 0)
        return Variant();
    if (literal.compare(u"True", Qt::CaseInsensitive) == 0)
        return Variant(true);
    if (literal.compare(u"False", Qt::CaseInsensitive) == 0)
        return Variant(false);
    if (literal.compare(u"Nothing", Qt::CaseInsensitive) == 0)
        return Variant::nothing();
    bool shortInteger = false;
    // The & suffix is optional for Int32, so "12&" and "12" both read as Long.
    if (literal.endsWith(u'%')) {
        shortInteger = true;
        literal.chop(1);
    } else if (literal.endsWith(u'&')) {
        literal.chop(1);
    }
    // A bare "%" or "&" leaves nothing to parse.
    if (literal.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        const QChar c = literal[i];
        // Only ASCII digits are accepted, because isDigit alone would accept digits from other
        // scripts. A sign is allowed only first, so "1e3", "&H1F" and "1.5" are not literals.
        if (!(c.isDigit() && c.unicode() < 0x80) && !(i == 0 && (c == u'-' || c == u'+')))
            return std::nullopt;
    }
    bool ok = false;
    if (shortInteger) {
        // toShort fails outside the Int16 range, so "40000%" is rejected while "40000" reads as
        // Long. A lone "-" also fails here or in toInt.
        const short value = literal.toShort(&ok);
        return ok ? std::optional<Variant>(Variant(std::int16_t(value))) : std::nullopt;
    }
    const int value = literal.toInt(&ok);
    return ok ? std::optional<Variant>(Variant(std::int32_t(value))) : std::nullopt;
}

bool operator==(const Variant &a, const Variant &b)
{
    // Numerically equal values of different types are unequal: Int16 12 is not Int32 12.
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
    case Variant::Type::Empty:
        return true;
    case Variant::Type::Bool:
    case Variant::Type::Int16:
    case Variant::Type::Int32:
        return a.m_int == b.m_int;
    case Variant::Type::Text:
        return a.m_text == b.m_text;
    case Variant::Type::Object:
        // Objects compare by identity: two distinct objects with the same contents are unequal.
        return a.m_object == b.m_object;
    }
    return false;
}

} // namespace platform::automation
