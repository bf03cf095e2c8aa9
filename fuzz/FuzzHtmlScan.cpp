// A downloaded page scanned for image and link addresses.

#include "FuzzSupport.h"
#include "html/HtmlExtraction.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace tragget::html;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const TagKind kind = input.ConsumeBool() ? TagKind::Image : TagKind::Link;
    const std::string address = input.ConsumeRandomLengthString(64);
    const std::string page = input.ConsumeRemainingBytesAsString();
    const QString fileURL = QString::fromUtf8(address.data(), qsizetype(address.size()));
    const QByteArray content(page.data(), qsizetype(page.size()));

    const ScanResult whole = ExtractTagURLs(content, fileURL, kind);
    FUZZ_CHECK(
        whole.failure == 0 || whole.failure == InvalidArgumentError || whole.failure == IndexOutOfRangeError);

    // The scan a step at a time finds the same, and stops at a failure.
    TagUrlScanner scan(content, fileURL, kind);
    QList<ExtractedUrl> found;
    int failure = 0;
    while (const std::optional<TagUrlScanner::Step> step = scan.next()) {
        if (step->failure) {
            failure = step->failure;
            break;
        }
        if (step->entry)
            found.append(*step->entry);
    }
    FUZZ_CHECK(!failure || !scan.next());
    FUZZ_CHECK(found == whole.entries);
    FUZZ_CHECK(failure == whole.failure);

    for (const ExtractedUrl &entry : whole.entries) {
        // The name is the address's last part, and the address is spelled as requested.
        FUZZ_CHECK(!entry.url.isEmpty());
        FUZZ_CHECK(!entry.name.contains(QLatin1Char('/')));
        FUZZ_CHECK(entry.url.endsWith(entry.name));
        FUZZ_CHECK(!entry.url.contains(QLatin1Char(' ')) && !entry.url.contains(QLatin1Char('#')));
        for (const QChar c : entry.url)
            FUZZ_CHECK(c.unicode() > 0x20 && c.unicode() < 0x7f);
        // Resolving the found address again changes nothing.
        FUZZ_CHECK(ResolveURL(entry.url, fileURL).url == entry.url);
    }
    return 0;
}
