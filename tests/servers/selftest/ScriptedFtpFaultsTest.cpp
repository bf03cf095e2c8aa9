// The fault behaviours of the scripted FTP server, seen by a plain client: a data
// connection that ends with a reset, and a transfer that stalls with both connections open.

#include "RawClient.h"
#include "servers/ScriptedFtpServer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using RawClient::End;

QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 37 + i / 509) % 256);
    return bytes;
}

// What a passive RETR saw: the replies on the control connection, the data and how the
// data connection ended, and (for a stall) whether the control connection stayed silent.
struct Retrieval {
    QByteArray preliminary;
    RawClient::Read data;
    QByteArray finalReply;
    bool controlQuiet = false;
};

Retrieval retrieve(ScriptedFtpServer &server, qsizetype stallAfter = -1)
{
    Retrieval seen;
    const bool finished = RawClient::runBeside([&] {
        const int control = RawClient::connectTo(server.port());
        if (control < 0)
            return;
        RawClient::readLine(control); // greeting
        RawClient::sendAll(control, "PASV\r\n");
        const QRegularExpressionMatch pasv = QRegularExpression(QStringLiteral(R"(,(\d+),(\d+)\))"))
                                                 .match(QString::fromLatin1(RawClient::readLine(control)));
        const int data = pasv.hasMatch()
            ? RawClient::connectTo(quint16(pasv.captured(1).toInt() * 256 + pasv.captured(2).toInt()))
            : -1;
        if (data >= 0) {
            RawClient::sendAll(control, "RETR file.bin\r\n");
            seen.preliminary = RawClient::readLine(control);
            seen.data = RawClient::readToEnd(data, stallAfter);
            if (stallAfter >= 0)
                seen.controlQuiet = RawClient::staysQuiet(control);
            else
                seen.finalReply = RawClient::readLine(control);
            ::close(data);
        }
        ::close(control);
    });
    EXPECT_TRUE(finished);
    return seen;
}

struct EndingCase {
    const char *name;
    FtpStep ending;
    End expected;
};

void PrintTo(const EndingCase &value, std::ostream *out)
{
    *out << value.name;
}

class FtpDataEnding : public ::testing::TestWithParam<EndingCase> { };

TEST_P(FtpDataEnding, EveryByteArrivesThenTheDataConnectionEndsAsScripted)
{
    const QByteArray content = patterned(3 * 1024 * 1024 + 5);
    ScriptedFtpServer server;
    server.on("PASV", { FtpStep::passive() });
    server.on("RETR",
        { FtpStep::send("150 Opening.\r\n"), FtpStep::sendData(content), GetParam().ending,
            FtpStep::send("426 Transfer aborted.\r\n") });
    const Retrieval seen = retrieve(server);
    EXPECT_EQ(seen.preliminary, "150 Opening.\r\n");
    EXPECT_EQ(seen.data.end, GetParam().expected);
    EXPECT_EQ(seen.data.bytes.size(), content.size());
    EXPECT_TRUE(seen.data.bytes == content);
    // The control connection goes on after the data connection's end.
    EXPECT_EQ(seen.finalReply, "426 Transfer aborted.\r\n");
    EXPECT_EQ(server.commands(), QList<QByteArray>({ "PASV\r\n", "RETR file.bin\r\n" }));
}

INSTANTIATE_TEST_SUITE_P(ScriptedFtpServer, FtpDataEnding,
    ::testing::Values(EndingCase { "CleanClose", FtpStep::closeData(), End::Closed },
        EndingCase { "Reset", FtpStep::resetData(), End::Reset }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScriptedFtpServer, StalledTransferKeepsBothConnectionsOpenAndSilent)
{
    const QByteArray prefix = patterned(70000);
    ScriptedFtpServer server;
    server.on("PASV", { FtpStep::passive() });
    server.on("RETR", { FtpStep::send("150 Opening.\r\n"), FtpStep::sendData(prefix) });
    const Retrieval seen = retrieve(server, prefix.size());
    EXPECT_EQ(seen.preliminary, "150 Opening.\r\n");
    EXPECT_EQ(seen.data.end, End::StillOpen);
    EXPECT_TRUE(seen.data.bytes == prefix);
    // Quiet as the client saw it: neither a reply nor the server's close came.
    EXPECT_TRUE(seen.controlQuiet);
}

} // namespace
