#include "HtmlExtraction.h"

#include <cstring>

namespace tragget::html {

namespace {

// The blanks of HTML: space, tab, line feed, vertical tab, form feed, carriage return.
bool isBlank(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

bool equalsIgnoringCase(QByteArrayView text, QByteArrayView lowerName)
{
    if (text.size() != lowerName.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (lower(text[i]) != lowerName[i])
            return false;
    }
    return true;
}

// What a browser makes of an attribute's text before it parses it as an address: leading
// and trailing controls and blanks go, tabs and line breaks inside go.
QString strippedAddress(const QString &value)
{
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && value[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && value[end - 1].unicode() <= 0x20)
        --end;
    QString address = value.mid(begin, end - begin);
    address.removeIf([](QChar c) { return c == u'\t' || c == u'\n' || c == u'\r'; });
    return address;
}

} // namespace

TagUrlScanner::TagUrlScanner(const QByteArray &content, const QString &fileURL, TagKind kind)
    : m_content(content)
    , m_encoding(detectEncoding(content))
    , m_resolver(fileURL)
    , m_kind(kind)
{
    m_pos = findTag(0);
}

qsizetype TagUrlScanner::findTag(qsizetype from) const
{
    // "<img" or "<a" in any case, followed by a blank: a plain text search, wherever the
    // tag stands (in a comment or a script too).
    const QByteArrayView name = m_kind == TagKind::Image ? "img" : "a";
    const char *data = m_content.constData();
    const qsizetype size = m_content.size();
    while (from < size) {
        const auto *lt = static_cast<const char *>(std::memchr(data + from, '<', size_t(size - from)));
        if (!lt)
            return -1;
        const qsizetype at = lt - data;
        const qsizetype nameEnd = at + 1 + name.size();
        if (nameEnd < size && isBlank(data[nameEnd])
            && equalsIgnoringCase(QByteArrayView(data + at + 1, name.size()), name))
            return at;
        from = at + 1;
    }
    return -1;
}

std::optional<TagUrlScanner::Step> TagUrlScanner::next()
{
    if (m_pos < 0)
        return std::nullopt;
    const char *data = m_content.constData();
    const qsizetype size = m_content.size();
    const auto *gtAt = static_cast<const char *>(std::memchr(data + m_pos, '>', size_t(size - m_pos)));
    if (!gtAt) {
        m_pos = -1; // the text ends inside the tag
        return Step { std::nullopt, InvalidArgumentError };
    }
    const qsizetype gt = gtAt - data;
    const qsizetype attributesStart = m_pos + (m_kind == TagKind::Image ? 4 : 2);
    m_pos = findTag(gt + 1);

    Step step;
    const std::optional<QByteArrayView> value = attributeValue(attributesStart, gt);
    if (!value)
        return step;
    QString address = strippedAddress(decodeAttributeReferences(decodeText(*value, m_encoding)));
    address = m_kind == TagKind::Link ? withoutQueryOrFragment(address) : withoutFragment(address);
    if (address.isEmpty())
        return step;

    const Resolved resolved = m_resolver.resolve(address);
    if (resolved.failure) {
        m_pos = -1;
        step.failure = resolved.failure;
        return step;
    }
    if (!resolved.url.isEmpty())
        step.entry = ExtractedUrl { resolved.url, entryName(resolved.url) };
    return step;
}

std::optional<QByteArrayView> TagUrlScanner::attributeValue(qsizetype from, qsizetype end) const
{
    // The attributes as HTML reads them, within the tag up to its first ">": a name, and
    // after an "=" a value in double or single quotes or up to a blank. The first
    // attribute of the name counts, so "srcset", "data-href" or a quoted " href=" in
    // another attribute's value are never taken for it.
    const QByteArrayView wanted = m_kind == TagKind::Image ? "src" : "href";
    const char *data = m_content.constData();
    qsizetype i = from;
    const auto skipBlanks = [&] {
        while (i < end && isBlank(data[i]))
            ++i;
    };
    while (true) {
        while (i < end && (isBlank(data[i]) || data[i] == '/'))
            ++i;
        if (i >= end)
            return std::nullopt;
        const qsizetype nameStart = i++;
        while (i < end && !isBlank(data[i]) && data[i] != '/' && data[i] != '=')
            ++i;
        const QByteArrayView name(data + nameStart, i - nameStart);
        skipBlanks();
        QByteArrayView value;
        if (i < end && data[i] == '=') {
            ++i;
            skipBlanks();
            if (i < end && (data[i] == '"' || data[i] == '\'')) {
                const char quote = data[i++];
                const qsizetype valueStart = i;
                while (i < end && data[i] != quote)
                    ++i;
                value = QByteArrayView(data + valueStart, i - valueStart);
                if (i < end)
                    ++i; // the closing quote
            } else {
                const qsizetype valueStart = i;
                while (i < end && !isBlank(data[i]))
                    ++i;
                value = QByteArrayView(data + valueStart, i - valueStart);
            }
        }
        if (equalsIgnoringCase(name, wanted))
            return value;
    }
}

ScanResult ExtractTagURLs(const QByteArray &content, const QString &fileURL, TagKind kind)
{
    ScanResult result;
    TagUrlScanner scanner(content, fileURL, kind);
    while (const std::optional<TagUrlScanner::Step> step = scanner.next()) {
        if (step->failure) {
            result.failure = step->failure;
            break;
        }
        if (step->entry)
            result.entries << *step->entry;
    }
    return result;
}

} // namespace tragget::html
