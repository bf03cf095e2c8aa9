#include "HtmlExtraction.h"

#include <QUrl>

#include <algorithm>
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

// An address with a scheme keeps its spelling; what may not stand in a request as it is
// (controls, blanks, quotes, angle brackets, the backquote, characters beyond ASCII as
// UTF-8) is percent-encoded. Percent signs stay: the address may be encoded already.
QString encodedAsRequested(const QString &address)
{
    const auto needsEncoding
        = [](char16_t c) { return c <= 0x20 || c >= 0x7f || c == '"' || c == '<' || c == '>' || c == '`'; };
    if (std::none_of(address.cbegin(), address.cend(), [&](QChar c) { return needsEncoding(c.unicode()); }))
        return address;
    QString encoded;
    for (const char byte : address.toUtf8()) {
        const auto value = static_cast<unsigned char>(byte);
        if (needsEncoding(value))
            encoded += QStringLiteral("%%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
        else
            encoded += QLatin1Char(byte);
    }
    return encoded;
}

// The path with its "." and ".." segments taken out (RFC 3986, 5.2.4); nullopt when a ".."
// would climb above the root. path starts with "/".
std::optional<QString> withoutDotSegments(QStringView path)
{
    if (!path.contains(u"/."))
        return path.toString(); // no dot segment
    QList<QStringView> segments;
    const QList<QStringView> parts = path.split(u'/');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringView segment = parts[i];
        const bool last = i == parts.size() - 1;
        if (segment == u"..") {
            if (segments.isEmpty())
                return std::nullopt;
            segments.removeLast();
            if (last)
                segments << QStringView();
        } else if (segment == u".") {
            if (last)
                segments << QStringView();
        } else {
            segments << segment;
        }
    }
    QString result;
    for (const QStringView segment : segments) {
        result += u'/';
        result += segment;
    }
    return result.isEmpty() ? QStringLiteral("/") : result;
}

} // namespace

UrlResolver::UrlResolver(const QString &fileURL)
{
    QString baseText = fileURL;
    baseText.replace(u'\\', u'/');
    m_tooShort = baseText.size() <= 7;
    const QUrl base(baseText, QUrl::TolerantMode);
    if (m_tooShort || !base.isValid() || base.isRelative() || base.host().isEmpty())
        return;
    m_base = base;
    m_origin
        = base.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
              .toString(QUrl::FullyEncoded);
    if (m_origin.endsWith(u'/'))
        m_origin.chop(1);
    const QString path = base.path(QUrl::FullyEncoded);
    m_folder = path.left(path.lastIndexOf(u'/') + 1);
    if (m_folder.isEmpty())
        m_folder = QStringLiteral("/");
}

Resolved UrlResolver::resolve(const QString &link) const
{
    QString reference = link;
    reference.replace(u'\\', u'/');
    if (const qsizetype hash = reference.indexOf(u'#'); hash >= 0)
        reference.truncate(hash);
    if (reference.isEmpty())
        return {};
    const qsizetype colon = reference.indexOf(u':');
    if (colon > 0) {
        const QStringView scheme = QStringView(reference).left(colon);
        const bool isScheme = scheme[0].isLetter() && std::all_of(scheme.begin(), scheme.end(), [](QChar c) {
            return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.');
        });
        if (isScheme)
            return { encodedAsRequested(reference) }; // an address of its own, whatever its scheme
    }
    if (m_tooShort)
        return { QString(), IndexOutOfRangeError };
    if (m_origin.isEmpty())
        return {};
    if (reference.startsWith(QLatin1String("//"))) {
        // Another host on the page's scheme: rare enough for the general resolution.
        const QUrl resolved = m_base.resolved(QUrl(reference, QUrl::TolerantMode));
        if (!resolved.isValid() || resolved.host().isEmpty())
            return {};
        return { encodedAsRequested(resolved.toString(QUrl::FullyEncoded)) };
    }
    const qsizetype question = reference.indexOf(u'?');
    const QStringView path = QStringView(reference).left(question < 0 ? reference.size() : question);
    const QStringView query = question < 0 ? QStringView() : QStringView(reference).mid(question);
    QString merged;
    if (path.isEmpty())
        merged = m_base.path(QUrl::FullyEncoded); // only a query: the page's own path
    else if (path.startsWith(u'/'))
        merged = path.toString();
    else
        merged = m_folder + path.toString();
    const std::optional<QString> clean = withoutDotSegments(merged);
    if (!clean)
        return {}; // above the root
    return { encodedAsRequested(m_origin + *clean + query.toString()) };
}

Resolved ResolveURL(const QString &link, const QString &fileURL)
{
    return UrlResolver(fileURL).resolve(link);
}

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
    // A link's query and fragment are cut, an image's fragment.
    const qsizetype cut = m_kind == TagKind::Link ? address.indexOf(u'?') : -1;
    const qsizetype hash = address.indexOf(u'#');
    if (cut >= 0 || hash >= 0)
        address.truncate(cut < 0 ? hash : hash < 0 ? cut : std::min(cut, hash));
    if (address.isEmpty())
        return step;

    const Resolved resolved = m_resolver.resolve(address);
    if (resolved.failure) {
        m_pos = -1;
        step.failure = resolved.failure;
        return step;
    }
    if (!resolved.url.isEmpty()) {
        const qsizetype slash = resolved.url.lastIndexOf(u'/');
        step.entry = ExtractedUrl { resolved.url, resolved.url.mid(slash + 1) };
    }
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
