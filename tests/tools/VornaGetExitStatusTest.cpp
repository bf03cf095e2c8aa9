// vorna-get's exit statuses, one for each cause, against scripted servers on loopback.

#include "VornaGetFixture.h"

#include "common/ClosedPort.h"
#include "servers/ScriptedHttpServer.h"

#include <QDir>

namespace {

QByteArray content(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    // The byte value changes with i and with i / 251, so a byte written at the wrong offset of a
    // resumed file shows up in a comparison.
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 251) & 0xff);
    return data;
}

const QByteArray kRemote = content(200'000);

QByteArray ok(const QByteArray &body)
{
    // A complete 200 answer whose Content-Length matches the body exactly.
    return ScriptedResponse::response("HTTP/1.0 200 OK",
        { "Content-Type: application/octet-stream", "Content-Length: " + QByteArray::number(body.size()) },
        body);
}

} // namespace

TEST_F(VornaGet, EachCauseHasItsExitStatus)
{
    ScriptedHttpServer server([](const QByteArray &request) -> ScriptedResponse {
        // The path is taken from the request line: "GET " is four characters, so it runs from
        // offset 4 to the next space, e.g. "/half" from "GET /half HTTP/1.0".
        const QByteArray path = request.mid(4, request.indexOf(' ', 4) - 4);
        if (path == "/forbidden")
            return { { ScriptedResponse::response(
                "HTTP/1.0 403 Forbidden", { "Content-Type: text/html" }, "no") } };
        if (path == "/half") {
            // The header promises the whole file, half of it comes; asked for the rest (the
            // automatic resume), the server promises it and sends none of it.
            const qsizetype range = request.indexOf("Range: bytes=");
            if (range < 0)
                return { { ok(kRemote).left(100'000) } };
            // sizeof counts the terminating zero, hence the -1; from then points just after "=",
            // so "Range: bytes=99950-" gives the start "99950".
            const qsizetype from = range + qsizetype(sizeof("Range: bytes=") - 1);
            const QByteArray start = request.mid(from, request.indexOf('-', from) - from);
            const QByteArray rest = kRemote.mid(start.toLongLong());
            // The 206 announces rest.size() bytes but carries an empty body, so each automatic
            // resume breaks off again and the run ends with status 5.
            return { { ScriptedResponse::response("HTTP/1.0 206 Partial Content",
                { "Content-Type: application/octet-stream",
                    "Content-Length: " + QByteArray::number(rest.size()),
                    "Content-Range: bytes " + start + "-" + QByteArray::number(kRemote.size() - 1) + "/"
                        + QByteArray::number(kRemote.size()) },
                QByteArray()) } };
        }
        if (path == "/changed") {
            // Broken off; asked for the rest, the server has another version under another
            // tag, changed only before the bytes a resume compares.
            if (!request.contains("Range: bytes="))
                return { { ScriptedResponse::response("HTTP/1.0 200 OK",
                    { "Content-Length: " + QByteArray::number(kRemote.size()), "ETag: \"v1\"" }, kRemote)
                               .left(100'000) } };
            // The range header is known to be present here, since the branch above handled its
            // absence.
            const qsizetype from = request.indexOf("Range: bytes=") + qsizetype(sizeof("Range: bytes=") - 1);
            const QByteArray start = request.mid(from, request.indexOf('-', from) - from);
            const QByteArray rest = kRemote.mid(start.toLongLong());
            // The bytes sent are the right continuation; only the ETag differs, "v2" instead of
            // "v1", so the tool can tell the change only by the tag, which must lead to status 7.
            return { { ScriptedResponse::response("HTTP/1.0 206 Partial Content",
                { "ETag: \"v2\"", "Content-Length: " + QByteArray::number(rest.size()),
                    "Content-Range: bytes " + start + "-" + QByteArray::number(kRemote.size() - 1) + "/"
                        + QByteArray::number(kRemote.size()) },
                rest) } };
        }
        if (path == "/signed-length")
            return { { "HTTP/1.0 200 OK\r\nContent-Length: +5\r\n\r\n" + kRemote } };
        if (path == "/ignores-range") // answers a range with the whole file
            return { { ok(kRemote) } };
        if (path == "/garbage")
            return { { "HELLO\r\n\r\n" } };
        return { { ok(kRemote) } };
    });
    const QString base = QStringLiteral("http://") + server.hostAndPort();
    const QString existing = target(QStringLiteral("existing.bin"));
    QFile partial(existing);
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    // The existing file holds the first 1000 bytes of the remote content; the cases that name it
    // must leave it unchanged.
    partial.write(kRemote.left(1000));
    partial.close();

    struct Case {
        const char *why;
        QStringList arguments;
        int status;
        const char *said; // on standard error
    };
    // The statuses: 0 done, 1 no usable HTTP answer, 2 usage error, 3 no connection, 4 refusing
    // HTTP status, 5 transfer broken off, 6 file could not be written, 7 resume refused or file
    // changed on the server.
    const Case cases[] = {
        { "complete", { "-o", target("a"), base + "/file" }, 0, "" },
        { "unknown option", { "--bogus", base + "/file" }, 2, "Unknown option" },
        { "no URL", { "-o", target("b") }, 2, "no URL given" },
        { "two answers to an existing file", { "--overwrite", "--resume", "-o", target("b"), base + "/file" },
            2, "exclude each other" },
        { "quiet and verbose", { "-q", "-v", "-o", target("b"), base + "/file" }, 2, "exclude each other" },
        { "retries not a number", { "--retries", "x", "-o", target("b"), base + "/file" }, 2, "--retries" },
        { "resume into standard output", { "--resume", "-o", "-", base + "/file" }, 2, "cannot resume" },
        { "scheme not served", { "-o", target("b"), "gopher://127.0.0.1/x" }, 2,
            "Only http://, https:// and ftp://" },
        { "existing file, no answer", { "-o", existing, base + "/file" }, 2, "use --overwrite or --resume" },
        { "nothing listens", { "-o", target("b"), QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort()) },
            3, "Connection refused" },
        { "refused", { "-o", target("b"), base + "/forbidden" }, 4, "status 403" },
        // Every automatic resume breaks off too (its waits shortened to milliseconds).
        { "broke off", { "--auto-resume-second-ms", "1", "-o", target("half"), base + "/half" }, 5,
            "--resume -o" },
        { "folder missing", { "-o", dir.filePath("no/such/folder/c"), base + "/file" }, 6,
            "No such file or directory" },
        { "resume ignored", { "--resume", "-o", existing, base + "/ignores-range" }, 7,
            "Server did not accept resuming." },
        { "no HTTP", { "-o", target("b"), base + "/garbage" }, 1, "not send a valid HTTP response" },
        { "a length that is no number", { "-o", target("b"), base + "/signed-length" }, 1,
            "is no number of bytes" },
        { "changed on the server between two attempts",
            { "--auto-resume-second-ms", "1", "-o", target("changed"), base + "/changed" }, 7,
            "The file on the server has changed since the partial download." },
    };
    for (const Case &c : cases) {
        // One stream: the scripted server answers any range as a resume.
        const ToolRun run = vornaGet(QStringList { "--no-clean", "-x", "1" } + c.arguments, dir.path());
        EXPECT_EQ(run.exitCode, c.status) << c.why << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.said))) << c.why << ": " << run.err.toStdString();
    }
    // What the failures left: nothing where nothing came, the existing file as it was,
    // the correct part of the broken transfer.
    EXPECT_FALSE(QFile::exists(target("b")));
    // With the size check below, this shows the existing file still holds exactly its original
    // 1000 bytes.
    EXPECT_EQ(sha1OfFile(existing), sha1OfFile(existing, 1000));
    EXPECT_EQ(QFileInfo(existing).size(), 1000);
    QFile half(target("half"));
    ASSERT_TRUE(half.open(QIODevice::ReadOnly));
    const QByteArray kept = half.readAll();
    // How much of the broken transfer arrived depends on the header's length, so only a non-empty
    // prefix of the remote content is required.
    EXPECT_TRUE(kRemote.startsWith(kept) && !kept.isEmpty()) << kept.size();
    QFile complete(target("a"));
    ASSERT_TRUE(complete.open(QIODevice::ReadOnly));
    EXPECT_EQ(complete.readAll(), kRemote);
}

TEST_F(VornaGet, WithoutOutputTheFileIsNamedAfterTheUrl)
{
    ScriptedHttpServer server([](const QByteArray &) { return ScriptedResponse { { ok("body") } }; });
    const QString base = QStringLiteral("http://") + server.hostAndPort();
    struct Case {
        QString url;
        QString name;
    };
    // Rules traced by the cases: the last path segment is used, with query and fragment dropped
    // and percent escapes decoded; an empty segment or one that decodes to ".." becomes
    // index.html; a decoded slash or line break becomes '_'.
    const Case cases[] = {
        { base + "/pub/archive.tar.gz", "archive.tar.gz" },
        { base + "/get/file.zip?token=a/b&x=1", "file.zip" },
        { base + "/get/page.html#part", "page.html" },
        { base + "/docs/", "index.html" },
        { base, "index.html" },
        { base + "/a%20b%C3%A9.txt", QString::fromUtf8("a b\xC3\xA9.txt") },
        // Decoded, a name may never lead out of the current folder.
        { base + "/x/..%2F..%2Fetc%2Fpasswd", ".._.._etc_passwd" },
        { base + "/x/%2e%2e", "index.html" },
        { base + "/x/line%0Abreak", "line_break" },
    };
    for (const Case &c : cases) {
        // Each case runs in its own empty folder, so the listing, hidden files included, shows
        // exactly the one file the run wrote.
        QTemporaryDir folder;
        const ToolRun run = vornaGet({ c.url }, folder.path());
        EXPECT_EQ(run.exitCode, 0) << c.url.toStdString() << ": " << run.err.toStdString();
        const QStringList files
            = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(files, QStringList { c.name }) << c.url.toStdString();
        // The printed output must name the full path of the file written.
        EXPECT_TRUE(run.out.contains(QDir(folder.path()).filePath(c.name)))
            << "the name is printed: " << run.out.toStdString();
    }
}
