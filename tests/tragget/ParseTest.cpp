// ParseHTML over a fetched page: which tags are found, the addresses they give, the
// collections, and the failures.
#include "EventRecorder.h"
#include "HLinks.h"
#include "RoutedServer.h"
#include "URLImages.h"
#include "ctlLumbro.h"

#include <automation/AutomationError.h>
#include <automation/EnumVariant.h>

#include <gtest/gtest.h>

using namespace platform::automation;
using tragget::ctlLumbro;

namespace {

// One served page, one control and an EventRecorder tied to that control. events is declared after
// control, so the control exists when the recorder is built from it.
struct Fixture {
    RoutedServer server;
    std::shared_ptr<ctlLumbro> control = std::make_shared<ctlLumbro>();
    EventRecorder events { *control };

    // Fetches the page as /dir/page.html and returns its address.
    QString fetch(const QByteArray &page)
    {
        server.page("/dir/page.html", page);
        QString url = server.url(QStringLiteral("/dir/page.html"));
        control->GetURL(url);
        // Each test starts from a control holding a successfully fetched page.
        EXPECT_EQ(control->Status(), tragget::lbrReady);
        // Drops the fetch's events so tests see only what their own calls raise.
        events.lines.clear();
        // Returns the address as the control holds it after the fetch, which is the address the
        // Parsing URL status texts quote.
        return control->FileURL();
    }
    QStringList imageUrls() const
    {
        QStringList result;
        // Entries come back in collection order; each is cast to its concrete type to read its
        // address.
        for (const auto &entry : control->urlImages()->entries())
            result << std::dynamic_pointer_cast<tragget::URLImage>(entry)->ImageURL();
        return result;
    }
    QStringList linkUrls() const
    {
        QStringList result;
        for (const auto &entry : control->hLinks()->entries())
            result << std::dynamic_pointer_cast<tragget::HLink>(entry)->HLinkURL();
        return result;
    }
};

} // namespace

TEST(LumbroParse, AddressesAreResolvedAsABrowserDoes)
{
    Fixture f;
    f.fetch("<html><body>\n"
            "<IMG SRC=\"Pics/Logo.GIF\" alt=\"x\">\n"
            "<img src=pic.gif>\n"
            "<a href=\"../up.html?x=1\">up</a>\n"
            "<a href=\"#top\">fragment only</a>\n"
            "<a href=\"x.html\" title=\"what?\">titled</a>\n"
            "<a href=\"../../../far.html\">too far up</a>\n"
            "<a href=\"mailto:Someone@Example.com\">mail</a>\n"
            "<a href=\"https://secure.example/S.html\">secure</a>\n"
            "<a href=\"/root.html#part\">root</a>\n"
            "<a\nhref=\"newline.html\">line break</a>\n"
            "<a\thref=\"tab.html\">tab</a>\n"
            "</body></html>");
    const QString host = QStringLiteral("http://") + f.server.url({}).mid(7);
    EXPECT_TRUE(f.control->ParseHTML());
    // Tag and attribute names match in any case, an unquoted value is read, and the address keeps
    // its own case.
    EXPECT_EQ(f.imageUrls(), (QStringList { host + "/dir/Pics/Logo.GIF", host + "/dir/pic.gif" }));
    // Of nine anchors seven give entries: #top alone and ../../../far.html, which climbs above the
    // root, give none. Queries and fragments are cut, so ../up.html?x=1 becomes /up.html; a
    // question mark in another attribute does no harm; absolute addresses stay as written; and a
    // newline or tab may separate a and href.
    EXPECT_EQ(f.linkUrls(),
        (QStringList { host + "/up.html", host + "/dir/x.html", "mailto:Someone@Example.com",
            "https://secure.example/S.html", host + "/root.html", host + "/dir/newline.html",
            host + "/dir/tab.html" }));
    // Item counts from 1 and takes a 32-bit or a 16-bit integer.
    auto logo = std::dynamic_pointer_cast<tragget::URLImage>(
        f.control->urlImages()->Item(Variant(std::int32_t(1))));
    EXPECT_EQ(logo->ImageName(), QLatin1String("Logo.GIF"));
    auto up = std::dynamic_pointer_cast<tragget::HLink>(f.control->hLinks()->Item(Variant(std::int16_t(1))));
    EXPECT_EQ(up->HLinkFilename(), QLatin1String("up.html"));
    auto mail
        = std::dynamic_pointer_cast<tragget::HLink>(f.control->hLinks()->Item(Variant(std::int32_t(3))));
    // For a mailto address the file name is the whole address.
    EXPECT_EQ(mail->HLinkFilename(), QLatin1String("mailto:Someone@Example.com"));
    EXPECT_EQ(f.control->Status(), tragget::lbrReady);
}

TEST(LumbroParse, EachScanRaisesItsStatusTextsAndEntriesPileUp)
{
    Fixture f;
    const QString fileURL = f.fetch("<img src=\"a.gif\"><a href=\"b.html\">b</a>");
    const QStringList once { "Parsing URL " + fileURL, "Parsing URL " + fileURL + " completed",
        "Parsing URL " + fileURL, "Parsing URL " + fileURL + " completed" };
    // Called by name without arguments, ParseHTML gives the same two pairs of status texts as
    // lbrBoth.
    EXPECT_TRUE(f.control->call(u"ParseHTML").toBool());
    EXPECT_EQ(f.events.statuses(), once);
    EXPECT_TRUE(f.control->ParseHTML(tragget::lbrBoth));
    EXPECT_EQ(f.events.statuses(), once + once);
    EXPECT_EQ(f.control->urlImages()->Count(), 2);
    EXPECT_EQ(f.control->hLinks()->Count(), 2);

    // Only the links, then only the images.
    EXPECT_TRUE(f.control->ParseHTML(tragget::lbrHLinksTags));
    EXPECT_EQ(f.control->hLinks()->Count(), 3);
    EXPECT_EQ(f.control->urlImages()->Count(), 2);
    f.control->ResetHLinks();
    EXPECT_EQ(f.control->hLinks()->Count(), 0);
    EXPECT_EQ(f.control->urlImages()->Count(), 2);
    f.control->ResetURLImages();
    EXPECT_EQ(f.control->urlImages()->Count(), 0);
}

TEST(LumbroParse, CollectionsAnswerByPositionOnlyAndEnumerateInOrder)
{
    Fixture f;
    f.fetch("<img src=\"one.gif\"><img src=\"two.gif\">");
    ASSERT_TRUE(f.control->ParseHTML(tragget::lbrImageTags));
    auto images = std::dynamic_pointer_cast<Dispatch>(f.control->get(u"URLImages").toObject());
    ASSERT_TRUE(images);
    EXPECT_EQ(images->get(u"Count").toInt32(), 2);
    QList<Variant> args { Variant(std::int32_t(2)) };
    // Member 0 is the default: on the collection it acts as Item, and on an image it returns the
    // address.
    auto second = std::dynamic_pointer_cast<Dispatch>(images->call(0, args).toObject());
    EXPECT_TRUE(second->get(0).toText().endsWith(QLatin1String("/dir/two.gif")));
    struct Case {
        Variant index;
        std::int32_t number;
    };
    // Item accepts a position from 1 to Count only: a name or an empty argument fails with 5, and
    // positions 0 and 3 of two entries fail with 9.
    for (const Case &c : { Case { Variant("one.gif"), 5 }, Case { Variant(std::int32_t(0)), 9 },
             Case { Variant(std::int32_t(3)), 9 }, Case { Variant(), 5 } }) {
        QList<Variant> bad { c.index };
        try {
            images->call(u"Item", bad);
            ADD_FAILURE() << c.index.toLiteral().toStdString();
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), c.number) << c.index.toLiteral().toStdString();
        }
    }
    // The getter with id -4 hands out an EnumVariant, whose next yields an empty optional after
    // the last entry and so ends the loop.
    auto walker = std::dynamic_pointer_cast<EnumVariant>(images->get(-4).toObject());
    ASSERT_TRUE(walker);
    QStringList names;
    while (const std::optional<Variant> item = walker->next())
        names << std::dynamic_pointer_cast<Dispatch>(item->toObject())->get(u"ImageName").toText();
    EXPECT_EQ(names, (QStringList { "one.gif", "two.gif" }));
}

TEST(LumbroParse, RefusalsAndFailures)
{
    Fixture f;
    f.fetch("<a href=\"ok.html\">ok</a> <a href=\"cut.html\"");
    // An option outside the enumeration, tested before Status turns busy.
    try {
        f.control->ParseHTML(3);
        ADD_FAILURE();
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), qint32(0x800403E9));
        EXPECT_EQ(e.source(), QLatin1String("tragget:ParseHTML"));
        EXPECT_EQ(e.description(), QLatin1String("Illegal property value"));
    }
    // The refused option leaves Status at Ready.
    EXPECT_EQ(f.control->Status(), tragget::lbrReady);

    // A page cut off inside a tag: invalid argument, entries before it stay.
    try {
        f.control->ParseHTML(tragget::lbrHLinksTags);
        ADD_FAILURE();
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_EQ(e.source(), QLatin1String("tragget:ParseHTML"));
        EXPECT_EQ(e.description(), QLatin1String("Invalid procedure call or argument"));
    }
    // The link before the cut is kept, the scan fails with 5, and Status returns to Ready.
    EXPECT_EQ(f.control->Status(), tragget::lbrReady);
    EXPECT_EQ(f.control->hLinks()->Count(), 1);

    f.control->setRaiseErrorEvent(tragget::kVariantTrue);
    f.events.lines.clear();
    // With RaiseErrorEvent true the same failure returns False and ends with the Error event,
    // without a Status(Error) event.
    EXPECT_FALSE(f.control->ParseHTML(tragget::lbrHLinksTags));
    EXPECT_EQ(f.events.lines.last(), QLatin1String("Error(5,Invalid procedure call or argument)"));
    EXPECT_FALSE(f.events.lines.contains(QLatin1String("Status(Error)")));

    // Refused after a reset: False, nothing added, no event.
    f.control->Reset();
    f.events.lines.clear();
    // After Reset the scan is refused before the option is checked: even the invalid 7 returns
    // False without throwing. Reset also emptied the links.
    EXPECT_FALSE(f.control->ParseHTML());
    EXPECT_FALSE(f.control->ParseHTML(7));
    EXPECT_TRUE(f.events.lines.isEmpty());
    EXPECT_EQ(f.control->hLinks()->Count(), 0);
}
