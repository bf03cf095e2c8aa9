// The fault matrix against vsftpd: chrooted anonymous and local user logins, files in the
// login folder, each case through the window's logic and through vorna-get.

#include "FaultMatrix.h"

#include "Settings.h"
#include "servers/RealServers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace faults;

TEST(VsftpdFaultMatrix, ChrootedAnonymousAndLocalUser)
{
    ASSERT_NE(RealServers::vsftpdPort(), 0) << "the real_vsftpd fixture did not run";
    const QByteArray remote = remoteContent(200'000);
    // Both files lie in the login folder: the download sends no CWD, which vsftpd refuses
    // when it is empty.
    const ServedFile anonymous(RealServers::vsftpdAnonymousRoot() + "/matrix.bin", remote);
    const ServedFile local(RealServers::vsftpdLocalRoot() + "/matrix.bin", remote);
    ASSERT_TRUE(anonymous.written() && local.written());
    const QString urls[] = {
        QStringLiteral("ftp://127.0.0.1:%1/matrix.bin").arg(RealServers::vsftpdPort()),
        QStringLiteral("ftp://%1:%2@127.0.0.1:%3/matrix.bin")
            .arg(RealServers::vsftpdUser(), RealServers::vsftpdPassword())
            .arg(RealServers::vsftpdPort()),
    };
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.bin"));
    for (const QString &url : urls) {
        for (const RealServerCase &c : realServerCases(remote)) {
            for (const bool window : { true, false }) {
                const Result run
                    = window ? runInWindow(url, target, c.before) : runInVornaGet(url, target, c.before);
                const QStringList broken = brokenRules(run, c.expect, window);
                EXPECT_TRUE(broken.isEmpty()) << (window ? "window: " : "vorna-get: ") << c.name << " from "
                                              << url.toStdString() << ": " << broken.join("; ").toStdString();
            }
        }
    }
}

// The same answers for a file long enough to be shared by four connections, each its own
// login, REST and data connection.
TEST(VsftpdFaultMatrix, FourLoginsShareAFile)
{
    ASSERT_NE(RealServers::vsftpdPort(), 0) << "the real_vsftpd fixture did not run";
    const QByteArray remote = remoteContent(4 * 1024 * 1024);
    const ServedFile served(RealServers::vsftpdAnonymousRoot() + "/pieces.bin", remote);
    ASSERT_TRUE(served.written());
    QTemporaryDir dir;
    for (RealServerCase c : realServerCases(remote)) {
        c.before.settings[settings::kConnections] = QStringLiteral("4");
        expectBothWays(c.name, QStringLiteral("ftp://127.0.0.1:%1/pieces.bin").arg(RealServers::vsftpdPort()),
            dir.filePath(QStringLiteral("target.bin")), c.before, c.expect);
    }
}
