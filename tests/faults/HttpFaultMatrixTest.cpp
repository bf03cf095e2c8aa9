// The fault matrix for HTTP: scripted servers that misbehave and nginx, each case through
// the window's logic and through vorna-get.

#include "FaultMatrix.h"

#include "ResumePlan.h"
#include "Settings.h"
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
            Expect::leaves(std::nullopt, QStringLiteral("404")) },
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

TEST_F(HttpFaultMatrix, Nginx)
{
    ASSERT_FALSE(RealServers::httpRoot().isEmpty()) << "the real_http fixture did not run";
    const QString served = RealServers::httpRoot() + "/matrix.bin";
    {
        QFile file(served);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kRemote);
        file.setPermissions(file.permissions() | QFileDevice::ReadOther);
    }
    const QString url = RealServers::httpBaseUrl() + "/matrix.bin";
    for (const RealServerCase &c : realServerCases(kRemote)) {
        expectBothWays(c.name, url, target(), c.before, c.expect);
    }
    QFile::remove(served);
}
