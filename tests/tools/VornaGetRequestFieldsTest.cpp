// vorna-get's own request fields (--header, --referer, --cookies), run as a user runs it,
// against a scripted server that records what reached it.

#include "VornaGetFixture.h"
#include "common/Wait.h"
#include "servers/ScriptedHttpServer.h"

namespace {

// Runs vorna-get as its own process against a ScriptedHttpServer that answers every request with
// the same nine-byte file and keeps the raw bytes of each request. The first test passes two
// headers, a referer and a tab-separated cookies file. It then searches the single recorded
// request for each field as a whole CRLF-bounded line. The second test feeds one bad field at a
// time and expects exit code 2, a matching message on standard error, no output file and no
// request at all.
const QByteArray kFile = "the file\n";

ScriptedResponse fileAnswer(const QByteArray &)
{
    // Content-Length 9 matches the nine bytes of kFile, so the client reads exactly the body and
    // the transfer ends there.
    return { { ScriptedResponse::response("HTTP/1.0 200 OK", { "Content-Length: 9" }, kFile) } };
}

} // namespace

TEST_F(VornaGet, TheUsersFieldsGoWithTheRequest)
{
    ScriptedHttpServer server(fileAnswer);
    QFile cookies(dir.filePath("cookies.txt"));
    ASSERT_TRUE(cookies.open(QIODevice::WriteOnly));
    // Both cookies are for the server's host, but only the one on path "/" covers /a.bin, so the
    // Cookie line must hold session alone.
    cookies.write("127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc123\n"
                  "127.0.0.1\tFALSE\t/elsewhere\tFALSE\t0\tother\tno\n");
    cookies.close();
    const ToolRun run = vornaGet({ "--no-clean", "-o", target(), "--header", "X-Token: t1", "--header",
        "User-Agent: my agent", "--referer", "http://example.org/page", "--cookies", cookies.fileName(),
        "http://" + server.hostAndPort() + "/a.bin" });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray request = server.requests().constFirst();
    // Each field is searched with CRLF on both sides, so a value that was cut, lengthened or
    // merged with another header fails the match.
    for (const char *line : { "\r\nX-Token: t1\r\n", "\r\nUser-Agent: my agent\r\n",
             "\r\nReferer: http://example.org/page\r\n", "\r\nCookie: session=abc123\r\n" })
        EXPECT_TRUE(request.contains(line)) << line << " in " << request.toStdString();
    EXPECT_FALSE(request.contains("Tanvery")) << request.toStdString();
    // Exactly one Referer line: the --referer value may not be sent twice.
    EXPECT_EQ(request.count("Referer:"), 1) << request.toStdString();
}

TEST_F(VornaGet, AFieldWithALineBreakIsRefusedBeforeAnythingIsSent)
{
    ScriptedHttpServer server(fileAnswer);
    QFile cookies(dir.filePath("cookies.txt"));
    ASSERT_TRUE(cookies.open(QIODevice::WriteOnly));
    // A bare CR inside the cookie value; the whole cookies file must be refused, since that byte
    // would split the Cookie header.
    cookies.write("127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc\rX-Injected: 1\n");
    cookies.close();
    const QString url = "http://" + server.hostAndPort() + "/a.bin";
    struct Case {
        const char *why;
        QStringList arguments;
        const char *error;
    };
    // Each case pairs the arguments with a piece of the expected error text, matched as a
    // substring of standard error.
    const Case cases[] = {
        { "LF in --header", { "--header", "X-A: 1\nX-Injected: 1" }, "line break" },
        { "CR in --header", { "--header", "X-A: 1\rX-Injected: 1" }, "line break" },
        { "LF in --referer", { "--referer", "http://r/\nX-Injected: 1" }, "--referer holds a line break" },
        { "no field", { "--header", "X-A 1" }, "\"Name: value\"" },
        { "the range is the program's", { "--header", "Range: bytes=0-" }, "writes it itself" },
        { "CR in a cookie", { "--cookies", cookies.fileName() }, "Line 1 of the cookies file" },
        { "no cookies file", { "--cookies", dir.filePath("missing.txt") }, "cannot be read" },
    };
    for (const Case &c : cases) {
        const ToolRun run
            = vornaGet(QStringList { "--no-clean", "-o", target() } + c.arguments + QStringList { url });
        // Exit code 2 marks the refusal, against the 0 of the successful run above.
        EXPECT_EQ(run.exitCode, 2) << c.why;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.error))) << c.why << ": " << run.err.toStdString();
        // No output file exists, so the refusal came before any download began.
        EXPECT_FALSE(QFile::exists(target())) << c.why;
    }
    // Checked once after all cases: an empty request list shows that every refusal happened before
    // connecting.
    EXPECT_TRUE(server.requests().isEmpty());
}
