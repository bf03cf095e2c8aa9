// ParseHTML on real documentation pages that Debian packages install, served by nginx:
// the image and link addresses are those a browser requests (browser_addresses.py tells
// them), apart from the control's own rules (queries of links and fragments cut, no entry
// above the root, tags found by a plain text search).
#include "HLinks.h"
#include "URLImages.h"
#include "ctlLumbro.h"
#include "servers/RealServers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using tragget::ctlLumbro;

namespace {

// Copies documentation pages from /usr/share/doc into the served root, then gets each page's image
// and link addresses twice. One set comes from browser_addresses.py, run on the local copy with
// the page's URL. The other comes from a ctlLumbro control that fetches the URL and runs
// ParseHTML. Both give ordered lists held in Addresses, and expectSameList compares them item by
// item, reporting only the first difference. The test also sums the browser's counts so the pages
// cannot pass by having little to compare.
struct Addresses {
    QStringList images;
    QStringList links;
};

Addresses browserAddresses(const QString &page, const QString &url)
{
    QProcess python;
    python.start(
        QStringLiteral("python3"), { QStringLiteral(TRAGGET_TEST_DIR "/browser_addresses.py"), page, url });
    Addresses result;
    // A run over 60 s or a non-zero exit gives a test failure and empty lists, which the
    // comparisons then report as size mismatches.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "browser_addresses.py: " << python.readAllStandardError().constData();
        return result;
    }
    // Each output line is a kind and an address split by a tab; lines without a tab, such as the
    // empty one after the last newline, are skipped, and any kind other than "image" counts as a
    // link.
    for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            continue;
        (line.startsWith("image") ? result.images : result.links) << QString::fromUtf8(line.mid(tab + 1));
    }
    return result;
}

Addresses controlAddresses(const QString &url)
{
    auto control = std::make_shared<ctlLumbro>();
    control->setChunkSize(tragget::lbr32767Bytes);
    QString strURL = url;
    control->GetURL(strURL);
    EXPECT_EQ(control->Status(), tragget::lbrReady);
    // FileURL equal to the requested URL shows there was no redirection, so both sides resolve
    // addresses against the same base.
    EXPECT_EQ(control->FileURL(), url);
    EXPECT_TRUE(control->ParseHTML(tragget::lbrBoth));
    Addresses result;
    // Each entry is cast to URLImage or HLink to read its address, keeping the control's own
    // order.
    for (const auto &entry : control->urlImages()->entries())
        result.images << std::dynamic_pointer_cast<tragget::URLImage>(entry)->ImageURL();
    for (const auto &entry : control->hLinks()->entries())
        result.links << std::dynamic_pointer_cast<tragget::HLink>(entry)->HLinkURL();
    return result;
}

void expectSameList(
    const QStringList &control, const QStringList &browser, const char *what, const QString &page)
{
    // A size mismatch is reported, and items are still compared up to the shorter list's length.
    EXPECT_EQ(control.size(), browser.size()) << what << " of " << qPrintable(page);
    for (qsizetype i = 0; i < std::min(control.size(), browser.size()); ++i) {
        if (control[i] != browser[i]) {
            ADD_FAILURE() << what << " " << i << " of " << qPrintable(page) << ": control "
                          << qPrintable(control[i]) << ", browser " << qPrintable(browser[i]);
            // Stops at the first differing item, since after a missing or extra one every later
            // item would be shifted.
            return;
        }
    }
}

} // namespace

TEST(LumbroDocPages, AddressesAreThoseABrowserRequests)
{
    const QString base = RealServers::httpBaseUrl();
    // An empty base URL means the real server fixture did not start, so nothing could be fetched.
    ASSERT_FALSE(base.isEmpty()) << "the real_http fixture did not run";
    // Pages of packages the test setup installs (scripts/install-deps.sh).
    const QStringList pages = {
        QStringLiteral("python3/python-policy.html"),
        QStringLiteral("libjs-underscore/index.html"),
        QStringLiteral("libxslt1-dev/html/index.html"),
    };
    // Totals over all pages; at least 5 images and 300 links are required below, so the comparison
    // had enough to compare.
    int images = 0;
    int links = 0;
    for (const QString &relative : pages) {
        const QString source = QStringLiteral("/usr/share/doc/") + relative;
        ASSERT_TRUE(QFileInfo::exists(source)) << qPrintable(source) << " is not installed";
        const QString served = RealServers::httpRoot() + QStringLiteral("/doc/") + relative;
        QDir().mkpath(QFileInfo(served).path());
        // The old copy is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(served);
        ASSERT_TRUE(QFile::copy(source, served));
        const QString url = base + QStringLiteral("/doc/") + relative;

        const Addresses browser = browserAddresses(served, url);
        const Addresses control = controlAddresses(url);
        expectSameList(control.images, browser.images, "image", relative);
        expectSameList(control.links, browser.links, "link", relative);
        // The totals count the browser's lists, the reference side.
        images += browser.images.size();
        links += browser.links.size();
    }
    // The pages hold what the comparison needs: images, and many links.
    EXPECT_GE(images, 5);
    EXPECT_GE(links, 300);
}
