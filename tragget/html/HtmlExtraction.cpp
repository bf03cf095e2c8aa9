#include "HtmlExtraction.h"

#include <QUrl>

#include <type_traits>

namespace tragget::html {

namespace {

bool isLineBreakOrTab(char c)
{
    return c >= 9 && c <= 13;
}

bool isLineBreakOrTab(QChar c)
{
    return c.unicode() >= 9 && c.unicode() <= 13;
}

template <typename Text> Text cleaned(const Text &text)
{
    // A line break or tab separates words like a blank does, so it becomes one; then each
    // pair of blanks becomes one blank in a single pass.
    Text out(text.size(), Qt::Uninitialized);
    auto *target = out.data();
    qsizetype written = 0;
    const qsizetype size = text.size();
    using Char = std::decay_t<decltype(text.at(0))>;
    auto at = [&text](qsizetype i) -> Char {
        const Char c = text.at(i);
        return isLineBreakOrTab(c) ? Char(' ') : c;
    };
    for (qsizetype i = 0; i < size; ++i) {
        const Char c = at(i);
        target[written++] = c;
        if (c == Char(' ') && i + 1 < size && at(i + 1) == Char(' '))
            ++i;
    }
    out.truncate(written);
    return out;
}

QByteArray asciiLower(const QByteArray &text)
{
    // Lowering ASCII letters only keeps every position of the text, so a value found in
    // the lowered copy is read from the original at the same place.
    QByteArray low = text;
    for (char &c : low) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    }
    return low;
}

// True when resolving the reference's path against basePath would climb above the root.
bool climbsAboveRoot(const QString &basePath, const QUrl &reference)
{
    QString path = reference.path();
    if (reference.host().isEmpty() && !path.startsWith(u'/')) {
        const qsizetype slash = basePath.lastIndexOf(u'/');
        path = (slash < 0 ? QStringLiteral("/") : basePath.left(slash + 1)) + path;
    }
    int depth = 0;
    const QStringList segments = path.split(u'/');
    for (qsizetype i = 1; i < segments.size(); ++i) {
        const QString &segment = segments.at(i);
        if (segment == u"..") {
            if (depth == 0)
                return true;
            --depth;
        } else if (segment != u".") {
            ++depth;
        }
    }
    return false;
}

} // namespace

QByteArray CleanHTML(const QByteArray &text)
{
    return cleaned(text);
}

QString CleanHTML(const QString &text)
{
    return cleaned(text);
}

Resolved ResolveURL(const QString &link, const QString &fileURL)
{
    QString reference = link;
    reference.replace(u'\\', u'/');
    if (const qsizetype hash = reference.indexOf(u'#'); hash >= 0)
        reference.truncate(hash);
    if (reference.isEmpty())
        return {};
    const QUrl relative(reference, QUrl::TolerantMode);
    if (!relative.scheme().isEmpty())
        return { reference }; // an address of its own, whatever its scheme

    QString baseText = fileURL;
    baseText.replace(u'\\', u'/');
    if (baseText.size() <= 7)
        return { QString(), IndexOutOfRangeError };
    const QUrl base(baseText, QUrl::TolerantMode);
    if (!base.isValid() || base.isRelative() || base.host().isEmpty())
        return {};
    if (!relative.isValid() || climbsAboveRoot(base.path(), relative))
        return {};
    QUrl resolved = base.resolved(relative);
    resolved.setFragment(QString());
    return { resolved.toString(QUrl::FullyEncoded) };
}

TagUrlScanner::TagUrlScanner(const QByteArray &content, const QString &fileURL, TagKind kind)
    : m_text(CleanHTML(content))
    , m_low(asciiLower(m_text))
    , m_fileURL(fileURL)
    , m_kind(kind)
{
    m_pos = m_low.indexOf(m_kind == TagKind::Image ? "<img " : "<a ");
}

std::optional<TagUrlScanner::Step> TagUrlScanner::next()
{
    if (m_pos < 0)
        return std::nullopt;
    const QByteArrayView tag = m_kind == TagKind::Image ? "<img " : "<a ";
    const QByteArrayView attribute = m_kind == TagKind::Image ? " src" : " href";
    const qsizetype gt = m_low.indexOf('>', m_pos);
    if (gt < 0) {
        m_pos = -1; // the text ends inside the tag
        return Step { std::nullopt, InvalidArgumentError };
    }

    Step step;
    // The attribute is the first occurrence of its name inside the tag that an "=" follows
    // (so " srcset" or " hreflang" do not count).
    qsizetype valueStart = -1;
    for (qsizetype from = m_pos; valueStart < 0;) {
        const qsizetype a = m_low.indexOf(attribute, from);
        if (a < 0 || a + attribute.size() > gt)
            break;
        qsizetype p = a + attribute.size();
        while (p < gt && m_low.at(p) == ' ')
            ++p;
        if (m_low.at(p) == '=') {
            ++p;
            while (p < gt && m_low.at(p) == ' ')
                ++p;
            valueStart = p;
        }
        from = a + 1;
    }

    if (valueStart >= 0 && valueStart < gt) {
        qsizetype begin = valueStart;
        qsizetype end = -1;
        const char quote = m_text.at(valueStart);
        if (quote == '"' || quote == '\'') {
            const qsizetype closing = m_text.indexOf(quote, valueStart + 1);
            if (closing >= 0 && closing < gt) {
                begin = valueStart + 1;
                end = closing;
            }
        }
        if (end < 0) { // without quotes (or without a closing one): up to a blank or the ">"
            end = begin;
            while (end < gt && m_text.at(end) != ' ')
                ++end;
        }
        QByteArray value = m_text.mid(begin, end - begin);
        // A link's query and fragment are cut, an image's fragment.
        const qsizetype cut = m_kind == TagKind::Link ? value.indexOf('?') : -1;
        const qsizetype hash = value.indexOf('#');
        if (cut >= 0 || hash >= 0)
            value.truncate(cut < 0 ? hash : hash < 0 ? cut : std::min(cut, hash));
        value.replace(' ', QByteArray()).replace('"', QByteArray());

        if (!value.isEmpty()) {
            const Resolved resolved = ResolveURL(QString::fromUtf8(value), m_fileURL);
            if (resolved.failure) {
                m_pos = -1;
                step.failure = resolved.failure;
                return step;
            }
            if (!resolved.url.isEmpty()) {
                const qsizetype slash = resolved.url.lastIndexOf(u'/');
                step.entry = ExtractedUrl { resolved.url, resolved.url.mid(slash + 1) };
            }
        }
    }
    m_pos = m_low.indexOf(tag, gt + 1);
    return step;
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
