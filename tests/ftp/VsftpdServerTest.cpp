// The FTP client against a real vsftpd (fixture real_vsftpd): chrooted logins whose
// files lie in the login folder itself, which vsftpd serves without any CWD but whose
// empty "CWD " it refuses.

#include "FtpClientRecorder.h"

#include "CFtpConnection.h"
#include "FtpError.h"
#include "common/FileHash.h"
#include "common/TempConfigHome.h"
#include "servers/RealServers.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// One vsftpd account to log in with and the file to fetch from it; the refused-CWD cases reuse it
// with an empty file.
struct Login {
    const char *name;
    // Picks both whether credentials are set and which served root the download is compared with.
    bool anonymous;
    const char *directory; // empty: no CWD at all
    const char *file; // relative to the login's folder
};

// gtest calls this to print a parameter, so failures show only the login's name.
void PrintTo(const Login &value, std::ostream *out)
{
    *out << value.name;
}

QString loginRoot(const Login &login)
{
    // The folder on disk that vsftpd serves for this login; login.file is appended to it for the
    // comparison.
    return login.anonymous ? RealServers::vsftpdAnonymousRoot() : RealServers::vsftpdLocalRoot();
}

// Timeout, passive mode and credentials are all set before Connect; anonymous logins set no user
// or password.
bool connectAs(CFtpConnection &client, const Login &login, bool passive)
{
    client.setTimeout(10);
    client.setPassiveMode(passive);
    if (!login.anonymous) {
        client.setUserName(RealServers::vsftpdUser());
        client.setPassword(RealServers::vsftpdPassword());
    }
    return client.Connect(QStringLiteral("127.0.0.1"), QString::number(RealServers::vsftpdPort()));
}

class Vsftpd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 means the fixture that starts vsftpd never ran, so each test stops at setup
        // instead of failing on connection.
        ASSERT_NE(RealServers::vsftpdPort(), 0) << "the real_vsftpd fixture did not run";
        ASSERT_TRUE(dir.isValid());
    }

    TempConfigHome config;
    QTemporaryDir dir;
};

// Every login is run with passive set to true and to false, six cases in all.
class VsftpdDownload : public Vsftpd, public ::testing::WithParamInterface<std::tuple<Login, bool>> { };

TEST_P(VsftpdDownload, FileArrivesByteIdentical)
{
    const auto [login, passive] = GetParam();
    CFtpConnection client;
    FtpClientRecorder recorder { client };
    ASSERT_TRUE(connectAs(client, login, passive)) << recorder.log.toStdString();
    QString name = QString::fromLatin1(login.file);
    // A directory means changing into it first; the file is then asked for by its last part, e.g.
    // "pub/pub.bin" becomes "pub.bin".
    if (*login.directory) {
        ASSERT_TRUE(client.SetCurrentDirectory(QString::fromLatin1(login.directory)))
            << recorder.log.toStdString();
        name = QFileInfo(name).fileName();
    }
    const QString target = dir.filePath(QStringLiteral("download.bin"));
    const QString served = loginRoot(login) + QLatin1Char('/') + QString::fromLatin1(login.file);
    ASSERT_TRUE(client.DownloadFile(name, target, 1, 0)) << recorder.log.toStdString();
    EXPECT_EQ(QFileInfo(target).size(), QFileInfo(served).size());
    EXPECT_EQ(sha1OfFile(target), sha1OfFile(served));
    // Two unreadable files would give matching empty hashes, so the served file's hash must not be
    // empty.
    EXPECT_FALSE(sha1OfFile(served).isEmpty());
    EXPECT_EQ(recorder.totalSize, QFileInfo(served).size());
    // Logins whose file lies in the login folder must reach it with no CWD sent at all.
    if (!*login.directory) {
        EXPECT_FALSE(recorder.log.contains(QLatin1String("CWD"))) << recorder.log.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(RealVsftpd, VsftpdDownload,
    ::testing::Combine(::testing::Values(Login { "AnonymousRootFolder", true, "", "root.bin" },
                           Login { "AnonymousSubfolder", true, "pub", "pub/pub.bin" },
                           Login { "LocalUserLoginFolder", false, "", "login.bin" }),
        ::testing::Bool()),
    [](const auto &info) {
        // Names such as "AnonymousSubfolderPassive" join the login name and the mode.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Passive" : "Active");
    });

// Why the driver must not send a CWD for an empty folder: vsftpd refuses it.
class VsftpdEmptyCwd : public Vsftpd, public ::testing::WithParamInterface<Login> { };

TEST_P(VsftpdEmptyCwd, IsRefused)
{
    CFtpConnection client;
    FtpClientRecorder recorder { client };
    ASSERT_TRUE(connectAs(client, GetParam(), true)) << recorder.log.toStdString();
    // An empty QString makes the client send the empty CWD, which vsftpd answers with 550.
    EXPECT_FALSE(client.SetCurrentDirectory(QString()));
    EXPECT_TRUE(client.GetLastServerResponse().startsWith(QLatin1String("550 ")))
        << client.GetLastServerResponse().toStdString();
    QString description;
    // The client's error code must equal the one the error table gives reply 550; the description
    // it fills is unused.
    EXPECT_EQ(client.FtpGetLastError(), ftperror::codeForReply(550, &description));
}

INSTANTIATE_TEST_SUITE_P(RealVsftpd, VsftpdEmptyCwd,
    ::testing::Values(Login { "Anonymous", true, "", "" }, Login { "LocalUser", false, "", "" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
