// The banner: the local page beside the program, a remote one only when an address is set.

#include "banner/ucAds.h"
#include "common/Wait.h"
#include "servers/ScriptedHttpServer.h"

#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

QString writePage(const QTemporaryDir &dir, const QString &name, const QByteArray &html)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(html);
    return path;
}

} // namespace

TEST(Banner, ShowsTheLocalPageWhileItsDisplayFlagIsOn)
{
    QTemporaryDir dir;
    // A folder name that a URL would misread.
    QDir(dir.path()).mkdir(QStringLiteral("a #1 %20"));
    const QString path = writePage(dir, QStringLiteral("a #1 %20/index.html"), "<p>local banner</p>");
    platform::banner::ucAds banner;
    banner.setLocalWebPage(QStringLiteral("file://") + path);
    EXPECT_TRUE(banner.toPlainText().isEmpty()) << "nothing before the display flag";
    banner.setDisplay(true);
    EXPECT_EQ(banner.toPlainText(), QStringLiteral("local banner"));
    banner.setDisplay(false);
    EXPECT_TRUE(banner.toPlainText().isEmpty());
}

TEST(Banner, AMissingPageShowsNothing)
{
    platform::banner::ucAds banner;
    banner.setLocalWebPage(QStringLiteral("file:///nonexistent/Banners/index.html"));
    banner.setDisplay(true);
    EXPECT_TRUE(banner.toPlainText().isEmpty());
}

TEST(Banner, ARemotePageIsFetchedOnlyWhenSetAndTheLocalOneStandsInForIt)
{
    QTemporaryDir dir;
    const QString path = writePage(dir, QStringLiteral("index.html"), "<p>local banner</p>");
    ScriptedHttpServer server([](const QByteArray &request) {
        if (request.startsWith("GET /banner "))
            return ScriptedResponse { { ScriptedResponse::response(
                "HTTP/1.0 200 OK", { "Content-Type: text/html" }, "<p>remote banner</p>") } };
        return ScriptedResponse { { ScriptedResponse::response("HTTP/1.0 404 Not Found", {}, "no") } };
    });
    platform::banner::ucAds banner;
    QSignalSpy shown(&banner, &platform::banner::ucAds::pageShown);
    banner.setLocalWebPage(QStringLiteral("file://") + path);
    banner.setDisplay(true);
    EXPECT_TRUE(server.requests().isEmpty());

    banner.setRemoteWebPage(QStringLiteral("http://%1/banner").arg(server.hostAndPort()));
    ASSERT_TRUE(waitUntil([&] { return banner.toPlainText() == QStringLiteral("remote banner"); }));
    // Only the address set is asked for (the network layer may ask again on a closed
    // connection, so the count is not the point).
    for (const QByteArray &request : server.requests())
        EXPECT_TRUE(request.startsWith("GET /banner ")) << request.constData();

    banner.setRemoteWebPage(QStringLiteral("http://%1/missing").arg(server.hostAndPort()));
    ASSERT_TRUE(waitUntil([&] {
        const QList<QByteArray> requests = server.requests();
        return !requests.isEmpty() && requests.constLast().startsWith("GET /missing ");
    }));
    EXPECT_TRUE(waitUntil([&] { return banner.toPlainText() == QStringLiteral("local banner"); }));
}

// The banner has no scroll bars: a page larger than it is drawn smaller until all of it
// shows; one that fits keeps the banner's letters. (A word wider than the banner breaks
// where it must, so only a page's height can overflow.)
TEST(Banner, APageLargerThanTheBannerIsDrawnSmallerUntilAllOfItShows)
{
    struct Case {
        const char *name;
        QByteArray html;
        bool shrinks;
    };
    const QByteArray words
        = QByteArray("Downloads http://, https:// and ftp:// files, pauses and resumes them. ").repeated(16);
    const Case cases[] = {
        { "a page that fits", "<p align=center><font size=5><b>VORNA</b></font><br>Downloads files.</p>",
            false },
        { "more lines than the banner is high",
            "<p align=center><font size=5><b>VORNA</b></font><br><font size=2>" + words + "</font></p>",
            true },
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::banner::ucAds banner;
        QFont letters(QStringLiteral("Verdana"));
        letters.setPointSizeF(7.8);
        banner.setFont(letters);
        banner.resize(529, 81); // the main window's banner at its design size
        banner.show();
        banner.setLocalWebPage(
            QStringLiteral("file://") + writePage(dir, QStringLiteral("page.html"), c.html));
        banner.setDisplay(true);
        EXPECT_FALSE(banner.pageOverflows());
        EXPECT_EQ(banner.verticalScrollBar()->maximum(), 0) << "nothing below the banner's edge";
        EXPECT_EQ(banner.horizontalScrollBar()->maximum(), 0) << "nothing right of it";
        EXPECT_EQ(banner.document()->defaultFont().pointSizeF() < 7.8, c.shrinks);
        // Larger, the letters come back as far as the room allows.
        banner.resize(1058, 400);
        EXPECT_FALSE(banner.pageOverflows());
        EXPECT_DOUBLE_EQ(banner.document()->defaultFont().pointSizeF(), 7.8);
    }
}
