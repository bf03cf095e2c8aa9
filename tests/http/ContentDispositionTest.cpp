/*
 * Table-driven tests check three steps that a server-named download goes through.
 * DispositionFileName reads the name out of one Content-Disposition value, and
 * DispositionFileNameOf finds that value in a whole response header. localname::fromServer then
 * cuts the proposed name down to one plain name for the local folder. The first two steps keep any
 * path the server gives, so the path is dropped only by the third. Each row carries a reason
 * string that gtest prints when that row fails.
 */
#include "http/ContentDisposition.h"
#include "LocalFileName.h"

#include <gtest/gtest.h>

using namespace http;
using namespace Qt::Literals::StringLiterals;

TEST(ContentDisposition, TheNameInEveryFormServersWrite)
{
    // One row: the raw field value and the name expected from it, where nullopt means no usable
    // name, an empty quoted name included.
    struct Case {
        const char *why;
        QByteArray value;
        std::optional<QString> name;
    };
    // filename* takes precedence over filename, before or after it. A filename* with an unknown
    // charset, bytes that are not UTF-8 or no two-quote prefix is passed over, and the plain
    // filename is used if there is one. Raw 8-bit bytes in the plain parameter are read as UTF-8
    // when valid and as Latin-1 otherwise, as the two raw rows expect. An unclosed quote runs to
    // the end of the value.
    const Case cases[] = {
        { "token", "attachment; filename=report.pdf", u"report.pdf"_s },
        { "quoted, with a ; and a blank inside", "attachment; filename=\"a; b.txt\"", u"a; b.txt"_s },
        { "quoted with escapes", R"(attachment; filename="say \"hi\".txt")", u"say \"hi\".txt"_s },
        { "parameter names in any case", "Attachment; FileName=x.bin", u"x.bin"_s },
        { "blanks around =", "attachment; filename = x.bin ", u"x.bin"_s },
        { "unquoted with blanks, as some servers write it", "attachment; filename=my file.zip",
            u"my file.zip"_s },
        { "filename* in UTF-8 wins, wherever it stands",
            "attachment; filename*=UTF-8''%E2%82%AC%20rates.txt; filename=\"fallback.txt\"",
            u"\u20ac rates.txt"_s },
        { "filename* after filename wins too",
            "attachment; filename=fallback.txt; filename*=utf-8'en'na%C3%AFve.txt", u"na\u00efve.txt"_s },
        { "filename* in ISO-8859-1", "attachment; filename*=iso-8859-1''caf%E9.txt", u"caf\u00e9.txt"_s },
        { "filename* in an unknown charset is passed over",
            "attachment; filename*=koi8-r''%C1.txt; filename=plain.txt", u"plain.txt"_s },
        { "filename* that is no UTF-8 is passed over", "attachment; filename*=UTF-8''%FF.txt; filename=p.txt",
            u"p.txt"_s },
        { "filename* without its quotes is passed over", "attachment; filename*=x.txt", std::nullopt },
        { "raw UTF-8 in the plain parameter", "attachment; filename=\"\xe2\x82\xac.txt\"", u"\u20ac.txt"_s },
        { "raw Latin-1 in the plain parameter", "attachment; filename=\"caf\xe9.txt\"", u"caf\u00e9.txt"_s },
        { "a path stays for the caller to cut", "attachment; filename=\"/etc/passwd\"", u"/etc/passwd"_s },
        { "inline names a file too", "inline; filename=page.html", u"page.html"_s },
        { "no file named", "attachment", std::nullopt },
        { "an empty name is none", "attachment; filename=\"\"", std::nullopt },
        { "other parameters only", "attachment; size=10; creation-date=\"x\"", std::nullopt },
        { "an unclosed quote takes the rest", "attachment; filename=\"open.txt", u"open.txt"_s },
        { "empty value", "", std::nullopt },
    };
    // One loop over the table instead of one test per case; the why text names the failing row.
    for (const Case &c : cases)
        EXPECT_EQ(DispositionFileName(c.value), c.name) << c.why;
}

TEST(ContentDisposition, TheFirstFieldThatNamesAFileInAHeader)
{
    // Two disposition fields, the first in lower case and naming no file, so the search must go
    // past it to the second.
    const QByteArray header = "HTTP/1.1 200 OK\r\ncontent-disposition: inline\r\nContent-Disposition: "
                              "attachment; filename=second.txt\r\n";
    // Field names match in any letter case, and a field without a file name does not end the
    // search.
    EXPECT_EQ(DispositionFileNameOf(header), u"second.txt"_s);
    // A header with no Content-Disposition field gives nullopt, not an empty name.
    EXPECT_EQ(DispositionFileNameOf("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"), std::nullopt);
}

TEST(ContentDisposition, AServersNameIsMadeFitForTheFolder)
{
    // name is an empty QString where nothing usable is left of the proposal.
    struct Case {
        const char *why;
        QString proposed;
        QString name;
    };
    // Both '/' and '\' separate path parts, and only the last part is kept. "..", "." or an empty
    // last part leave no name. "../../.bashrc" keeps ".bashrc", whose leading dot becomes '_' to
    // give "_bashrc". The ESC and DEL control characters each turn into '_' while the printable
    // "[31m" stays. Outer blanks are trimmed, and dots inside a name are kept.
    const Case cases[] = {
        { "a plain name stays", u"report.pdf"_s, u"report.pdf"_s },
        { "only the last part of a path", u"/etc/cron.d/evil"_s, u"evil"_s },
        { "a Windows path too", u"C:\\Users\\x\\evil.exe"_s, u"evil.exe"_s },
        { "a parent folder is no name", u".."_s, QString() },
        { "nor the folder itself", u"."_s, QString() },
        { "a path ending in ..", u"a/.."_s, QString() },
        { "climbing out keeps only the name", u"../../.bashrc"_s, u"_bashrc"_s },
        { "a leading dot would hide the file", u".profile"_s, u"_profile"_s },
        { "control characters", u"a\u001b[31mb\u007f.txt"_s, u"a_[31mb_.txt"_s },
        { "blanks around the name", u"  x.txt "_s, u"x.txt"_s },
        { "dots inside a name stay", u"a..b.tar.gz"_s, u"a..b.tar.gz"_s },
        { "a trailing slash leaves nothing", u"dir/"_s, QString() },
    };
    // Each proposal goes through fromServer alone; the why text tells which row failed.
    for (const Case &c : cases)
        EXPECT_EQ(localname::fromServer(c.proposed), c.name) << c.why;
}
