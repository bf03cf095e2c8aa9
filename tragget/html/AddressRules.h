#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

// The control's own rules for addresses, in one place: where an address is split, cut or
// resolved, and how the result is spelled. QUrl reads the page's address, and decides
// where it agrees with these rules; they are written out where it does not. Two reasons
// recur: the control hands addresses back spelled as its host or the page wrote them,
// where QUrl rewrites them (scheme and host in lower case, its own choice of characters to
// encode); and ParseHTML applies them to every link of a page, where a QUrl parse per link
// adds a third to the scan and QUrl::resolved more than the whole scan (tragget_html_bench).
// Pure functions: no widgets, no network, no events.
namespace tragget::html {

constexpr int IndexOutOfRangeError = 9; // a relative link against a FileURL of <= 7 characters

// True when text starts with a scheme and its ":" ("http:", "mailto:"): an ASCII letter,
// then ASCII letters, digits, "+", "-" or "." (RFC 3986, 3.1). QUrl answers the same (its
// scheme() is set exactly then); written out because the scan asks it of every link.
bool startsWithScheme(QStringView text);

// The scheme and authority of an address as it is written: "HTTP://User@Host:80" of
// "HTTP://User@Host:80/x?y". It ends at the first "/", "?" or "#" after the "://"; a "\"
// counts as "/". Empty without "://". GetURL keeps the host part of FileURL as its caller
// wrote it, which QUrl would hand back in lower case and encoded its own way.
QString originAsWritten(const QString &address);

// What of an address found on a page goes into its entry: a link loses its query and
// fragment, an image its fragment. They start at the first "?" or "#" as QUrl reads them;
// cut in the text, so that the rest keeps its spelling.
QString withoutFragment(const QString &address);
QString withoutQueryOrFragment(const QString &address);

// The name of an entry's address: what follows its last "/", all of it without one; an
// image's query stays in it ("img.php?id=3"), and an address without "/" is its own name
// ("mailto:a@b.org"). Not QUrl's fileName(), which leaves out the query and the scheme.
QString entryName(const QString &url);

// The absolute address of `link` found on the page at `fileURL`, as a browser resolves
// it (backslashes count as slashes): a link with a scheme keeps its spelling; others
// resolve against fileURL ("/x" from the host's root, a fileURL ending in "/" is a
// folder). Either way the result is spelled as it is requested: blanks and characters
// beyond ASCII percent-encoded. The fragment is cut. Empty when the link climbs above the
// root or cannot be resolved; `failure` is IndexOutOfRangeError for a relative link when
// fileURL has no more than 7 characters.
//
// Not QUrl::resolved: a link that climbs above the root gives nothing (QUrl drops the
// extra ".."), the link keeps its own spelling but for what may not stand in a request
// (QUrl encodes "|", "{", "^" and a stray "%" too), and it costs more than the scan. Only
// a link to another host on the page's scheme ("//host/x"), rare on a page, goes through
// QUrl.
struct Resolved {
    QString url;
    int failure = 0;
};
Resolved ResolveURL(const QString &link, const QString &fileURL);

// The same for many links on one page: the page's address is read once, by QUrl.
class UrlResolver {
public:
    explicit UrlResolver(const QString &fileURL);
    Resolved resolve(const QString &link) const;

private:
    bool m_tooShort = false;
    QUrl m_base;
    QString m_origin; // "http://host:port", empty when fileURL is no usable base
    QString m_folder; // the base's path up to its last "/", encoded
};

} // namespace tragget::html
