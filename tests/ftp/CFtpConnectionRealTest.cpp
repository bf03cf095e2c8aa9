// Whole transfers against a real FTP server (pyftpdlib), both data connection modes.

#include "FtpClientRecorder.h"

#include "CFtpConnection.h"
#include "common/FileHash.h"
#include "common/TempConfigHome.h"
#include "common/Wait.h"
#include "servers/RealServers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The size of big100.bin as the fixture serves it (100 MiB); the download tests compare file
// length, total size and last progress value against it.
constexpr qint64 kBigSize = 100 * 1024 * 1024;

// A client logged in to the real server, in /pub, in the mode of the test's parameter.
class RealFtp : public ::testing::TestWithParam<bool> {
protected:
    // The fixture checks run first, so a missing real_ftp server fails the test with that message
    // instead of a connection error.
    void SetUp() override
    {
        ASSERT_NE(RealServers::ftpPort(), 0) << "the real_ftp fixture did not run";
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(connect(client));
    }

    // Takes any connection, so the resume test's second client gets the same settings, mode and
    // /pub folder as the fixture's client.
    bool connect(CFtpConnection &ftp)
    {
        ftp.setTimeout(10);
        ftp.setPassiveMode(GetParam());
        ftp.setUserName(RealServers::ftpUser());
        ftp.setPassword(RealServers::ftpPassword());
        // The && stops at a failed login, so a false return may mean either that Connect failed or
        // that the change to /pub failed.
        return ftp.Connect(QStringLiteral("127.0.0.1"), QString::number(RealServers::ftpPort()))
            && ftp.SetCurrentDirectory(QStringLiteral("/pub"));
    }

    QString served(const QString &name) const { return RealServers::ftpRoot() + QLatin1Char('/') + name; }
    QString local(const QString &name) const { return dir.filePath(name); }

    // Members are built in the order declared: the config home exists before the client, and the
    // recorder is declared after the client so it can attach to it.
    TempConfigHome config;
    QTemporaryDir dir;
    CFtpConnection client;
    FtpClientRecorder recorder { client };
};

TEST_P(RealFtp, DownloadIsByteIdentical)
{
    ASSERT_TRUE(client.DownloadFile(QStringLiteral("big100.bin"), local("big"), 1, 0))
        << client.FtpGetLastError() << " " << client.GetFtpErrorDescription().toStdString();
    EXPECT_EQ(QFileInfo(local("big")).size(), kBigSize);
    EXPECT_EQ(sha1OfFile(local("big")), sha1OfFile(served("pub/big100.bin")));
    EXPECT_EQ(recorder.totalSize, kBigSize);
    EXPECT_EQ(recorder.downloadProgress.last(), kBigSize);
    EXPECT_TRUE(recorder.states.contains(CFtpConnection::FTP_TRANSFER_STARTING));
    EXPECT_EQ(recorder.states.last(), CFtpConnection::FTP_TRANSFER_COMLETED);
    EXPECT_FALSE(client.Busy());
}

TEST_P(RealFtp, RestartOffsetCompletesAPartialFile)
{
    // An offset on no round boundary: 3 MiB + 17 = 3,145,745 bytes are copied from the served file
    // before the download resumes there.
    const qint64 offset = 3 * 1024 * 1024 + 17;
    {
        QFile source(served("pub/big100.bin"));
        QFile partial(local("big"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
        partial.write(source.read(offset));
    }
    ASSERT_TRUE(client.DownloadFile(QStringLiteral("big100.bin"), local("big"), 1, offset));
    // Progress counts from the start of the file, not from the offset, so even its first report
    // lies past 3,145,745.
    EXPECT_EQ(recorder.downloadProgress.first() > offset, true);
    EXPECT_EQ(sha1OfFile(local("big")), sha1OfFile(served("pub/big100.bin")));
}

// A cancel in the middle (the window's Pause) leaves a partial file that a new
// connection completes from its length (the window's Resume).
TEST_P(RealFtp, CancelInTheMiddleThenResume)
{
    bool cancelled = false;
    // The handler runs during DownloadFile; the flag makes sure CancelTransfer is called only
    // once, at the first report past 10 MiB.
    QObject::connect(&client, &CFtpConnection::DownloadProgress, [&](qint64 bytes) {
        if (!cancelled && bytes > 10 * 1024 * 1024) {
            cancelled = true;
            client.CancelTransfer();
        }
    });
    EXPECT_FALSE(client.DownloadFile(QStringLiteral("big100.bin"), local("big"), 1, 0));
    ASSERT_TRUE(cancelled);
    const qint64 partial = QFileInfo(local("big")).size();
    EXPECT_GT(partial, 10 * 1024 * 1024);
    EXPECT_LT(partial, kBigSize);
    // The partial file must equal the served file's first partial bytes, so the cancel left
    // nothing wrong in what it wrote.
    EXPECT_EQ(sha1OfFile(local("big")), sha1OfFile(served("pub/big100.bin"), partial));

    CFtpConnection again;
    ASSERT_TRUE(connect(again));
    // The partial length is the restart offset, as the window's Resume would use it.
    ASSERT_TRUE(again.DownloadFile(QStringLiteral("big100.bin"), local("big"), 1, partial));
    EXPECT_EQ(sha1OfFile(local("big")), sha1OfFile(served("pub/big100.bin")));
}

TEST_P(RealFtp, BreakInTheMiddleStopsAtOnce)
{
    bool broken = false;
    // Same pattern as the cancel test, but the connection itself is broken at 5 MiB; the checks
    // then require a failed download that leaves the client not busy.
    QObject::connect(&client, &CFtpConnection::DownloadProgress, [&](qint64 bytes) {
        if (!broken && bytes > 5 * 1024 * 1024) {
            broken = true;
            client.BreakeConnection();
        }
    });
    EXPECT_FALSE(client.DownloadFile(QStringLiteral("big100.bin"), local("big"), 1, 0));
    ASSERT_TRUE(broken);
    EXPECT_LT(QFileInfo(local("big")).size(), kBigSize);
    EXPECT_FALSE(client.Busy());
}

TEST_P(RealFtp, UploadArrivesWhole)
{
    // 301,234 bytes with a pattern of period 251, so a shifted or repeated block shows up; for i =
    // 1 the byte is 7919 % 251 = 138.
    QByteArray content(300000 + 1234, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 7919) % 251);
    {
        QFile file(local("up.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Each mode writes its own name, so the passive and active runs never check each other's file.
    const QString remote = GetParam() ? QStringLiteral("passive.bin") : QStringLiteral("active.bin");
    ASSERT_TRUE(client.SetCurrentDirectory(QStringLiteral("/upload")));
    ASSERT_TRUE(client.UploadFile(local("up.bin"), remote, 1));
    QFile stored(served("upload/" + remote));
    // The server may still be writing when UploadFile returns, so the test waits until the stored
    // file reaches the full size before reading it.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(stored.fileName()).size() == content.size(); }));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), content);
    EXPECT_EQ(recorder.uploadProgress.last(), content.size());
    // Deleting the upload both checks DeleteFile and leaves the upload folder empty for the next
    // run.
    EXPECT_TRUE(client.DeleteFile(remote));
    EXPECT_FALSE(QFile::exists(stored.fileName()));
}

TEST_P(RealFtp, ListingNamesTheServedFiles)
{
    CFTPFiles files;
    ASSERT_TRUE(client.EnumFiles(files));
    QMap<QString, CFTPFile> byName;
    for (const CFTPFile &file : files)
        byName.insert(file.Filename(), file);
    ASSERT_TRUE(byName.contains(QStringLiteral("big100.bin")));
    EXPECT_EQ(byName[QStringLiteral("big100.bin")].FileSize(), kBigSize);
    EXPECT_FALSE(byName[QStringLiteral("big100.bin")].IsDirectory());
    EXPECT_TRUE(byName[QStringLiteral("big100.bin")].LastWriteTime().isValid());
    ASSERT_TRUE(byName.contains(QStringLiteral("sub dir")));
    EXPECT_TRUE(byName[QStringLiteral("sub dir")].IsDirectory());
    EXPECT_EQ(byName[QStringLiteral("hello.txt")].FileSize(), 16);
}

TEST_P(RealFtp, DirectoriesAndRenames)
{
    const QString name = GetParam() ? QStringLiteral("made-p") : QStringLiteral("made-a");
    ASSERT_TRUE(client.SetCurrentDirectory(QStringLiteral("/upload")));
    ASSERT_TRUE(client.CreateDirectory(name));
    EXPECT_TRUE(QFileInfo(served("upload/" + name)).isDir());
    ASSERT_TRUE(client.RenameFile(name, name + "2"));
    ASSERT_TRUE(client.SetCurrentDirectory(name + "2"));
    // The relative CWD into the renamed folder must show up as an absolute path under /upload.
    EXPECT_EQ(client.GetCurrentDirectory(), "/upload/" + name + "2");
    ASSERT_TRUE(client.SetParentAsCurrentDirectory());
    ASSERT_TRUE(client.RemoveDirectory(name + "2"));
    EXPECT_FALSE(QFileInfo::exists(served("upload/" + name + "2")));
    // A folder that does not exist must fail and leave its error code behind for FtpGetLastError.
    EXPECT_FALSE(client.SetCurrentDirectory(QStringLiteral("/no such folder")));
    EXPECT_EQ(client.FtpGetLastError(), 54);
    EXPECT_TRUE(client.CloseConnection());
}

// Each test runs twice: true gives passive data connections, false active ones, and the names in
// the test list follow that.
INSTANTIATE_TEST_SUITE_P(Modes, RealFtp, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Passive" : "Active"; });

} // namespace
