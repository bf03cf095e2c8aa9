// The fault matrix for HTTP: scripted servers that misbehave and nginx, each case through
// the window's logic and through vorna-get.

#include "FaultMatrix.h"

#include "ResumePlan.h"
#include "Settings.h"
#include "main/HttpAnswers.h"
#include "servers/RealServers.h"
#include "servers/ScriptedHttpServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace faults;

namespace {

const QByteArray kRemote = remoteContent(200'000);
const QByteArray kChanged = remoteContent(200'000, 11); // the same file after a change on the server
const QByteArray kPartial = kRemote.left(150'000);
// The same file after a change only in its first bytes: far before the span a resume
// compares, so only the server's validators can tell the two versions apart.
const QByteArray kNewHead = QByteArray(1000, 'N') + kRemote.mid(1000);
const QByteArray kV1 = "ETag: \"v1\"";
const QByteArray kV2 = "ETag: \"v2\"";

qint64 rangeStart(const QByteArray &request)
{
    const qsizetype at = request.indexOf("Range: bytes=");
    if (at < 0)
        return -1;
    return request.mid(at + 13, request.indexOf('-', at + 13) - at - 13).toLongLong();
}

QByteArray ok(const QByteArray &content, const QList<QByteArray> &extra = { "Content-Length: %n" })
{
    QList<QByteArray> headers { "Content-Type: application/octet-stream" };
    for (QByteArray header : extra)
        headers << header.replace("%n", QByteArray::number(content.size()));
    return ScriptedResponse::response("HTTP/1.0 200 OK", headers, content);
}

// A 206 with the bytes first..last of content, and the Content-Range given (or the true one).
QByteArray partial(const QByteArray &content, qint64 first, const QByteArray &contentRange = {})
{
    const QByteArray part = content.mid(first);
    const QByteArray range = !contentRange.isNull() ? contentRange
                                                    : "bytes " + QByteArray::number(first) + "-"
            + QByteArray::number(content.size() - 1) + "/" + QByteArray::number(content.size());
    QList<QByteArray> headers { "Content-Type: application/octet-stream",
        "Content-Length: " + QByteArray::number(part.size()) };
    if (!range.isEmpty())
        headers << "Content-Range: " + range;
    return ScriptedResponse::response("HTTP/1.0 206 Partial Content", headers, part);
}

QByteArray chunked(const QByteArray &content, int chunk, const QByteArray &tail = "0\r\n\r\n")
{
    QByteArray body;
    for (int at = 0; at < content.size(); at += chunk) {
        const QByteArray piece = content.mid(at, chunk);
        body += QByteArray::number(piece.size(), 16) + ";note=x\r\n" + piece + "\r\n";
    }
    return ScriptedResponse::response("HTTP/1.1 200 OK",
        { "Content-Type: application/octet-stream", "Transfer-Encoding: chunked" }, body + tail);
}

// A server that honours ranges for content, as a correct one does.
ScriptedResponse serve(const QByteArray &content, const QByteArray &request)
{
    const qint64 from = rangeStart(request);
    return ScriptedResponse::inPieces(from < 0 ? ok(content) : partial(content, from), 16 * 1024, 5);
}

// The first answer of a transfer, of content with its extra headers, broken off after
// the first kPartial.size() bytes of its body.
ScriptedResponse droppedAtPartial(const QByteArray &content, const QList<QByteArray> &extra)
{
    const QByteArray whole = ok(content, extra);
    return ScriptedResponse { { whole.left(whole.size() - content.size() + kPartial.size()) } };
}

// A 206 from the asked offset of content, with extra headers.
ScriptedResponse partWith(
    const QByteArray &content, const QByteArray &request, const QList<QByteArray> &extra)
{
    const qint64 from = rangeStart(request);
    const QByteArray part = content.mid(from);
    QList<QByteArray> headers { "Content-Type: application/octet-stream",
        "Content-Length: " + QByteArray::number(part.size()),
        "Content-Range: bytes " + QByteArray::number(from) + "-" + QByteArray::number(content.size() - 1)
            + "/" + QByteArray::number(content.size()) };
    headers += extra;
    return ScriptedResponse { { ScriptedResponse::response("HTTP/1.1 206 Partial Content", headers, part) } };
}

// A server that now has kNewHead under another tag, and answers a resume as RFC 9110 says:
// the whole new file when If-Range names the old tag, else the part asked for.
ScriptedResponse changedHonouringIfRange(const QByteArray &request)
{
    if (request.contains("\r\nIf-Range: \"v1\"\r\n"))
        return ScriptedResponse { { ok(kNewHead, { "Content-Length: %n", kV2 }) } };
    return partWith(kNewHead, request, { kV2 });
}

// A raw answer with the header lines given, its body, and a clean close.
ScriptedResponse raw(const QByteArray &header, const QByteArray &body)
{
    return ScriptedResponse { { header + body } };
}

ScriptedResponse withLength(const QByteArray &value)
{
    return raw("HTTP/1.1 200 OK\r\nContent-Length: " + value + "\r\n\r\n", kRemote);
}

struct HttpCase {
    const char *name;
    Before before;
    std::function<ScriptedResponse(const QByteArray &request)> answer;
    Expect expect;
};

Expect complete()
{
    return Expect::complete(kRemote);
}
Expect untouched(const QByteArray &before, const QString &cause)
{
    return Expect::leaves(before, cause);
}
Expect prefix(qint64 atLeast, const QString &cause)
{
    return Expect::leavesPrefix(kRemote, atLeast, cause);
}

const Before kNew { std::nullopt, false, {} };
const Before kResume { kPartial, true, {} };
// A transfer that resumes by itself after its connection drops.
const Before kNewRetrying { std::nullopt, false, { { settings::kAutoResume, "3" } } };
// A partial file that an earlier run kept with the version it came from.
const Before kResumeOfV1 { kPartial, true, {}, CutOff::None, 0,
    platform::file::FileValidators { "\"v1\"", {}, 200'000 } };
const QString kChangedText = QStringLiteral("The file on the server has changed since the partial download.");
const QString kBadLength = QStringLiteral("is no number of bytes. Nothing was written.");

// The server stalls far from its time-out; the run is cut off once 30,000 bytes are on disk.
Before stalledThen(CutOff cutOff)
{
    return { std::nullopt, false, { { settings::kHttpTimeout, "60" } }, cutOff, 30'000 };
}

QList<HttpCase> scriptedCases()
{
    QByteArray damagedTail = kPartial;
    damagedTail.replace(kPartial.size() - 500, 500, QByteArray(500, 'X'));
    QByteArray longer = kRemote + QByteArray(5000, 'L');
    const qint64 asked = ResumePlan::make(kPartial.size(), 1024, true).requestFrom;
    return {
        { "whole answer", kNew, [](auto &r) { return serve(kRemote, r); }, complete() },
        { "body longer than its Content-Length", kNew,
            [](auto &) {
                return ScriptedResponse { { ok(kRemote) + "TRAILING BYTES THAT ARE NOT THE FILE" } };
            },
            complete() },
        { "chunked answer to an HTTP/1.0 request", kNew,
            [](auto &) { return ScriptedResponse::inPieces(chunked(kRemote, 7000), 5000, 2); }, complete() },
        { "chunked answer with a malformed size line", kNew,
            [](auto &) {
                return ScriptedResponse { { chunked(kRemote.left(21000), 7000, "zz\r\ngarbage\r\n") } };
            },
            Expect::leaves(kRemote.left(21000), QStringLiteral("chunked answer is malformed")) },
        { "no length, clean close", kNew, [](auto &) { return ScriptedResponse { { ok(kRemote, {}) } }; },
            complete() },
        { "no length, connection reset", kNew,
            [](auto &) { return ScriptedResponse::resetAfterSending(ok(kRemote, {}).left(60'000)); },
            prefix(0, QStringLiteral("broke after")) },
        { "length told, early close", kNew,
            [](auto &) { return ScriptedResponse { { ok(kRemote).left(ok(kRemote).size() - 140'000) } }; },
            Expect::leaves(
                kRemote.left(60'000), QStringLiteral("closed the connection after 60000 of 200000 bytes")) },
        { "server stalls in the body", kNew,
            [](auto &) {
                return ScriptedResponse::stalledAfter(ok(kRemote).left(ok(kRemote).size() - 170'000));
            },
            Expect::leaves(kRemote.left(30'000), QStringLiteral("No data came from")) },
        { "server stalls before its header", kNew, [](auto &) { return ScriptedResponse::stalledAfter({}); },
            Expect::leaves(std::nullopt, QStringLiteral("No data came from")) },
        { "resume proven by the answer", kResume, [](auto &r) { return serve(kRemote, r); }, complete() },
        { "resume proven, without verification", { kPartial, true, { { settings::kVerifyResume, "0" } } },
            [](auto &r) { return serve(kRemote, r); }, complete() },
        { "resume repairs a damaged tail within the rollback", { damagedTail, true, {} },
            [](auto &r) { return serve(kRemote, r); }, complete() },
        { "206 that starts elsewhere", kResume,
            [](auto &r) { return ScriptedResponse { { partial(kRemote, rangeStart(r) + 100) } }; },
            untouched(kPartial, QStringLiteral("does not continue the file where it was asked to")) },
        { "206 that covers less than asked", kResume,
            [asked](auto &r) {
                return ScriptedResponse { { partial(kRemote.left(kRemote.size() - 1), rangeStart(r),
                    "bytes " + QByteArray::number(asked) + "-199998/200000") } };
            },
            untouched(kPartial, QStringLiteral("does not continue the file where it was asked to")) },
        { "206 without Content-Range", kResume,
            [](auto &r) { return ScriptedResponse { { partial(kRemote, rangeStart(r), "") } }; },
            untouched(kPartial, QStringLiteral("does not continue the file where it was asked to")) },
        { "local file longer than the remote one", { longer, true, {} },
            [](auto &r) { return serve(kRemote, r); },
            untouched(longer, QStringLiteral("is longer than the file on the server")) },
        { "200 to a resume", kResume, [](auto &) { return ScriptedResponse { { ok(kRemote) } }; },
            untouched(kPartial, QStringLiteral("Server did not accept resuming.")) },
        { "416 to a resume", kResume,
            [](auto &) {
                return ScriptedResponse { { ScriptedResponse::response(
                    "HTTP/1.1 416 Range Not Satisfiable", {}, "") } };
            },
            untouched(kPartial, QStringLiteral("416 Range Not Satisfiable")) },
        { "503 to a resume", kResume,
            [](auto &) {
                return ScriptedResponse { { ScriptedResponse::response(
                    "HTTP/1.1 503 Service Unavailable", { "Content-Length: 4" }, "busy") } };
            },
            untouched(kPartial, QStringLiteral("503 Service Unavailable")) },
        { "file changed on the server since the partial download", kResume,
            [](auto &r) { return serve(kChanged, r); },
            untouched(
                kPartial, QStringLiteral("The file on the server has changed since the partial download.")) },
        // A resume of another version of the file, told by the validators alone.
        { "retry after a drop: the file changed, If-Range honoured", kNewRetrying,
            [](auto &r) {
                return rangeStart(r) < 0 ? droppedAtPartial(kRemote, { "Content-Length: %n", kV1 })
                                         : changedHonouringIfRange(r);
            },
            untouched(kPartial, kChangedText) },
        { "retry after a drop: the file changed, If-Range ignored", kNewRetrying,
            [](auto &r) {
                return rangeStart(r) < 0 ? droppedAtPartial(kRemote, { "Content-Length: %n", kV1 })
                                         : partWith(kNewHead, r, { kV2 });
            },
            untouched(kPartial, kChangedText) },
        { "retry after a drop: another Last-Modified", kNewRetrying,
            [](auto &r) {
                return rangeStart(r) < 0
                    ? droppedAtPartial(
                        kRemote, { "Content-Length: %n", "Last-Modified: Mon, 14 Dec 2026 08:00:00 GMT" })
                    : partWith(kNewHead, r, { "Last-Modified: Tue, 15 Dec 2026 09:00:00 GMT" });
            },
            untouched(kPartial, kChangedText) },
        { "retry after a drop: another length, no validators", kNewRetrying,
            [](auto &r) {
                return rangeStart(r) < 0 ? droppedAtPartial(kRemote, { "Content-Length: %n" })
                                         : partWith(kNewHead + "appended", r, {});
            },
            untouched(kPartial, kChangedText) },
        { "retry after a drop: the same version", kNewRetrying,
            [](auto &r) {
                if (rangeStart(r) < 0)
                    return droppedAtPartial(kRemote, { "Content-Length: %n", kV1 });
                if (!r.contains("\r\nIf-Range: \"v1\"\r\n"))
                    return ScriptedResponse { { ScriptedResponse::response(
                        "HTTP/1.1 400 Bad Request", {}, "") } };
                return partWith(kRemote, r, { kV1 });
            },
            complete() },
        { "resume in a later run: the file changed, If-Range honoured", kResumeOfV1,
            [](auto &r) { return changedHonouringIfRange(r); }, untouched(kPartial, kChangedText) },
        { "resume in a later run: the file changed, If-Range ignored", kResumeOfV1,
            [](auto &r) { return partWith(kNewHead, r, { kV2 }); }, untouched(kPartial, kChangedText) },
        { "resume in a later run without verification: the file changed",
            { kPartial, true, { { settings::kVerifyResume, "0" } }, CutOff::None, 0, kResumeOfV1.origin },
            [](auto &r) { return changedHonouringIfRange(r); }, untouched(kPartial, kChangedText) },
        { "resume in a later run of the same version", kResumeOfV1,
            [](auto &r) { return partWith(kRemote, r, { kV1 }); }, complete() },

        // Content-Length as RFC 9110 has it.
        { "Content-Length with a sign", kNew, [](auto &) { return withLength("+5"); },
            Expect::leaves(std::nullopt, kBadLength) },
        { "Content-Length negative", kNew, [](auto &) { return withLength("-1"); },
            Expect::leaves(std::nullopt, kBadLength) },
        { "Content-Length with a blank inside", kNew, [](auto &) { return withLength("1 0"); },
            Expect::leaves(std::nullopt, kBadLength) },
        { "two Content-Lengths that differ", kNew,
            [](auto &) { return withLength("200000\r\nContent-Length: 5"); },
            Expect::leaves(std::nullopt, kBadLength) },
        { "Content-Length too long to read", kNew,
            [](auto &) { return withLength("123456789012345678901234567"); },
            Expect::leaves(std::nullopt, QStringLiteral("a length no file can have")) },
        { "Content-Length no file system can hold", kNew,
            [](auto &) { return withLength("999999999999999999"); },
            Expect::leaves(std::nullopt, QStringLiteral("it cannot be stored. Nothing was written.")) },
        { "Content-Length with leading zeros", kNew,
            [](auto &) {
                return raw(
                    "HTTP/1.1 200 OK\r\nContent-Length: 0000000000000000000010\r\n\r\n", kRemote.left(15));
            },
            Expect::complete(kRemote.left(10)) },
        { "Content-Length as a list of one value", kNew, [](auto &) { return withLength("200000, 200000"); },
            complete() },

        // How the header is written.
        { "interim answers before the answer", kNew,
            [](auto &) {
                return raw("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n",
                    ok(kRemote));
            },
            complete() },
        { "header lines ending in LF alone", kNew,
            [](auto &) { return raw("HTTP/1.0 200 OK\nContent-Length: 200000\nServer: x\n\n", kRemote); },
            complete() },

        { "resume, then an early close", kResume,
            [](auto &r) {
                const QByteArray whole = partial(kRemote, rangeStart(r));
                return ScriptedResponse { { whole.left(whole.size() - 20'000) } };
            },
            prefix(kPartial.size(), QStringLiteral("closed the connection after 180000 of 200000 bytes")) },
        { "reset before the answer to a resume", kResume,
            [](auto &) { return ScriptedResponse::resetAfterSending({}); },
            untouched(kPartial, QStringLiteral("broke before the server answered")).exitingWith(5) },
        { "status line that holds escape sequences", kNew,
            [](auto &) {
                return ScriptedResponse { { ScriptedResponse::response(
                    "HTTP/1.1 404 \x1b]0;owned\x07Not \x1b[2JFound", { "Content-Length: 0" }, "") } };
            },
            Expect::leaves(std::nullopt, QStringLiteral("File Not Found")) },
        { "server stalls in the body, then Stop", stalledThen(CutOff::Stop),
            [](auto &) {
                return ScriptedResponse::stalledAfter(ok(kRemote).left(ok(kRemote).size() - 170'000));
            },
            untouched(kRemote.left(30'000), QString()).exitingWith(130) },
        { "server stalls in the body, then a crash", stalledThen(CutOff::Crash),
            [](auto &) {
                return ScriptedResponse::stalledAfter(ok(kRemote).left(ok(kRemote).size() - 170'000));
            },
            untouched(kRemote.left(30'000), QString()) },
    };
}

class HttpFaultMatrix : public ::testing::Test {
protected:
    QString target() const { return dir.filePath(QStringLiteral("target.bin")); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(HttpFaultMatrix, ScriptedServers)
{
    for (const HttpCase &c : scriptedCases()) {
        ScriptedHttpServer server([&](const QByteArray &request) { return c.answer(request); });
        const QString url = "http://" + server.hostAndPort() + "/dir/file.bin";
        expectBothWays(c.name, url, target(), c.before, c.expect);
    }
}

// The Clean URL step before the transfer: it asks for headers only, through the transfer's
// proxy, within the transfer's one time-out, and Stop (Ctrl+C) ends it with nothing more.
TEST_F(HttpFaultMatrix, RedirectStep)
{
    const auto head = [](const QByteArray &request) { return request.startsWith("HEAD "); };
    const auto headers = [](const QByteArray &statusLine, const QList<QByteArray> &fields) {
        return ScriptedResponse { { ScriptedResponse::response(statusLine, fields, {}) } };
    };
    const QList<QByteArray> fileFields { "Content-Type: application/octet-stream", "Content-Length: 200000" };
    Before clean = kNew;
    clean.cleanUrl = true;
    // Each case a server by the index of the request it gets; the URL asks for /start.
    struct Case {
        const char *name;
        Before before;
        std::function<ScriptedResponse(const QByteArray &request, int index)> answer;
        Expect expect;
        QString vornaGetCause = {}; // where vorna-get says it in other words
        // The requests the server may get in all: a step that ended the download is the
        // only one to ask (-1: not counted).
        int requests = -1;
    };
    int firstGets = 0;
    int requestsSeen = 0;
    Before stopInStep = clean;
    stopInStep.stopWhen = [&] { return requestsSeen > 0; };
    const QList<Case> cases {
        { "redirection whose body stalls (a GET after a refused HEAD)", clean,
            [&](const QByteArray &request, int) {
                if (head(request))
                    return headers("HTTP/1.1 405 Method Not Allowed", { "Content-Length: 0" });
                ScriptedResponse stalled { { ScriptedResponse::response("HTTP/1.1 302 Found",
                    { "Location: /final.bin", "Content-Length: 5000" }, "a part of the page") } };
                stalled.closeAfter = false;
                return stalled;
            },
            Expect::leaves(std::nullopt, QStringLiteral("No data came from")), {}, 2 },
        { "server silent to the redirect step", clean,
            [](const QByteArray &, int) {
                return ScriptedResponse { {}, 0, false };
            },
            Expect::leaves(std::nullopt, QStringLiteral("No data came from")), {}, 1 },
        { "one-time link: only the first GET gets the file", clean,
            [&](const QByteArray &request, int) {
                if (head(request))
                    return headers("HTTP/1.1 200 OK", fileFields);
                if (firstGets++ > 0)
                    return headers("HTTP/1.1 410 Gone", { "Content-Length: 0" });
                return serve(kRemote, request);
            },
            complete() },
        { "HEAD refused with 405: a GET dropped after its header", clean,
            [&](const QByteArray &request, int) {
                if (head(request))
                    return headers("HTTP/1.1 405 Method Not Allowed", { "Allow: GET", "Content-Length: 0" });
                return serve(kRemote, request);
            },
            complete() },
        { "Stop during the redirect step", stopInStep,
            [&](const QByteArray &, int) {
                ++requestsSeen;
                return ScriptedResponse { {}, 0, false };
            },
            Expect::leaves(std::nullopt, QStringLiteral("Download Aborted")), QStringLiteral("stopped"), 1 },
    };
    for (const Case &c : cases) {
        for (const bool window : { true, false }) {
            firstGets = 0;
            requestsSeen = 0;
            ScriptedHttpServer server(
                [&](const QByteArray &request, int index) { return c.answer(request, index); });
            const QString url = "http://" + server.hostAndPort() + "/start";
            const Result run
                = window ? runInWindow(url, target(), c.before) : runInVornaGet(url, target(), c.before);
            Expect expect = c.expect;
            if (!window && !c.vornaGetCause.isEmpty())
                expect.cause = c.vornaGetCause;
            const QStringList broken = brokenRules(run, expect, window);
            EXPECT_TRUE(broken.isEmpty())
                << (window ? "window: " : "vorna-get: ") << c.name << ": " << broken.join("; ").toStdString();
            // The step's one wait is the download's: a server that failed it or was stopped
            // in it is not asked again.
            if (c.requests >= 0) {
                EXPECT_EQ(server.requests().size(), c.requests)
                    << (window ? "window: " : "vorna-get: ") << c.name;
            }
        }
    }
}

// A host only the proxy can resolve: the redirect step goes through "Proxy Use" as the
// transfer does, so the chain is followed there.
TEST_F(HttpFaultMatrix, RedirectStepThroughTheProxy)
{
    ScriptedHttpServer proxy([](const QByteArray &request) {
        if (request.contains(" http://only-the-proxy-knows.invalid/start "))
            return ScriptedResponse { { ScriptedResponse::response("HTTP/1.1 302 Found",
                { "Location: http://only-the-proxy-knows.invalid/final.bin", "Content-Length: 0" }, {}) } };
        if (request.startsWith("HEAD "))
            return ScriptedResponse { { ScriptedResponse::response(
                "HTTP/1.1 200 OK", { "Content-Length: 200000" }, {}) } };
        return serve(kRemote, request);
    });
    Before before = kNew;
    before.cleanUrl = true;
    before.settings
        = { { settings::kProxyUse, QStringLiteral("1") }, { settings::kProxyIP, QStringLiteral("127.0.0.1") },
              { settings::kProxyPort, QString::number(proxy.port()) } };
    expectBothWays(QStringLiteral("host only the proxy resolves"),
        QStringLiteral("http://only-the-proxy-knows.invalid/start"), target(), before, complete());
    for (const QByteArray &request : proxy.requests())
        EXPECT_FALSE(request.startsWith("GET http://only-the-proxy-knows.invalid/start "))
            << "the transfer was sent to the address before the redirection";
}

TEST_F(HttpFaultMatrix, Nginx)
{
    ASSERT_FALSE(RealServers::httpRoot().isEmpty()) << "the real_http fixture did not run";
    // A small file as one stream, and one long enough for four connections to share.
    const std::pair<QByteArray, QString> files[]
        = { { kRemote, QStringLiteral("1") }, { remoteContent(4 * 1024 * 1024), QStringLiteral("4") } };
    for (const auto &[remote, connections] : files) {
        const ServedFile served(RealServers::httpRoot() + "/matrix.bin", remote);
        ASSERT_TRUE(served.written());
        for (RealServerCase c : realServerCases(remote)) {
            c.before.settings[settings::kConnections] = connections;
            expectBothWays(QStringLiteral("%1, %2 connections").arg(QLatin1String(c.name), connections),
                RealServers::httpBaseUrl() + "/matrix.bin", target(), c.before, c.expect);
        }
    }
}

// A file fetched over four connections: one that breaks, stalls, or gets an answer that is
// not its piece, against a server that honours ranges.
TEST_F(HttpFaultMatrix, Pieces)
{
    const QByteArray remote = remoteContent(4 * 1024 * 1024);
    const QByteArray changed = remoteContent(4 * 1024 * 1024, 11);
    // The piece that starts here is the one that misbehaves, the first time it is asked.
    constexpr qint64 kOdd = 2 * 1024 * 1024;
    // The answer of a server that honours ranges, naming the version of the file it is from.
    const auto answer
        = [](const QByteArray &content, const QByteArray &request, const QByteArray &tag = kV1) {
              const qint64 from = httpanswers::rangeStart(request);
              QByteArray whole = from < 0
                  ? httpanswers::okResponse(content)
                  : httpanswers::partialResponse(content, from, httpanswers::rangeLast(request));
              return whole.insert(whole.indexOf("\r\n") + 2, tag + "\r\n");
          };
    Before fourConnections = kNew;
    fourConnections.settings[settings::kConnections] = QStringLiteral("4");
    struct Case {
        const char *name;
        std::function<ScriptedResponse(const QByteArray &oddRequest)> odd;
        Expect expect;
    };
    const QList<Case> cases {
        { "no piece misbehaves",
            [&](auto &r) { return ScriptedResponse::inPieces(answer(remote, r), 64 * 1024, 2); },
            Expect::complete(remote) },
        { "a piece's connection breaks off: another connection fetches the rest",
            [&](auto &r) { return ScriptedResponse::resetAfterSending(answer(remote, r).left(100'000)); },
            Expect::complete(remote) },
        { "a piece stalls: the time-out drops its connection, another fetches the rest",
            [&](auto &r) { return ScriptedResponse::stalledAfter(answer(remote, r).left(100'000)); },
            Expect::complete(remote) },
        { "a piece answered with the whole file",
            [&](auto &) { return ScriptedResponse { { answer(remote, {}) } }; },
            Expect::leavesPieces(remote, QStringLiteral("Server did not accept resuming")) },
        { "a piece of another version of the file",
            [&](auto &r) { return ScriptedResponse { { answer(changed, r, kV2) } }; },
            Expect::leavesPieces(remote, kChangedText) },
    };
    for (const Case &c : cases) {
        bool oddAnswered = false;
        ScriptedHttpServer server([&](const QByteArray &request) {
            if (httpanswers::rangeStart(request) == kOdd && !std::exchange(oddAnswered, true))
                return c.odd(request);
            return ScriptedResponse::inPieces(answer(remote, request), 64 * 1024, 2);
        });
        const QString url = "http://" + server.hostAndPort() + "/dir/file.bin";
        for (const bool window : { true, false }) {
            oddAnswered = false;
            const Result run = window ? runInWindow(url, target(), fourConnections)
                                      : runInVornaGet(url, target(), fourConnections);
            const QStringList broken = brokenRules(run, c.expect, window);
            EXPECT_TRUE(broken.isEmpty())
                << (window ? "window: " : "vorna-get: ") << c.name << ": " << broken.join("; ").toStdString();
        }
        EXPECT_TRUE(oddAnswered) << c.name << ": no connection asked for the piece at " << kOdd;
    }
}

// Parts of the address that are no business of the server's until it asks: a login (sent
// only to a server that asks for one, so never here) and a #fragment (never sent).
TEST_F(HttpFaultMatrix, AddressParts)
{
    struct AddressCase {
        const char *name;
        const char *url; // %1: the server's host and port
        Expect expect;
    };
    const AddressCase cases[] = {
        { "user and password before the host", "http://joe:s3cret@%1/dir/file.bin", complete() },
        { "empty login before the host", "http://@%1/dir/file.bin", complete() },
        { "fragment after the path", "http://%1/dir/file.bin#part-2", complete() },
        { "fragment right after the host", "http://%1#top", complete() },
    };
    for (const AddressCase &c : cases) {
        // Only a request without the fragment gets the file.
        ScriptedHttpServer server([](const QByteArray &request) {
            if (request.left(request.indexOf("\r\n")).contains('#'))
                return ScriptedResponse { { ScriptedResponse::response(
                    "HTTP/1.0 404 Not Found", { "Content-Length: 0" }, {}) } };
            return serve(kRemote, request);
        });
        expectBothWays(
            c.name, QString::fromLatin1(c.url).arg(server.hostAndPort()), target(), kNew, c.expect);
        for (const QByteArray &request : server.requests())
            EXPECT_FALSE(request.contains("s3cret")) << c.name << ": the password was sent";
        if (!c.expect.completed) {
            EXPECT_TRUE(server.requests().isEmpty()) << c.name << ": a refused address reached the server";
        }
    }
}
