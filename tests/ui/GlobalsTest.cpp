// The program's services around the desktop: its folder, the file helpers, the start-up
// entry, the desktop's file search and the connection texts.

#include "Globals.h"
#include "CheckInternetConnection.h"
#include "EventLog.h"
#include "common/TempConfigHome.h"
#include "common/Wait.h"
#include "netstate/ConnectedState.h"
#include "shell/FindFiles.h"
#include "shell/Startup.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Keeps everything logged in one string. addText appends with no separator, which is why the
// expected log texts below run messages straight together.
struct RecordingLog : EventLog {
    QString text;
    void addText(const QString &added) override { text += added; }
    void replaceAll(const QString &all) override { text = all; }
};

// Registers itself as the handler for file URLs, so a folder opened through QDesktopServices lands
// in opened instead of a file manager. The destructor removes the handler again.
class FolderOpenRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;
    FolderOpenRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FolderOpenRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

public slots:
    void open(const QUrl &url) { opened << url; }
};

void writeFile(const QString &path, const QByteArray &bytes = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A file nobody may delete while the object lives: immutable where the process may set
// that (root), otherwise in a folder without write permission.
class Undeletable {
public:
    // First tries to set the immutable flag through ioctl, which succeeds only with enough
    // privilege. Otherwise it removes write permission from the folder, since unlinking a file
    // needs write access to its directory.
    explicit Undeletable(const QString &path)
        : m_path(path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            // m_immutable is true only when setting the flag succeeded. The destructor uses it to
            // choose which of the two changes to undo.
            m_immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
        if (!m_immutable) {
            m_folder = QFileInfo(path).absolutePath();
            // Read and execute are kept so the file can still be found and checked, while deleting
            // it fails.
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
    }
    // Undoes whichever lock was applied, so the temporary folders can be removed once the test
    // ends.
    ~Undeletable()
    {
        if (m_immutable) {
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        } else {
            QFile::setPermissions(
                m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }

private:
    QString m_path;
    QString m_folder;
    bool m_immutable = false;
};

} // namespace

// A trailing slash on the folder is not doubled, the root folder gives "/VORNA", and spaces and
// subfolders in the name are kept as given.
TEST(Globals, AppFilePathJoinsWithOneSlash)
{
    struct Case {
        const char *folder, *name, *path;
    };
    const Case cases[] = {
        { "/opt/vorna", "VORNA", "/opt/vorna/VORNA" },
        { "/opt/vorna/", "VORNA", "/opt/vorna/VORNA" },
        { "/", "VORNA", "/VORNA" },
        { "/opt/my apps", "Banners/index.html", "/opt/my apps/Banners/index.html" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Globals::AppFilePath(QString::fromUtf8(c.folder), QString::fromUtf8(c.name)),
            QString::fromUtf8(c.path));
    }
    // With one argument, the folder is the application's own directory.
    EXPECT_EQ(
        Globals::AppFilePath(QStringLiteral("VORNA")), QCoreApplication::applicationDirPath() + "/VORNA");
}

TEST(Globals, FileExistsFindsNormalFilesOnly)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("plain.desktop"));
    writeFile(dir.filePath(".hidden.desktop"));
    writeFile(dir.filePath("*.desktop"));
    QDir(dir.path()).mkdir("folder");
    QFile::link(dir.filePath("plain.desktop"), dir.filePath("link.desktop"));
    QFile::link(dir.filePath("gone"), dir.filePath("dangling.desktop"));
    // A symbolic link to a file counts as found, while a dangling one does not. A dot-file, a
    // folder and an empty path do not count either. "p*" matches nothing because names are not
    // treated as patterns.
    const QList<QPair<QString, bool>> cases = {
        { dir.filePath("plain.desktop"), true },
        { dir.filePath("link.desktop"), true },
        { dir.filePath(".hidden.desktop"), false },
        { dir.filePath("folder"), false },
        { dir.filePath("missing.desktop"), false },
        { dir.filePath("dangling.desktop"), false },
        { dir.filePath("*.desktop"), true }, // a name, not a pattern
        { dir.filePath("p*.desktop"), false },
        { QString(), false },
    };
    for (const auto &[path, found] : cases)
        EXPECT_EQ(Globals::FileExists(path), found) << path.toStdString();
}

// Deleting an existing file logs nothing. A folder and a missing path each log one message that
// ends with the path.
TEST(Globals, DeleteFileLoggedLogsOnlyAFailure)
{
    QTemporaryDir dir;
    RecordingLog log;
    writeFile(dir.filePath("a.txt"));
    Globals::DeleteFileLogged(dir.filePath("a.txt"), log);
    EXPECT_FALSE(QFile::exists(dir.filePath("a.txt")));
    EXPECT_TRUE(log.text.isEmpty());

    QDir(dir.path()).mkdir("folder");
    Globals::DeleteFileLogged(dir.filePath("folder"), log);
    Globals::DeleteFileLogged(dir.filePath("missing"), log);
    EXPECT_EQ(log.text,
        "Error deleteing file: " + dir.filePath("folder")
            + "Error deleteing file: " + dir.filePath("missing"));
}

TEST(Globals, StartupEntryTargetsTheProgramInTheApplicationFolder)
{
    TempConfigHome config;
    RecordingLog log;
    const QString entry = platform::shell::StartupEntryPath();

    // Removing when no entry exists is not a failure, so nothing is written to the log.
    Globals::RemoveFromStartup(log);
    EXPECT_TRUE(log.text.isEmpty()) << "no entry: nothing to delete, nothing logged";

    ASSERT_TRUE(Globals::AddToStartup());
    // Adding twice must also succeed, so adding over an existing entry is allowed.
    ASSERT_TRUE(Globals::AddToStartup());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // "VORNA" in the application folder, whatever this executable is called.
    const QByteArray exec
        = "Exec=\"" + (QCoreApplication::applicationDirPath() + "/VORNA").toUtf8() + "\" --minimized\n";
    // The Exec line quotes the path, so a folder with spaces still works, and it starts the
    // program with --minimized.
    EXPECT_TRUE(file.readAll().contains(exec));
    file.close();

    Globals::RemoveFromStartup(log);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_TRUE(log.text.isEmpty());
}

TEST(Globals, AnEntryThatCannotBeDeletedIsLoggedAndTheProgramCarriesOn)
{
    TempConfigHome config;
    RecordingLog log;
    ASSERT_TRUE(Globals::AddToStartup());
    const QString entry = platform::shell::StartupEntryPath();
    {
        // Within this block the entry cannot be deleted. The block closes before the log is
        // checked, so the entry is unlocked again before TempConfigHome is cleaned up.
        Undeletable locked(entry);
        Globals::RemoveFromStartup(log);
        EXPECT_TRUE(QFile::exists(entry));
    }
    // The failure is logged exactly once with the entry's path, and RemoveFromStartup returns
    // normally instead of stopping the test.
    EXPECT_EQ(log.text, "Error deleteing file: " + entry);
}

TEST(Globals, FindFilesStartsTheDesktopsSearchWhereOneIsInstalled)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    // A search program of our own on the path: it leaves a mark when it runs.
    const QString program = dir.filePath(platform::shell::FileSearchPrograms().last());
    writeFile(program, "#!/bin/sh\n: > '" + marker.toUtf8() + "'\n");
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // PATH holds only the temporary folder, so the script is the only search program that can be
    // found. PATH is restored before the wait, since the lookup has already happened by then.
    qputenv("PATH", dir.path().toUtf8());
    FolderOpenRecorder recorder;
    EXPECT_TRUE(platform::shell::ShowFindFiles(QStringLiteral("/tmp")));
    qputenv("PATH", path);
    // The script may run after ShowFindFiles returns, so the test waits for its mark instead of
    // checking once.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); }));
    // Once a search program has started, no folder is opened as well.
    EXPECT_TRUE(recorder.opened.isEmpty());
}

TEST(Globals, FindFilesWithoutASearchOpensTheFolderOfTheLastDownload)
{
    QTemporaryDir empty;
    QTemporaryDir downloads;
    const QByteArray path = qgetenv("PATH");
    // An empty folder on PATH means no search program can be found, which forces the fallback of
    // opening a folder.
    qputenv("PATH", empty.path().toUtf8());
    FolderOpenRecorder recorder;
    EXPECT_TRUE(platform::shell::ShowFindFiles(downloads.path()));
    // An empty path and a folder that does not exist both fall back to the home folder.
    EXPECT_TRUE(platform::shell::ShowFindFiles(QString()));
    EXPECT_TRUE(platform::shell::ShowFindFiles(downloads.filePath("gone")));
    qputenv("PATH", path);
    EXPECT_EQ(recorder.opened,
        (QList<QUrl> { QUrl::fromLocalFile(downloads.path()), QUrl::fromLocalFile(QDir::homePath()),
            QUrl::fromLocalFile(QDir::homePath()) }));
}

TEST(ConnectionState, FlagsGiveTheirTextsInOrder)
{
    using namespace platform::netstate;
    struct Case {
        bool connected;
        unsigned flags;
        const char *text;
    };
    // When not connected, one fixed text is given whatever the flags say. When connected, each
    // flag's text follows in a fixed order with no separator, and the lone and doubled full stops
    // are part of the expected output.
    const Case cases[] = {
        { false, kConnectionLan | kConnectionConfigured, "No internet connection." },
        { true, 0, "." },
        { true, kConnectionLan, "Connect via a LAN.." },
        { true, kConnectionLan | kConnectionProxy, "Connect via a LAN., and uses a proxy server." },
        { true, kConnectionConfigured | kConnectionLan,
            "Network connection configured.\r\nConnect via a LAN.." },
        { true, kConnectionModem, ".Connect via a Modem." },
        { true, kConnectionOffline, ".Connection offline." },
        { true, kConnectionModemBusy, ".Modem is busy with a non-Internet connection." },
        { true, kRasInstalled, ".Remote Access Services are installed." },
        { true, 0x7F,
            "Network connection configured.\r\nConnect via a LAN., and uses a proxy server.Connect via a "
            "Modem."
            "Connection offline.Modem is busy with a non-Internet connection.Remote Access Services are "
            "installed." },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(
            CheckInternetConnection::ConnectionStateText(c.connected, c.flags), QString::fromUtf8(c.text))
            << c.flags;
    }
}

TEST(ConnectionState, InterfacesGiveTheFlags)
{
    using namespace platform::netstate;
    // The five flags of each interface are used here only as fixed patterns. The cases compare the
    // state they produce as a whole.
    const InterfaceInfo loopback { true, true, true, false, true };
    const InterfaceInfo ethernet { false, true, true, false, true };
    const InterfaceInfo ethernetDown { false, false, false, false, true };
    const InterfaceInfo unaddressed { false, true, true, false, false };
    const InterfaceInfo ppp { false, true, true, true, true };
    struct Case {
        QList<InterfaceInfo> interfaces;
        bool proxy;
        bool connected;
        unsigned flags;
    };
    // No interfaces, or only the first two patterns, give no flags. An interface of the third
    // pattern is configured but not connected. Adding the proxy argument adds kConnectionProxy to
    // a connected state.
    const Case cases[] = {
        { {}, false, false, 0 },
        { { loopback }, false, false, 0 },
        { { loopback, unaddressed }, false, false, 0 },
        { { loopback, ethernetDown }, false, false, kConnectionConfigured },
        { { loopback, ethernet }, false, true, kConnectionConfigured | kConnectionLan },
        { { ethernet }, true, true, kConnectionConfigured | kConnectionLan | kConnectionProxy },
        { { ppp }, false, true, kConnectionConfigured | kConnectionModem },
        { { ppp, ethernet }, false, true, kConnectionConfigured | kConnectionModem | kConnectionLan },
    };
    for (const Case &c : cases) {
        const ConnectedState state = StateFromInterfaces(c.interfaces, c.proxy);
        EXPECT_EQ(state.connected, c.connected);
        EXPECT_EQ(state.flags, c.flags);
    }
}

#include "GlobalsTest.moc"
