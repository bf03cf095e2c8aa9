// The fault behaviours of the scripted HTTP server, seen by a plain client: how an
// answer ends (close, reset, stall) and answers that depend on the request's number.

#include "RawClient.h"
#include "servers/ScriptedHttpServer.h"

#include <gtest/gtest.h>

namespace {

using RawClient::End;

constexpr char kRequest[] = "GET /file HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";

QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 251) % 256);
    return bytes;
}

// Sends one request and reads the answer as the options given say.
RawClient::Read fetch(ScriptedHttpServer &server, qsizetype stallAfter = -1)
{
    RawClient::Read read;
    const bool finished = RawClient::runBeside([&] {
        const int fd = RawClient::connectTo(server.port());
        if (fd < 0)
            return;
        if (RawClient::sendAll(fd, kRequest))
            read = RawClient::readToEnd(fd, stallAfter);
        ::close(fd);
    });
    EXPECT_TRUE(finished);
    return read;
}

struct EndingCase {
    const char *name;
    bool resetAfter;
    End expected;
};

void PrintTo(const EndingCase &value, std::ostream *out)
{
    *out << value.name;
}

class HttpEnding : public ::testing::TestWithParam<EndingCase> { };

// Large enough that the kernel still holds part of it when the last piece is written:
// a reset sent then would drop bytes the client must get.
TEST_P(HttpEnding, EveryByteArrivesThenTheConnectionEndsAsScripted)
{
    const QByteArray body = patterned(3 * 1024 * 1024 + 11);
    const QByteArray whole = ScriptedResponse::response("HTTP/1.1 200 OK", {}, body);
    ScriptedHttpServer server([&](const QByteArray &) {
        ScriptedResponse response = ScriptedResponse::inPieces(whole, 256 * 1024, 0);
        response.resetAfter = GetParam().resetAfter;
        return response;
    });
    const RawClient::Read read = fetch(server);
    EXPECT_EQ(read.end, GetParam().expected);
    EXPECT_EQ(read.bytes.size(), whole.size());
    EXPECT_TRUE(read.bytes == whole);
}

INSTANTIATE_TEST_SUITE_P(ScriptedHttpServer, HttpEnding,
    ::testing::Values(
        EndingCase { "CleanClose", false, End::Closed }, EndingCase { "Reset", true, End::Reset }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScriptedHttpServer, ResetAfterSendingEndsWithAResetAfterTheBytes)
{
    const QByteArray partial = ScriptedResponse::response("HTTP/1.1 200 OK", {}, "first part");
    ScriptedHttpServer server(
        [&](const QByteArray &) { return ScriptedResponse::resetAfterSending(partial); });
    const RawClient::Read read = fetch(server);
    EXPECT_EQ(read.end, End::Reset);
    EXPECT_EQ(read.bytes, partial);
}

TEST(ScriptedHttpServer, StalledAfterKeepsTheConnectionOpenAndSilent)
{
    const QByteArray partial
        = ScriptedResponse::response("HTTP/1.1 200 OK", { "Content-Length: 1000" }, patterned(300));
    ScriptedHttpServer server([&](const QByteArray &) { return ScriptedResponse::stalledAfter(partial); });
    const RawClient::Read read = fetch(server, partial.size());
    EXPECT_EQ(read.end, End::StillOpen);
    EXPECT_EQ(read.bytes, partial);
}

TEST(ScriptedHttpServer, CloseAfterFalseKeepsTheConnectionOpenAfterEveryPiece)
{
    const QByteArray partial = ScriptedResponse::response("HTTP/1.1 200 OK", {}, "abcdefghij");
    ScriptedHttpServer server([&](const QByteArray &) {
        ScriptedResponse response = ScriptedResponse::inPieces(partial, 7, 10);
        response.closeAfter = false;
        return response;
    });
    const RawClient::Read read = fetch(server, partial.size());
    EXPECT_EQ(read.end, End::StillOpen);
    EXPECT_EQ(read.bytes, partial);
}

// A first answer cut short and a resume answered with a 206: the handler tells them
// apart by the request's number.
TEST(ScriptedHttpServer, IndexedHandlerAnswersEachRequestByItsNumber)
{
    const QByteArray first = ScriptedResponse::response("HTTP/1.1 200 OK", { "Content-Length: 10" }, "01234");
    const QByteArray resumed = ScriptedResponse::response(
        "HTTP/1.1 206 Partial Content", { "Content-Range: bytes 5-9/10" }, "56789");
    QList<int> seen;
    ScriptedHttpServer server([&](const QByteArray &, int index) {
        seen << index;
        return index == 0 ? ScriptedResponse::resetAfterSending(first) : ScriptedResponse { { resumed } };
    });
    const RawClient::Read cut = fetch(server);
    const RawClient::Read rest = fetch(server);
    EXPECT_EQ(seen, QList<int>({ 0, 1 }));
    EXPECT_EQ(cut.end, End::Reset);
    EXPECT_EQ(cut.bytes, first);
    EXPECT_EQ(rest.end, End::Closed);
    EXPECT_EQ(rest.bytes, resumed);
    EXPECT_EQ(server.requests(), QList<QByteArray>({ kRequest, kRequest }));
}

} // namespace
