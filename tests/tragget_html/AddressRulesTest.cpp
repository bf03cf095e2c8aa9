/*
 * Checks the address rules that the HTML scan uses. These are the scheme test, the origin as
 * written, how queries and fragments are cut for each kind of tag, and ResolveURL, which turns a
 * link found on a page into an absolute address against that page's own address. Each test walks a
 * table of cases and tags every failed expectation with the case's text or reason, so a failure
 * names its row. The scheme test is held to QUrl's own reading of the same text. ResolveURL's rows
 * expect a browser-like resolution instead, so several of them keep spellings that QUrl would
 * encode.
 */
#include "html/AddressRules.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace tragget::html;

namespace {

const QString Page = QStringLiteral("http://h.example/dir/page.html");

// The scan's own scheme test gives QUrl's answer for every kind of text before a colon.
TEST(AddressRules, StartsWithSchemeAsQUrlReadsIt)
{
    // Each row pairs a text with whether it starts with a scheme. The rows cover letters, digits,
    // '+', '-' and '.', blanks, a slash or query before the colon, an empty scheme part and
    // non-ASCII letters.
    const struct {
        const char *text;
        bool scheme;
    } cases[] = {
        { "http://h.example/", true },
        { "HTTPS://h.example/", true },
        { "mailto:a@b.org", true },
        { "svn+ssh://h/x", true },
        { "a.b-c:x", true },
        { "x:", true },
        { "pics/logo.gif", false },
        { "", false },
        { ":x", false },
        { "1http://h/", false },
        { "+x:y", false },
        { " http://h/", false },
        { "ht tp://h/", false },
        { "a/b:c", false },
        { "?q=http://h/", false },
        { "x.html?a=b:c", false },
        { "caf\u00e9:x", false },
        { "\u212aelvin:x", false }, // the Kelvin sign is a letter, but no ASCII one
        { "//h.example:8080/x", false },
        { "../a:b", false },
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(startsWithScheme(text), c.scheme) << c.text;
        // The table's fixed answer and QUrl's reading are both checked, so the table itself is
        // held consistent with QUrl. A row whose expected value disagreed with QUrl would fail
        // here even if startsWithScheme matched it.
        EXPECT_EQ(startsWithScheme(text), !QUrl(text).scheme().isEmpty()) << c.text;
    }
}

// originAsWritten cuts the address right after its authority without normalising anything: case,
// user info and even a default port stay as they stand. The authority ends at the first '/', '\',
// '?' or '#', so a colon in the path does not extend it. Text with no scheme has no origin and
// gives an empty string.
TEST(AddressRules, OriginAsWrittenKeepsItsSpellingAndEndsWithTheAuthority)
{
    const struct {
        const char *reason;
        QString address;
        QString origin;
    } cases[] = {
        { "path", "http://h.example/dir/x.html", "http://h.example" },
        { "capitals kept", "HTTP://H.Example/x", "HTTP://H.Example" },
        { "port and user kept", "http://u:pw@h.example:8080/x", "http://u:pw@h.example:8080" },
        { "default port kept", "http://h.example:80/x", "http://h.example:80" },
        { "IPv6 host", "http://[::1]:8080/x", "http://[::1]:8080" },
        { "no path", "http://h.example", "http://h.example" },
        { "a query without a path", "http://h.example?x=1/y", "http://h.example" },
        { "a fragment without a path", "http://h.example#top/y", "http://h.example" },
        { "a backslash counts as a slash", "http://h.example\\dir\\x", "http://h.example" },
        { "a colon in the path", "http://h.example/a:b", "http://h.example" },
        { "no scheme", "h.example/x", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(originAsWritten(c.address), c.origin) << c.reason;
}

// A link drops both its query and its fragment, while an image keeps its query and drops only the
// fragment. The fragment starts at the first '#', so a '?' after it belongs to the fragment, as
// "a#f?x" shows.
TEST(AddressRules, AnEntryKeepsWhatItsKindKeepsAndIsNamedAfterTheLastSlash)
{
    const struct {
        const char *reason;
        QString address;
        QString link; // a link's address
        QString image; // an image's address
        QString name; // the name of the image's address
    } cases[] = {
        { "plain", "a/b.html", "a/b.html", "a/b.html", "b.html" },
        { "query", "img.php?id=3&s=2", "img.php", "img.php?id=3&s=2", "img.php?id=3&s=2" },
        { "fragment", "a/b.html#top", "a/b.html", "a/b.html", "b.html" },
        { "query then fragment", "a?x=1#f", "a", "a?x=1", "a?x=1" },
        { "fragment holding a ?", "a#f?x", "a", "a", "a" },
        { "a slash in the query", "a/b?x=/y", "a/b", "a/b?x=/y", "y" },
        { "only a fragment", "#top", "", "", "" },
        { "no slash", "mailto:a@b.org", "mailto:a@b.org", "mailto:a@b.org", "mailto:a@b.org" },
        { "ends in a slash", "http://h.example/dir/", "http://h.example/dir/", "http://h.example/dir/", "" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(withoutQueryOrFragment(c.address), c.link) << c.reason;
        EXPECT_EQ(withoutFragment(c.address), c.image) << c.reason;
        // entryName takes what follows the last '/' of the image form, even when that slash sits
        // inside the query. So "a/b?x=/y" is named "y", "img.php?id=3&s=2" keeps its query in the
        // name, and an address ending in '/' gets an empty name.
        EXPECT_EQ(entryName(c.image), c.name) << c.reason;
    }
}

// One row of the ResolveURL table: the page address, the link as written on that page, and the
// absolute address expected. An empty expected string means the link resolves to nothing.
struct ResolveCase {
    const char *reason;
    QString fileURL;
    QString link;
    QString expected;
};

TEST(ResolveURL, ResolvesAsABrowserDoes)
{
    // The host's root, from which even a single ".." climbs too high.
    const QString root = QStringLiteral("http://h.example/");
    // Climbing above the host's root gives an empty address, for "../../x.html" from
    // /dir/page.html just as for "../x.html" from the root. The page's host is lower-cased and its
    // user info dropped. The link's own characters are kept, except those that may not stand in a
    // request, such as blank, '"', '<', '>' and '`', which are percent-encoded.
    const ResolveCase cases[] = {
        { "relative, case kept", Page, "Pics/Logo.GIF", "http://h.example/dir/Pics/Logo.GIF" },
        { "one folder up", Page, "../up.html", "http://h.example/up.html" },
        { "above the root yields nothing", Page, "../../x.html", "" },
        { "three folders up yields nothing", Page, "../../../x.html", "" },
        { "leading slash: host's root", Page, "/top.html", "http://h.example/top.html" },
        { "dot segment", Page, "./x.html", "http://h.example/dir/x.html" },
        { "backslashes count as slashes", Page, "sub\\file.html", "http://h.example/dir/sub/file.html" },
        { "fragment cut", Page, "x.html#part", "http://h.example/dir/x.html" },
        { "fragment only yields nothing", Page, "#part", "" },
        { "https taken as is", Page, "https://Secure.example/A.html", "https://Secure.example/A.html" },
        { "mailto taken as is", Page, "mailto:Someone@Example.com", "mailto:Someone@Example.com" },
        { "any scheme taken as is", Page, "ftp://files.example/f.zip", "ftp://files.example/f.zip" },
        { "scheme-relative takes the page's scheme", Page, "//cdn.example/lib.js",
            "http://cdn.example/lib.js" },
        { "FileURL ending in / is a folder", "http://h.example/dir/", "x.html",
            "http://h.example/dir/x.html" },
        { "https FileURL keeps its scheme", "https://h.example/dir/page.html", "x.html",
            "https://h.example/dir/x.html" },
        { "port kept", "http://h.example:8080/a/b.html", "c.html", "http://h.example:8080/a/c.html" },
        { "FileURL without path", "http://h.example", "x.html", "http://h.example/x.html" },
        { "climbing from the root", root, "../x.html", "" },
        { "FileURL's query dropped", "http://h.example/dir/p.php?id=1", "q.html",
            "http://h.example/dir/q.html" },
        { "FileURL with backslashes", "http://h.example\\dir\\page.html", "x.html",
            "http://h.example/dir/x.html" },
        { "only a query: the page's own path", Page, "?p=2", "http://h.example/dir/page.html?p=2" },
        { "a dot segment in the query stays", Page, "a?b=/../c", "http://h.example/dir/a?b=/../c" },
        { "the page's host in lower case, as a browser writes it", "http://H.Example/dir/p.html", "x.html",
            "http://h.example/dir/x.html" },
        { "the page's user left out", "http://u:pw@h.example/dir/p.html", "x.html",
            "http://h.example/dir/x.html" },
        { "the link's own spelling kept where QUrl would encode", Page, "a|b{c}^%zz.html",
            "http://h.example/dir/a|b{c}^%zz.html" },
        { "what may not stand in a request encoded", Page, "a b\"<>`.html",
            "http://h.example/dir/a%20b%22%3C%3E%60.html" },
        { "a colon after a slash is no scheme", Page, "a/b:c.html", "http://h.example/dir/a/b:c.html" },
    };
    for (const ResolveCase &c : cases) {
        const Resolved resolved = ResolveURL(c.link, c.fileURL);
        EXPECT_EQ(resolved.url, c.expected) << c.reason;
        // Every row here reports no failure, including those that yield nothing: an empty url is a
        // result, not an error.
        EXPECT_EQ(resolved.failure, 0) << c.reason;
    }
}

TEST(ResolveURL, ShortFileURLFailsOnlyForRelativeLinks)
{
    EXPECT_EQ(ResolveURL("x.html", "http://").failure, IndexOutOfRangeError);
    EXPECT_EQ(ResolveURL("x.html", "").failure, IndexOutOfRangeError);
    const Resolved absolute = ResolveURL("http://a.example/b", "");
    EXPECT_EQ(absolute.failure, 0);
    EXPECT_EQ(absolute.url, "http://a.example/b");
}

} // namespace
