#pragma once

#include "Unknown.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>

namespace platform::automation {

// The value types a member, argument or property of the type library can declare.
// Variant means "any of them"; Void is only a return type (nothing returned).
enum class VarType { Void, Bool, Int16, Int32, Text, Variant, Object };

// An Automation value: Empty, a boolean kept as VARIANT_BOOL (-1 True, 0 False), a
// 16- or 32-bit integer, a text, or an object reference (which may be Nothing).
// The to...() conversions coerce as Automation does and throw AutomationError
// TypeMismatch (13) where they cannot, Overflow (6) where the number does not fit.
class Variant {
public:
    enum class Type { Empty, Bool, Int16, Int32, Text, Object };

    Variant() = default;
    Variant(bool value);
    Variant(std::int16_t value);
    Variant(std::int32_t value);
    Variant(const QString &text);
    Variant(const char *text); // UTF-8; without it a literal would become a bool
    Variant(std::shared_ptr<Unknown> object);
    // A VARIANT_BOOL as it came, not normalised: some callers look at the raw value.
    static Variant fromVariantBool(std::int16_t raw);
    static Variant nothing() { return Variant(std::shared_ptr<Unknown>()); }

    Type type() const { return m_type; }
    bool isEmpty() const { return m_type == Type::Empty; }

    // Coercions. Empty gives False/0/""/Nothing. A boolean converts to -1 or 0, a number
    // to a boolean by being non-zero. Text converts to a number when it reads as one
    // ("12", " -3 ", "2.5", "1e3", "&H1F"; fractions round half to even) and to a boolean
    // from "True"/"False" (any case) or a number. Numbers and booleans convert to their
    // decimal text and "True"/"False". An object converts through its default member
    // (DISPID 0) when it is a dispatch object that has one.
    bool toBool() const;
    std::int16_t toVariantBool() const; // -1 or 0; a Bool variant gives its raw value
    std::int16_t toInt16() const;
    std::int32_t toInt32() const;
    QString toText() const;
    std::shared_ptr<Unknown> toObject() const; // Empty -> Nothing; anything else is a mismatch

    // The value coerced to a declared type (Variant: unchanged; Void: Empty).
    Variant convertedTo(VarType type) const;

    // The Automation type name: "Empty", "Boolean", "Integer", "Long", "String",
    // "Object" (or "Nothing" for a null reference).
    QString typeName() const;

    // A literal that fromLiteral reads back to the same type and value: Empty, True,
    // False, 12 (Long), 12% (Integer), "text" with \" \\ \n \r \t \xHH escapes,
    // Nothing; a live object prints as Object and cannot be read back.
    QString toLiteral() const;
    static std::optional<Variant> fromLiteral(QStringView literal);

    // Same type and value (objects: the same object).
    friend bool operator==(const Variant &a, const Variant &b);
    friend bool operator!=(const Variant &a, const Variant &b) { return !(a == b); }

private:
    Type m_type = Type::Empty;
    std::int32_t m_int = 0; // Bool (raw VARIANT_BOOL), Int16, Int32
    QString m_text;
    std::shared_ptr<Unknown> m_object;
};

} // namespace platform::automation
