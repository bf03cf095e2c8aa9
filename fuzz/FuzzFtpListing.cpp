// A LIST reply's text, as Unix and DOS servers write it.

#include "FtpListing.h"
#include "FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QList<CFTPFile> entries(const CFTPFiles &files)
{
    return QList<CFTPFile>(files.begin(), files.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const size_t cut = input.ConsumeIntegral<uint16_t>();
    const std::string text = input.ConsumeRemainingBytesAsString();
    const QString listing = QString::fromUtf8(text.data(), qsizetype(text.size()));

    const QList<CFTPFile> whole = entries(ftplisting::ParseListing(listing));
    for (const CFTPFile &entry : whole) {
        FUZZ_CHECK(entry.FileSize() >= 0);
        FUZZ_CHECK(!entry.Filename().contains(QLatin1Char('\n')));
        FUZZ_CHECK(!entry.LastWriteTime().isValid() || entry.LastWriteTime().date().isValid());
    }

    // Each line stands alone: the listing cut at a line's end reads as its two halves.
    const qsizetype lineEnd = listing.indexOf(QLatin1Char('\n'), qsizetype(cut % size_t(listing.size() + 1)));
    if (lineEnd >= 0) {
        QList<CFTPFile> halves = entries(ftplisting::ParseListing(listing.first(lineEnd + 1)));
        halves += entries(ftplisting::ParseListing(listing.sliced(lineEnd + 1)));
        FUZZ_CHECK(halves == whole);
    }
    return 0;
}
