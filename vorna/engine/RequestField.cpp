/*
 * Checks text a user puts into request header fields and builds fields from it. parse and referer
 * both run refusal first, so no value holding CR, LF or NUL passes them. parse also demands a name
 * of token characters and turns away the names isReserved lists. carriesCredentials and valueOf
 * look names up without case.
 */
#include "RequestField.h"

#include <algorithm>

namespace requestfield {
namespace {

// RFC 9110 section 5.6.2.
bool isTokenCharacter(QChar c)
{
    // Letters and digits are taken from ASCII only; any other character outside this punctuation
    // fails.
    static const QString punctuation = QStringLiteral("!#$%&'*+-.^_`|~");
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || punctuation.contains(c);
}

} // namespace

QString refusal(const QString &what, const QString &text)
{
    const bool breaks = std::any_of(text.begin(), text.end(),
        [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(u'\0'); });
    if (!breaks)
        return {};
    return QStringLiteral("%1 holds a line break (CR or LF) or a NUL, which would end the request line "
                          "early; it is refused.")
        .arg(what);
}

std::optional<RequestField> parse(const QString &line, QString *error)
{
    // The whole line is checked, name and value alike, and its simplified form names it in the
    // message.
    if (QString why = refusal(QStringLiteral("The header \"%1\"").arg(line.simplified()), line);
        !why.isEmpty()) {
        *error = why;
        return std::nullopt;
    }
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // A missing colon gives -1, clamped to an empty name; a colon at 0 also leaves the name empty,
    // and both are refused. For example, "X-A: 1" has its colon at 3 and the name "X-A".
    const QString name = line.left(std::max<qsizetype>(colon, 0));
    if (colon <= 0 || !std::all_of(name.begin(), name.end(), isTokenCharacter)) {
        *error = QStringLiteral("The header \"%1\" is not of the form \"Name: value\".").arg(line);
        return std::nullopt;
    }
    // The name holds only ASCII token characters by now, so Latin-1 keeps it exactly.
    const QByteArray asciiName = name.toLatin1();
    if (isReserved(asciiName)) {
        *error = QStringLiteral("The header \"%1\" cannot be set: the program writes it itself.").arg(name);
        return std::nullopt;
    }
    // The value may be empty: "X-A:" yields a field with no value.
    return RequestField { asciiName, line.mid(colon + 1).trimmed().toUtf8() };
}

bool isReserved(const QByteArray &name)
{
    for (const char *own : { "Range", "If-Range" }) {
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool carriesCredentials(const QByteArray &name)
{
    for (const char *secret : { "Authorization", "Proxy-Authorization", "Cookie" }) {
        if (name.compare(secret, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<RequestField> referer(const QString &what, const QString &url, QString *error)
{
    if (QString why = refusal(what, url); !why.isEmpty()) {
        *error = why;
        return std::nullopt;
    }
    // Only breaks and NULs are checked; the URL is otherwise taken as written.
    return RequestField { "Referer", url.toUtf8() };
}

std::optional<QByteArray> valueOf(const QList<RequestField> &fields, const QByteArray &name)
{
    for (const RequestField &field : fields) {
        // The first field with a matching name wins, and later duplicates are not seen.
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return field.value;
    }
    return std::nullopt;
}

} // namespace requestfield
