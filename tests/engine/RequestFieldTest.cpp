#include "RequestField.h"

#include <gtest/gtest.h>

TEST(RequestField, AFieldAsAUserWritesItOrWhyNot)
{
    struct Case {
        const char *why;
        QString line;
        std::optional<RequestField> field;
        const char *error = "";
    };
    const Case cases[] = {
        { "plain", QStringLiteral("X-Token: abc"), RequestField { "X-Token", "abc" } },
        { "no blank, blanks after", QStringLiteral("Accept:text/html  "),
            RequestField { "Accept", "text/html" } },
        { "an empty value", QStringLiteral("X-Empty:"), RequestField { "X-Empty", "" } },
        { "colons in the value", QStringLiteral("Referer: http://h:80/"),
            RequestField { "Referer", "http://h:80/" } },
        { "UTF-8 in the value", QStringLiteral("X-Name: caf\u00e9"),
            RequestField { "X-Name", "caf\xc3\xa9" } },
        { "LF would begin a field of its own", QStringLiteral("X-A: 1\nX-B: 2"), std::nullopt, "line break" },
        { "CR too", QStringLiteral("X-A: 1\r"), std::nullopt, "line break" },
        { "NUL too", QStringLiteral("X-A: 1") + QChar(u'\0'), std::nullopt, "NUL" },
        { "no colon", QStringLiteral("X-Token abc"), std::nullopt, "\"Name: value\"" },
        { "no name", QStringLiteral(": abc"), std::nullopt, "\"Name: value\"" },
        { "a blank in the name", QStringLiteral("X Token: abc"), std::nullopt, "\"Name: value\"" },
        { "the range is the program's", QStringLiteral("range: bytes=0-"), std::nullopt, "writes it itself" },
        { "so is If-Range", QStringLiteral("If-Range: x"), std::nullopt, "writes it itself" },
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(requestfield::parse(c.line, &error), c.field) << c.why;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << c.why << ": " << error.toStdString();
        EXPECT_EQ(error.isEmpty(), c.field.has_value()) << c.why;
    }
}

TEST(RequestField, AValueIsRefusedForALineBreakOnly)
{
    EXPECT_TRUE(requestfield::refusal("--referer", "http://h/a b\tc").isEmpty());
    EXPECT_TRUE(requestfield::refusal("--referer", "http://h/\r\nX: y").contains("--referer"));
}
