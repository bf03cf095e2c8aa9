/*
 * Resolves and cuts the addresses the HTML scan finds, working on the text of each address instead
 * of through QUrl wherever it can. UrlResolver reads the page's address once with QUrl into a
 * base, an origin and a folder. resolve then takes each link in turn: it cuts the fragment, checks
 * for a scheme, and then either keeps the link as written, sends a "//" link through QUrl, or
 * merges the path with the origin and removes its dot segments. Every result passes through
 * encodedAsRequested, so characters that cannot stand in a request are percent-encoded. ResolveURL
 * does the same for a single link.
 */
#include "AddressRules.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace tragget::html {

namespace {

// An address with a scheme keeps its spelling; what may not stand in a request as it is
// (controls, blanks, quotes, angle brackets, the backquote, characters beyond ASCII as
// UTF-8) is percent-encoded. Percent signs stay: the address may be encoded already.
QString encodedAsRequested(const QString &address)
{
    const auto needsEncoding
        = [](char16_t c) { return c <= 0x20 || c >= 0x7f || c == '"' || c == '<' || c == '>' || c == '`'; };
    // Most addresses need no encoding and are handed back unchanged, without a round trip through
    // UTF-8.
    if (std::none_of(address.cbegin(), address.cend(), [&](QChar c) { return needsEncoding(c.unicode()); }))
        return address;
    QString encoded;
    // Characters beyond ASCII are encoded byte by byte from their UTF-8 form: "é" becomes
    // "%C3%A9", and a blank becomes "%20".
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
    // Without "/" followed by "." no segment can be "." or "..", so the path is returned as it is.
    if (!path.contains(u"/."))
        return path.toString(); // no dot segment
    QList<QStringView> segments;
    const QList<QStringView> parts = path.split(u'/');
    // parts[0] is the empty text before the leading "/", so the loop starts at 1.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringView segment = parts[i];
        const bool last = i == parts.size() - 1;
        if (segment == u"..") {
            if (segments.isEmpty())
                return std::nullopt;
            segments.removeLast();
            // A trailing ".." or "." leaves an empty final segment, so the result keeps its
            // closing "/": "/a/b/.." gives "/a/", and "/a/b/../c/." gives "/a/c/".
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

bool startsWithScheme(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    // A colon at index 0, or no colon at all, means no scheme. A later colon, as in "a/b:c", is
    // still checked, and the "/" fails the character test.
    if (colon <= 0)
        return false;
    const QStringView scheme = text.left(colon);
    const auto ascii = [](QChar c) { return c.unicode() < 128; };
    // isLetter and isLetterOrNumber also accept letters beyond ASCII, hence the separate ASCII
    // test.
    return ascii(scheme[0]) && scheme[0].isLetter()
        && std::all_of(scheme.begin(), scheme.end(), [&](QChar c) {
               return ascii(c) && (c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.');
           });
}

QString originAsWritten(const QString &address)
{
    const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
    if (schemeEnd < 0)
        return {};
    qsizetype end = schemeEnd + 3;
    while (end < address.size()) {
        const QChar c = address[end];
        // A backslash ends the authority like "/", matching the resolver, which turns backslashes
        // into slashes before it parses.
        if (c == u'/' || c == u'\\' || c == u'?' || c == u'#')
            break;
        ++end;
    }
    return address.left(end);
}

QString withoutFragment(const QString &address)
{
    const qsizetype hash = address.indexOf(u'#');
    return hash < 0 ? address : address.left(hash);
}

QString withoutQueryOrFragment(const QString &address)
{
    const qsizetype question = address.indexOf(u'?');
    const QString kept = question < 0 ? address : address.left(question);
    return withoutFragment(kept);
}

QString entryName(const QString &url)
{
    // lastIndexOf gives -1 when there is no "/", so mid(0) returns the whole address.
    return url.mid(url.lastIndexOf(u'/') + 1);
}

UrlResolver::UrlResolver(const QString &fileURL)
{
    QString baseText = fileURL;
    baseText.replace(u'\\', u'/');
    m_tooShort = baseText.size() <= 7;
    const QUrl base(baseText, QUrl::TolerantMode);
    // A base that is invalid, relative or without a host leaves m_origin empty, and resolve then
    // gives an empty result for every relative link.
    if (m_tooShort || !base.isValid() || base.isRelative() || base.host().isEmpty())
        return;
    m_base = base;
    m_origin
        = base.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
              .toString(QUrl::FullyEncoded);
    if (m_origin.endsWith(u'/'))
        m_origin.chop(1);
    const QString path = base.path(QUrl::FullyEncoded);
    // "/dir/page.html" gives "/dir/". A path without "/" gives an empty folder, which becomes "/".
    m_folder = path.left(path.lastIndexOf(u'/') + 1);
    if (m_folder.isEmpty())
        m_folder = QStringLiteral("/");
}

Resolved UrlResolver::resolve(const QString &link) const
{
    QString reference = link;
    reference.replace(u'\\', u'/');
    reference = withoutFragment(reference);
    if (reference.isEmpty())
        return {};
    // This check comes before the length and base tests, so an absolute link resolves even when
    // fileURL is unusable.
    if (startsWithScheme(reference))
        return { encodedAsRequested(reference) }; // an address of its own, whatever its scheme
    if (m_tooShort)
        return { QString(), IndexOutOfRangeError };
    if (m_origin.isEmpty())
        return {};
    if (reference.startsWith(QLatin1String("//"))) {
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

// Builds a new resolver on each call, so the page's address is parsed every time; a scan keeps one
// UrlResolver for the whole page.
Resolved ResolveURL(const QString &link, const QString &fileURL)
{
    return UrlResolver(fileURL).resolve(link);
}

} // namespace tragget::html
