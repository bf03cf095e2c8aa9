#include "ContentDisposition.h"

#include "HttpHeaderFields.h"

#include <QByteArray>
#include <QStringDecoder>

namespace http {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// One "name=value" parameter after the disposition type; the value unquoted.
struct Parameter {
    QByteArray name; // in lower case
    QByteArray value;
};

// Reads the parameters one by one. Servers write unquoted values with blanks in them
// ("filename=my file.zip"), so a token runs to the next ";" and loses its outer blanks.
class ParameterReader {
public:
    explicit ParameterReader(QByteArrayView text)
        : m_text(text)
    {
        // The disposition type ("attachment", "inline") comes first and names nothing.
        skipPast(';');
    }

    std::optional<Parameter> next()
    {
        while (m_at < m_text.size()) {
            skipBlanks();
            const qsizetype nameStart = m_at;
            while (m_at < m_text.size() && m_text[m_at] != '=' && m_text[m_at] != ';')
                ++m_at;
            const QByteArray name
                = m_text.sliced(nameStart, m_at - nameStart).trimmed().toByteArray().toLower();
            if (m_at >= m_text.size() || m_text[m_at] == ';') {
                ++m_at; // a parameter without a value
                continue;
            }
            ++m_at; // '='
            skipBlanks();
            QByteArray value = m_at < m_text.size() && m_text[m_at] == '"' ? quoted() : token();
            skipPast(';');
            return Parameter { name, value };
        }
        return std::nullopt;
    }

private:
    void skipBlanks()
    {
        while (m_at < m_text.size() && isBlank(m_text[m_at]))
            ++m_at;
    }

    void skipPast(char c)
    {
        while (m_at < m_text.size() && m_text[m_at] != c)
            ++m_at;
        ++m_at;
    }

    QByteArray token()
    {
        const qsizetype start = m_at;
        while (m_at < m_text.size() && m_text[m_at] != ';')
            ++m_at;
        return m_text.sliced(start, m_at - start).trimmed().toByteArray();
    }

    // A quoted string: a backslash makes the next byte literal.
    QByteArray quoted() { return http::ReadQuotedString(m_text, m_at); }

    QByteArrayView m_text;
    qsizetype m_at = 0;
};

// Text in UTF-8 when it is valid UTF-8 (as servers send names today), else ISO-8859-1
// (as RFC 6266 has it for the plain parameter).
QString decodeBytes(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// RFC 8187: charset "'" [language] "'" percent-encoded value. Only UTF-8 and ISO-8859-1
// must be understood; a value in another charset is passed over, as the RFC asks.
std::optional<QString> decodeExtended(const QByteArray &value)
{
    const qsizetype firstQuote = value.indexOf('\'');
    const qsizetype secondQuote = firstQuote < 0 ? -1 : value.indexOf('\'', firstQuote + 1);
    if (secondQuote < 0)
        return std::nullopt;
    const QByteArray charset = value.left(firstQuote).toLower();
    const QByteArray bytes = QByteArray::fromPercentEncoding(value.mid(secondQuote + 1));
    if (charset == "utf-8") {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        return utf8.hasError() ? std::nullopt : std::optional<QString>(text);
    }
    if (charset == "iso-8859-1")
        return QString::fromLatin1(bytes);
    return std::nullopt;
}

} // namespace

std::optional<QString> DispositionFileName(QByteArrayView fieldValue)
{
    std::optional<QString> plain;
    std::optional<QString> extended;
    ParameterReader reader(fieldValue);
    while (const std::optional<Parameter> parameter = reader.next()) {
        if (parameter->name == "filename*" && !extended)
            extended = decodeExtended(parameter->value);
        else if (parameter->name == "filename" && !plain)
            plain = decodeBytes(parameter->value);
    }
    if (extended && !extended->isEmpty())
        return extended;
    if (plain && !plain->isEmpty())
        return plain;
    return std::nullopt;
}

std::optional<QString> DispositionFileNameOf(QByteArrayView header)
{
    for (const QByteArray &value : FieldValues(header, "Content-Disposition")) {
        if (std::optional<QString> name = DispositionFileName(value))
            return name;
    }
    return std::nullopt;
}

} // namespace http
