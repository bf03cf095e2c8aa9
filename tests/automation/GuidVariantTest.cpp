/*
 * Tests Guid parsing and formatting, and Variant coercion, VARIANT_BOOL handling and literal text.
 * Guid::parse returns an empty optional on bad text, while Guid::fromString throws
 * invalid_argument. Conversions report failures as AutomationError numbers, 13 for an unusable
 * value and 6 for overflow. outcome reduces each conversion to one string, so a single table can
 * list both values and errors. Each literal from toLiteral must read back through fromLiteral to
 * an equal Variant.
 */
#include "automation/AutomationError.h"
#include "automation/Guid.h"
#include "automation/Variant.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::automation;

TEST(GuidTest, ParsesTheRegistryFormsAndFormatsUpperCaseWithBraces)
{
    struct Case {
        const char *text;
        bool valid;
        const char *why;
    };
    const Case cases[] = {
        { "{AFEBF4C7-7F62-4875-81C4-944AE7BA7058}", true, "registry form" },
        { "afebf4c7-7f62-4875-81c4-944ae7ba7058", true, "lower case without braces" },
        { "  {AFEBF4C7-7F62-4875-81C4-944AE7BA7058}  ", true, "surrounding blanks" },
        { "{AFEBF4C7-7F62-4875-81C4-944AE7BA705}", false, "a digit short" },
        { "{AFEBF4C7-7F62-4875-81C4-944AE7BA70588}", false, "a digit over" },
        { "{AFEBF4C7x7F62-4875-81C4-944AE7BA7058}", false, "dash missing" },
        { "{AFEBF4C7-7F62-4875-81C4-944AE7BA705G}", false, "not hex" },
        { "{AFEBF4C7-7F62-4875-81C4-944AE7BA7058", false, "unbalanced brace" },
        { "", false, "empty" },
    };
    for (const Case &c : cases) {
        // Every valid case is the same GUID, so each must format back to the one upper-case,
        // braced form.
        const auto guid = Guid::parse(QString::fromLatin1(c.text));
        EXPECT_EQ(guid.has_value(), c.valid) << c.why;
        if (guid) {
            EXPECT_EQ(guid->toString(), QStringLiteral("{AFEBF4C7-7F62-4875-81C4-944AE7BA7058}")) << c.why;
        }
    }
    const Guid guid = Guid::fromString(u"{B21D816B-BAF2-4775-936F-4FDAFFEB0186}");
    // data1 holds the first 8 hex digits, data2 the next 4, and data4[7] the last two (0x86).
    // Changing only the last digit makes the GUIDs unequal.
    EXPECT_EQ(guid.data1, 0xB21D816Bu);
    EXPECT_EQ(guid.data2, 0xBAF2u);
    EXPECT_EQ(guid.data4[7], 0x86u);
    EXPECT_NE(guid, Guid::fromString(u"{B21D816B-BAF2-4775-936F-4FDAFFEB0187}"));
    EXPECT_THROW(Guid::fromString(u"{nonsense}"), std::invalid_argument);
}

namespace {

// The outcome of a conversion: its value as a literal, or "error <number>".
QString outcome(const std::function<Variant()> &convert)
{
    try {
        return convert().toLiteral();
    } catch (const AutomationError &error) {
        return QStringLiteral("error %1").arg(error.number());
    }
}

} // namespace

TEST(VariantTest, CoercesAsAutomationDoes)
{
    struct Case {
        Variant input;
        VarType target;
        const char *expected;
        const char *why;
    };
    // In the expected literals a trailing % marks a 16-bit integer and a bare number a 32-bit one.
    // "&HFFFF" read as a 16-bit pattern is -1, "32768" is one above the 16-bit maximum, and
    // "2147483648" is one above the 32-bit maximum 2147483647.
    const Case cases[] = {
        { Variant(), VarType::Int32, "0", "Empty is zero" },
        { Variant(), VarType::Text, "\"\"", "Empty is empty text" },
        { Variant(), VarType::Bool, "False", "Empty is False" },
        { Variant(true), VarType::Int32, "-1", "True is -1" },
        { Variant(true), VarType::Text, "\"True\"", "True as text" },
        { Variant(false), VarType::Int16, "0%", "False is 0" },
        { Variant(std::int32_t(5)), VarType::Bool, "True", "non-zero is True" },
        { Variant("12"), VarType::Int32, "12", "digits" },
        { Variant(" -3 "), VarType::Int32, "-3", "blanks around a sign" },
        { Variant("2.5"), VarType::Int32, "2", "half rounds to even (down)" },
        { Variant("3.5"), VarType::Int32, "4", "half rounds to even (up)" },
        { Variant("12.7"), VarType::Int16, "13%", "a fraction rounds" },
        { Variant("1e3"), VarType::Int32, "1000", "exponent" },
        { Variant("&H1F"), VarType::Int32, "31", "hex" },
        { Variant("&HFFFF"), VarType::Int16, "-1%", "four hex digits are a 16-bit pattern" },
        { Variant(""), VarType::Int32, "error 13", "empty text is no number" },
        { Variant("1.2.3"), VarType::Int32, "error 13", "two points" },
        { Variant("12abc"), VarType::Int32, "error 13", "trailing letters" },
        { Variant("nan"), VarType::Int32, "error 13", "not a finite number" },
        { Variant("32768"), VarType::Int16, "error 6", "above the 16-bit range" },
        { Variant("-32768"), VarType::Int16, "-32768%", "lowest 16-bit value" },
        { Variant(std::int32_t(70000)), VarType::Int16, "error 6", "a long too big for a short" },
        { Variant("2147483648"), VarType::Int32, "error 6", "above the 32-bit range" },
        { Variant("tRUe"), VarType::Bool, "True", "True in any case" },
        { Variant("0"), VarType::Bool, "False", "numeric text to bool" },
        { Variant("maybe"), VarType::Bool, "error 13", "no boolean" },
        { Variant(std::int16_t(-7)), VarType::Text, "\"-7\"", "number as text" },
        { Variant("x"), VarType::Object, "error 13", "text is no object" },
        { Variant(), VarType::Object, "Nothing", "Empty is Nothing" },
        { Variant("kept"), VarType::Variant, "\"kept\"", "Variant keeps the value" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(outcome([&] { return c.input.convertedTo(c.target); }), QString::fromLatin1(c.expected))
            << c.why;
}

TEST(VariantTest, KeepsARawVariantBoolButNormalisesConversions)
{
    // A raw VARIANT_BOOL 1 keeps its value and counts as true, yet it differs from Variant(true),
    // whose VARIANT_BOOL is -1.
    const Variant raw = Variant::fromVariantBool(1);
    EXPECT_EQ(raw.toVariantBool(), 1);
    EXPECT_TRUE(raw.toBool());
    EXPECT_EQ(Variant(std::int32_t(1)).toVariantBool(), -1);
    EXPECT_EQ(Variant(true).toVariantBool(), -1);
    EXPECT_NE(raw, Variant(true));
}

TEST(VariantTest, LiteralsReadBackToTheSameTypeAndValue)
{
    // The values cover range edges, quotes and backslashes, control characters, non-Latin text,
    // and Nothing.
    const Variant values[] = {
        Variant(),
        Variant(true),
        Variant(false),
        Variant(std::int16_t(-32768)),
        Variant(std::int32_t(2147483647)),
        Variant(std::int32_t(-5)),
        Variant(""),
        Variant("  blanks kept  "),
        Variant("quote \" and \\ backslash"),
        Variant("line\nbreak\ttab\rreturn"),
        Variant(QString(QChar(1)) + QStringLiteral("\x7f")),
        Variant(QStringLiteral("Grüße – ünïcode")),
        Variant("= looks like an entry"),
        Variant::nothing(),
    };
    for (const Variant &value : values) {
        const auto back = Variant::fromLiteral(value.toLiteral());
        ASSERT_TRUE(back.has_value()) << value.toLiteral().toStdString();
        EXPECT_EQ(*back, value) << value.toLiteral().toStdString();
    }
    // Refused inputs: unclosed text, two texts in a row, trailing letters, 99999 marked 16-bit, a
    // lone %, the unknown escape \q, and the bare word Object.
    for (const char *bad :
        { "\"unterminated", "\"a\" \"b\"", "12x", "99999%", "%", "\"bad \\q escape\"", "Object" })
        EXPECT_FALSE(Variant::fromLiteral(QString::fromLatin1(bad)).has_value()) << bad;
    // A trailing & marks a 32-bit integer.
    EXPECT_EQ(Variant::fromLiteral(u"7&"), Variant(std::int32_t(7)));
}
