/*
 * Checks ExtractTagURLs and TagUrlScanner. ExtractTagURLs scans a page's raw bytes for tags of one
 * kind, reads each tag's address attribute, resolves it against the page address and returns the
 * entries in page order. TagUrlScanner runs the same scan one tag per call to next(). Each entry
 * pairs the resolved address with a name, the part after its last slash. The tests cover how tags
 * and attributes are matched and how quoted and unquoted values are read. They also cover
 * character references, blanks, the decoding of page bytes, and how a cut-off tag or an unusable
 * page address ends the scan while keeping the entries found before it.
 */
#include "html/HtmlExtraction.h"

#include <gtest/gtest.h>

using namespace tragget::html;

namespace {

// Every relative address in these tests resolves against this page, whose folder is /dir/.
const QString Page = QStringLiteral("http://h.example/dir/page.html");

// One row of the scan table: the tag kind sought, the raw page bytes, and the entries expected in
// order. An empty list means the page yields no entry, yet still no failure.
struct ScanCase {
    const char *reason;
    TagKind kind;
    QByteArray content;
    QList<ExtractedUrl> expected;
};

TEST(ExtractTagURLs, FindsTagsAndTakesTheirValuesAsWritten)
{
    using E = ExtractedUrl;
    // Image rows look for img tags and their src value; link rows look for a tags and their href
    // value.
    const auto I = TagKind::Image;
    const auto L = TagKind::Link;
    // A tag name matches only when a blank, tab or line break follows it, so <abbr>, <area>,
    // <address> and <image> are passed over. An attribute name must match whole, so srcset and
    // hreflang do not count as src and href. A name inside another attribute's quoted value is no
    // attribute, and of two equal attributes the first wins. Links that resolve to nothing, like
    // "#top" or a climb above the root, give no entry rather than an empty one.
    const ScanCase cases[] = {
        { "capital tag and attribute; value keeps its case", I, "<IMG SRC=\"Pics/Logo.GIF\">",
            { E { "http://h.example/dir/Pics/Logo.GIF", "Logo.GIF" } } },
        { "link's query cut", L, "<a href=\"../up.html?x=1\">up</a>",
            { E { "http://h.example/up.html", "up.html" } } },
        { "fragment-only link gives nothing", L, "<a href=\"#top\">t</a>", {} },
        { "quoted value ends at its closing quote", L, "<a href=\"x.html\" title=\"What?\">",
            { E { "http://h.example/dir/x.html", "x.html" } } },
        { "unquoted value starts right after =", I, "<img src=pic.gif>",
            { E { "http://h.example/dir/pic.gif", "pic.gif" } } },
        { "unquoted value ends at a blank", I, "<img src=pic.gif alt=x>",
            { E { "http://h.example/dir/pic.gif", "pic.gif" } } },
        { "single quotes", L, "<a href='q.html'>", { E { "http://h.example/dir/q.html", "q.html" } } },
        { "blanks around =", L, "<a href = \"s.html\">", { E { "http://h.example/dir/s.html", "s.html" } } },
        { "climbing above the root gives nothing", L, "<a href=\"../../../x.html\">", {} },
        { "climbing one folder resolves against the host", L, "<a href=\"../x.html\">",
            { E { "http://h.example/x.html", "x.html" } } },
        { "mailto taken as it stands", L, "<a href=\"mailto:Someone@Example.com\">",
            { E { "mailto:Someone@Example.com", "mailto:Someone@Example.com" } } },
        { "https taken as it stands", L, "<a href=\"https://secure.example/x.html\">",
            { E { "https://secure.example/x.html", "x.html" } } },
        { "tag name followed by a line break", L, "<a\r\nhref=\"n.html\">",
            { E { "http://h.example/dir/n.html", "n.html" } } },
        { "tag name followed by a tab", I, "<img\tsrc=\"t.gif\">",
            { E { "http://h.example/dir/t.gif", "t.gif" } } },
        { "attribute after a line break", I, "<img alt=\"a\"\nsrc=\"b.gif\">",
            { E { "http://h.example/dir/b.gif", "b.gif" } } },
        { "srcset is not src", I, "<img srcset=\"a.png 2x\" src=\"b.png\">",
            { E { "http://h.example/dir/b.png", "b.png" } } },
        { "hreflang is not href", L, "<a hreflang=\"en\" href=\"p.html\">",
            { E { "http://h.example/dir/p.html", "p.html" } } },
        { "an image keeps its query, = included", I, "<img src=\"img.php?id=3&s=2#f\">",
            { E { "http://h.example/dir/img.php?id=3&s=2", "img.php?id=3&s=2" } } },
        { "= inside a path stays", L, "<a href=\"a=b.html\">",
            { E { "http://h.example/dir/a=b.html", "a=b.html" } } },
        { "tag without the attribute, empty value", L, "<a name=\"top\"></a><a href=\"\">", {} },
        { "other tags starting alike are not found", L, "<abbr title=x><area href=\"m.html\"><address>", {} },
        { "img without blank is not found", I, "<image src=\"x.gif\">", {} },
        { "root-relative link", L, "<a href=\"/r.html\">", { E { "http://h.example/r.html", "r.html" } } },
        { "entries in page order, duplicates kept", L,
            "<a href=\"1.html\"><a href=\"2.html\"><a href=\"1.html\">",
            { E { "http://h.example/dir/1.html", "1.html" }, E { "http://h.example/dir/2.html", "2.html" },
                E { "http://h.example/dir/1.html", "1.html" } } },
        { "the other kind of tag is ignored", I, "<a href=\"x.html\"><img src=\"y.gif\">",
            { E { "http://h.example/dir/y.gif", "y.gif" } } },
        { "a decimal reference is decoded", L, "<a href=\"mailto:a&#64;b.org\">",
            { E { "mailto:a@b.org", "mailto:a@b.org" } } },
        { "named and hex references are decoded", I, "<img src=\"a&amp;b&#x2F;c.gif\">",
            { E { "http://h.example/dir/a&b/c.gif", "c.gif" } } },
        { "&amp; in a query", I, "<img src=\"i.php?a=1&amp;b=2\">",
            { E { "http://h.example/dir/i.php?a=1&b=2", "i.php?a=1&b=2" } } },
        { "a legacy name before = stays as written", I, "<img src=\"i.php?a=1&copy=2\">",
            { E { "http://h.example/dir/i.php?a=1&copy=2", "i.php?a=1&copy=2" } } },
        { "a legacy name without ; elsewhere is decoded", I, "<img src=\"&copy.gif\">",
            { E { "http://h.example/dir/%C2%A9.gif", "%C2%A9.gif" } } },
        { "an unknown name stays", I, "<img src=\"a&nosuch;.gif\">",
            { E { "http://h.example/dir/a&nosuch;.gif", "a&nosuch;.gif" } } },
        { "a blank inside a quoted value is kept and encoded", L, "<a href=\"my file.html\">",
            { E { "http://h.example/dir/my%20file.html", "my%20file.html" } } },
        { "two blanks stay two", L, "<a href=\"a  b.html\">",
            { E { "http://h.example/dir/a%20%20b.html", "a%20%20b.html" } } },
        { "blanks around the value go, line breaks inside go", L, "<a href=\" x\r\n.html \">",
            { E { "http://h.example/dir/x.html", "x.html" } } },
        { "a blank in an address with a scheme", L, "<a href=\"http://o.example/a b.html\">",
            { E { "http://o.example/a%20b.html", "a%20b.html" } } },
        { "an attribute's name inside another value is no attribute", L,
            "<a title=\" href=no.html\" href=\"yes.html\">",
            { E { "http://h.example/dir/yes.html", "yes.html" } } },
        { "the first of two attributes counts", L, "<a href=\"1.html\" href=\"2.html\">",
            { E { "http://h.example/dir/1.html", "1.html" } } },
        { "an attribute without value is empty", L, "<a href title=\"x.html\">", {} },
    };
    for (const ScanCase &c : cases) {
        // Character references are decoded before resolving, so a decoded '/' from &#x2F; starts a
        // new path segment and changes the name. A legacy name without ';' is decoded unless it
        // stands right before '=', and an unknown name stays. Blanks around the value and line
        // breaks inside it go, while inner blanks are kept and percent-encoded one for one.
        const ScanResult result = ExtractTagURLs(c.content, Page, c.kind);
        EXPECT_EQ(result.failure, 0) << c.reason;
        // ASSERT ends the whole test on a count mismatch, so later rows are not run and entries is
        // never indexed past its end.
        ASSERT_EQ(result.entries.size(), c.expected.size()) << c.reason;
        for (qsizetype i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(result.entries[i].url, c.expected[i].url) << c.reason;
            EXPECT_EQ(result.entries[i].name, c.expected[i].name) << c.reason;
        }
    }
}

// A page that is valid UTF-8 reads as UTF-8; any other reads as windows-1252, as browsers
// read a page without a usable declaration. The address goes out as UTF-8, percent-encoded.
TEST(ExtractTagURLs, PageBytesReadAsUtf8OrElseWindows1252)
{
    struct EncodingCase {
        const char *reason;
        QByteArray content;
        QString expected;
    };
    // If any byte anywhere on the page is invalid UTF-8, the whole page is read as windows-1252.
    // In the last row, an address that is valid UTF-8 on its own is therefore still read byte by
    // byte, because of one invalid byte outside the tag.
    const EncodingCase cases[] = {
        { "UTF-8 page", "<a href=\"caf\xc3\xa9.html\">\xe2\x82\xac", "http://h.example/dir/caf%C3%A9.html" },
        { "Latin-1 page", "<a href=\"caf\xe9.html\">", "http://h.example/dir/caf%C3%A9.html" },
        { "windows-1252 beyond Latin-1", "<a href=\"\x80\x93.html\">",
            "http://h.example/dir/%E2%82%AC%E2%80%9C.html" },
        { "one bad byte elsewhere decides for the page", "<a href=\"\xc3\xa9.html\"> \xff",
            "http://h.example/dir/%C3%83%C2%A9.html" },
    };
    for (const EncodingCase &c : cases) {
        const ScanResult result = ExtractTagURLs(c.content, Page, TagKind::Link);
        ASSERT_EQ(result.entries.size(), 1) << c.reason;
        // The resolved url is printed on failure because its percent-encoding is hard to compare
        // by eye.
        EXPECT_EQ(result.entries[0].url, c.expected) << c.reason << ": " << qPrintable(result.entries[0].url);
    }
}

TEST(ExtractTagURLs, TextCutOffInsideATagFailsAfterTheEntriesBeforeIt)
{
    // The second tag's quoted value never closes, so the scan fails with InvalidArgumentError but
    // still returns the first tag's entry.
    const ScanResult cut = ExtractTagURLs("<a href=\"a.html\">A</a> <a href=\"b", Page, TagKind::Link);
    EXPECT_EQ(cut.failure, InvalidArgumentError);
    ASSERT_EQ(cut.entries.size(), 1);
    EXPECT_EQ(cut.entries[0].url, "http://h.example/dir/a.html");

    // An img tag that lacks its closing '>' fails too, even though its value is closed.
    EXPECT_EQ(ExtractTagURLs("<img src=\"x.gif\"", Page, TagKind::Image).failure, InvalidArgumentError);
    // A cut-off tag of the other kind does not matter.
    EXPECT_EQ(ExtractTagURLs("<img src=\"x.gif\"", Page, TagKind::Link).failure, 0);
}

TEST(ExtractTagURLs, RelativeLinkAgainstTooShortFileURLFails)
{
    const ScanResult result
        = ExtractTagURLs("<a href=\"http://a.example/x\"><a href=\"y.html\">", "http://", TagKind::Link);
    EXPECT_EQ(result.failure, IndexOutOfRangeError);
    ASSERT_EQ(result.entries.size(), 1);
    EXPECT_EQ(result.entries[0].url, "http://a.example/x");
}

TEST(TagUrlScanner, GivesOneStepPerTagSoTheHostCanRunBetweenTags)
{
    // next() gives one step per tag of the sought kind, matched regardless of case, and an empty
    // optional once the text is used up. A tag without the attribute, or one whose link resolves
    // to nothing, still gives a step, just with no entry. These four tags give four steps, of
    // which only the first and last carry entries.
    TagUrlScanner scanner(
        "<a href=\"1.html\"> <a name=\"x\"> <A HREF=\"#f\"> <a href=\"2.html\">", Page, TagKind::Link);
    QList<bool> hadEntry;
    while (const auto step = scanner.next()) {
        ASSERT_EQ(step->failure, 0);
        hadEntry << step->entry.has_value();
    }
    EXPECT_EQ(hadEntry, (QList<bool> { true, false, false, true }));
    // Further calls after the end keep returning nothing.
    EXPECT_FALSE(scanner.next().has_value());
}

TEST(TagUrlScanner, StopsAfterAFailure)
{
    // The second img has "src=" with nothing after it, so its step carries InvalidArgumentError,
    // and no step follows a failure.
    TagUrlScanner scanner("<img src=\"a.gif\"><img src=", Page, TagKind::Image);
    ASSERT_TRUE(scanner.next()->entry.has_value());
    EXPECT_EQ(scanner.next()->failure, InvalidArgumentError);
    EXPECT_FALSE(scanner.next().has_value());
}

} // namespace
