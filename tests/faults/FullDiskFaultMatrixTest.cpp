// The fault matrix on a full disk (the small_disk fixture): the system's reason reaches
// the user, and what is on disk is correct.

#include "FaultMatrix.h"

#include "servers/RealServers.h"
#include "servers/ScriptedFtpServer.h"
#include "servers/ScriptedHttpServer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace faults;

namespace {

const Before kNew { std::nullopt, false, {} };
const QString kNoSpace = QStringLiteral("No space left on device");

class FullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(RealServers::smallDiskPath().isEmpty()) << "the small_disk fixture did not run";
        big = remoteContent(int(RealServers::smallDiskSize() * 2));
        path = QDir(RealServers::smallDiskPath()).filePath(QStringLiteral("full.bin"));
    }
    void TearDown() override { QFile::remove(path); }

    QByteArray big;
    QString path;
};

} // namespace

TEST_F(FullDisk, Http)
{
    const auto answer = [this](bool lengthTold) {
        QList<QByteArray> headers { "Content-Type: application/octet-stream" };
        if (lengthTold)
            headers << "Content-Length: " + QByteArray::number(big.size());
        return ScriptedResponse::inPieces(
            ScriptedResponse::response("HTTP/1.0 200 OK", headers, big), 4096, 0);
    };
    {
        // The size is known: the reservation fails before the first byte, nothing is left.
        ScriptedHttpServer server([&](const QByteArray &) { return answer(true); });
        expectBothWays("size known", "http://" + server.hostAndPort() + "/big.bin", path, kNew,
            Expect::leaves(std::nullopt, kNoSpace));
    }
    {
        // No size: a write fails once the disk is full; what is on disk is correct.
        ScriptedHttpServer server([&](const QByteArray &) { return answer(false); });
        expectBothWays("size unknown", "http://" + server.hostAndPort() + "/big.bin", path, kNew,
            Expect::leavesPrefix(big, 0, kNoSpace));
    }
    {
        // The whole answer fits in the write queue: the disk refuses it after the last byte
        // came, and the end of the answer must not be called complete.
        const QByteArray tail = big.left(RealServers::smallDiskSize() * 3 / 2);
        ScriptedHttpServer server([&](const QByteArray &) {
            return ScriptedResponse::inPieces(
                ScriptedResponse::response("HTTP/1.0 200 OK", {}, tail), int(tail.size()), 0);
        });
        expectBothWays("refused behind the stream", "http://" + server.hostAndPort() + "/big.bin", path, kNew,
            Expect::leavesPrefix(tail, 0, kNoSpace));
    }
}

TEST_F(FullDisk, Ftp)
{
    // The listing tells the size: the reservation fails before the first byte.
    ScriptedFtpServer server;
    server.acceptLogin();
    server.on("PASV", { FtpStep::passive() });
    server.on("LIST",
        { FtpStep::send("150 Here comes the listing.\r\n"),
            FtpStep::sendData(
                "-rw-r--r-- 1 owner group " + QByteArray::number(big.size()) + " Jan 01 2020 big.bin\r\n"),
            FtpStep::closeData(), FtpStep::send("226 Listing sent.\r\n") });
    server.on("RETR",
        { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(big), FtpStep::closeData(),
            FtpStep::send("226 Done.\r\n") });
    expectBothWays("size listed", QStringLiteral("ftp://127.0.0.1:%1/big.bin").arg(server.port()), path, kNew,
        Expect::leaves(std::nullopt, kNoSpace));

    // Not listed: nothing is reserved, the disk refuses a write behind the stream, and the
    // server's 226 must not make that complete.
    const QByteArray tail = big.left(RealServers::smallDiskSize() * 3 / 2);
    ScriptedFtpServer unlisted;
    unlisted.acceptLogin();
    unlisted.on("PASV", { FtpStep::passive() });
    unlisted.on("LIST",
        { FtpStep::send("150 Here comes the listing.\r\n"), FtpStep::closeData(),
            FtpStep::send("226 Listing sent.\r\n") });
    unlisted.on("RETR",
        { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(tail), FtpStep::closeData(),
            FtpStep::send("226 Done.\r\n") });
    expectBothWays("size not listed", QStringLiteral("ftp://127.0.0.1:%1/big.bin").arg(unlisted.port()), path,
        kNew, Expect::leavesPrefix(tail, 0, kNoSpace));
}
