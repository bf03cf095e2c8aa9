// Times ExtractTagURLs on a generated page of about 20 MB holding 100,000 tags (half
// images, half links, with line breaks, mixed case and relative paths), and prints it.
#include "HtmlExtraction.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace tragget::html;

int main()
{
    constexpr int tags = 100000;
    constexpr qsizetype targetSize = 20 * 1000 * 1000;
    const QByteArray filler(targetSize / tags - 50, 'x'); // about 50 bytes of tag and markup each
    QByteArray page = "<html><body>\r\n";
    page.reserve(targetSize + 4096);
    for (int i = 0; i < tags; ++i) {
        if (i % 2 == 0)
            page += "<IMG\r\nsrc=\"Pics/Img" + QByteArray::number(i) + ".GIF\" alt=\"p\">";
        else
            page += "<a href=\"../Docs/Page" + QByteArray::number(i) + ".html?x=1\">l</a>";
        page += "<p>" + filler + "</p>\n";
    }
    page += "</body></html>";
    const QString fileURL = QStringLiteral("http://bench.example/dir/page.html");

    QElapsedTimer timer;
    timer.start();
    const ScanResult images = ExtractTagURLs(page, fileURL, TagKind::Image);
    const qint64 imageMs = timer.restart();
    const ScanResult links = ExtractTagURLs(page, fileURL, TagKind::Link);
    const qint64 linkMs = timer.elapsed();

    std::printf("page: %.1f MB, %d tags\n", double(page.size()) / 1e6, tags);
    std::printf("image scan: %lld ms, %lld entries\n", static_cast<long long>(imageMs),
        static_cast<long long>(images.entries.size()));
    std::printf("link scan:  %lld ms, %lld entries\n", static_cast<long long>(linkMs),
        static_cast<long long>(links.entries.size()));
    std::printf("both (lbrBoth): %lld ms\n", static_cast<long long>(imageMs + linkMs));
    return images.failure || links.failure ? 1 : 0;
}
