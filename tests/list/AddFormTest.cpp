// The add dialog's form read whole: what it asks of the downloads, or one clear reason and
// nothing added.
#include "AddForm.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kSha1 = QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"); // of "abc"

} // namespace

TEST(AddForm, TakesAddressesWithTheirOptions)
{
    QTemporaryDir dir;
    QFile cookies(dir.filePath("cookies.txt"));
    ASSERT_TRUE(cookies.open(QIODevice::WriteOnly));
    // One tab-separated cookie line; the form only accepts a cookies file that exists.
    cookies.write("example.com\tFALSE\t/\tFALSE\t0\tsession\tabc\n");
    cookies.close();

    AddForm form;
    // The blanks around the address are trimmed, and blank lines and lines starting with # are
    // skipped, leaving a single address.
    form.addresses = "  http://example.com/a.iso \n\n# a comment\n";
    form.checksum = kSha1; // bare: its length names SHA-1
    form.rateLimitKiB = 300;
    form.connections = 16;
    // Blank header lines are skipped and names and values are trimmed, so "  Authorization: Bearer
    // t " becomes the field ("Authorization", "Bearer t").
    form.headers = "X-One: 1\n\n  Authorization: Bearer t \n";
    form.referer = " http://example.com/page ";
    form.cookiesFile = cookies.fileName();
    QString why;
    const std::optional<AddRequest> request = readAddForm(form, &why);
    ASSERT_TRUE(request) << why.toStdString();
    EXPECT_EQ(request->addresses, QStringList { "http://example.com/a.iso" });
    ASSERT_TRUE(request->options.expectedChecksum);
    EXPECT_EQ(request->options.expectedChecksum->algorithm, QCryptographicHash::Sha1);
    EXPECT_EQ(request->options.expectedChecksum->hex(), kSha1);
    // The limit is entered in KiB and stored in bytes: 300 × 1024 = 307200.
    EXPECT_EQ(request->options.rateLimit, 300 * 1024);
    EXPECT_EQ(request->options.connections, 16);
    // The trimmed referer is added as a Referer field after the user's own headers, keeping their
    // order.
    EXPECT_EQ(request->options.fields,
        (QList<RequestField> {
            { "X-One", "1" }, { "Authorization", "Bearer t" }, { "Referer", "http://example.com/page" } }));
    EXPECT_EQ(request->options.cookiesFile, cookies.fileName());

    // Several addresses share every option but a sum.
    form.addresses = "http://example.com/a.iso\nftp://example.com/b.iso";
    // The "sha1=" prefix with uppercase hex is a valid sum. It is refused here only because it
    // would apply to two addresses.
    form.checksum = "sha1=" + kSha1.toUpper();
    EXPECT_FALSE(readAddForm(form, &why));
    form.checksum.clear();
    // Without a sum the same two addresses, one of them ftp, are accepted.
    ASSERT_TRUE(readAddForm(form, &why)) << why.toStdString();
}

TEST(AddForm, RefusesAFormWithAnyBadPartAndSaysWhich)
{
    AddForm good;
    good.addresses = "http://example.com/a.iso";
    // Each case names what is wrong, gives a function that spoils one part of a good form, and
    // gives a fragment the refusal reason must contain.
    const struct {
        const char *what;
        void (*spoil)(AddForm &);
        const char *why;
    } cases[] = {
        { "no address", [](AddForm &f) { f.addresses = " \n# only a comment\n"; }, "no address" },
        { "one bad address of two", [](AddForm &f) { f.addresses += "\nnot an address"; }, "not an address" },
        { "a sum for several",
            [](AddForm &f) {
                f.addresses += "\nhttp://example.com/b";
                f.checksum = kSha1;
            },
            "one file" },
        { "a sum of no known length", [](AddForm &f) { f.checksum = kSha1.left(30); }, "Checksum" },
        { "an unknown algorithm", [](AddForm &f) { f.checksum = "crc32=" + kSha1; }, "Checksum" },
        { "a negative limit", [](AddForm &f) { f.rateLimitKiB = -1; }, "speed limit" },
        { "more connections than a download may use", [](AddForm &f) { f.connections = 17; }, "1 to 16" },
        { "a negative number of connections", [](AddForm &f) { f.connections = -1; }, "1 to 16" },
        { "a header without a colon", [](AddForm &f) { f.headers = "X-Good: 1\nno colon here"; },
            "\"Name: value\"" },
        { "a header the program writes", [](AddForm &f) { f.headers = "Range: bytes=0-"; }, "Range" },
        { "a line break in a header", [](AddForm &f) { f.headers = "X-A: 1\rX-B: 2"; }, "CR or LF" },
        { "a line break in the referer", [](AddForm &f) { f.referer = "http://a/\r\nX: y"; }, "referer" },
        { "a missing cookies file", [](AddForm &f) { f.cookiesFile = "/nonexistent/cookies.txt"; },
            "cookies.txt" },
    };
    for (const auto &c : cases) {
        // Each case starts again from the good form, so exactly one part is bad and the reason
        // must name that part.
        AddForm form = good;
        c.spoil(form);
        QString why;
        EXPECT_FALSE(readAddForm(form, &why)) << c.what;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << c.what << ": " << why.toStdString();
    }
}
