// The main window's way into the list of downloads: "Add to List" queues the address box's
// address into the download folder, "&Downloads" shows the list, the tray's tooltip sums
// up what runs, and an entry selected in the list shows in the main window.
#include "Settings.h"
#include "WiredWindow.h"
#include "common/FileHash.h"
#include "common/Wait.h"
#include "main/HttpAnswers.h"
#include "tray/SysTray.h"

#include <QAction>
#include <QCryptographicHash>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(MainWindowList, AddToListQueuesTheAddressIntoTheDownloadFolderAndTheTraySumsItUp)
{
    WiredWindow wired;
    QTemporaryDir folder;
    ASSERT_TRUE(settings::save(settings::kDownloadFolder, folder.path()));
    const QByteArray content = httpanswers::body(2 << 20);
    ScriptedHttpServer server(httpanswers::rangeServer(content, 64 * 1024, 20));

    wired.window.setUrlText(QStringLiteral("http://%1/dir/film.mkv").arg(server.hostAndPort()));
    wired.window.findChild<QAction *>("mnuAddToList")->trigger();
    ASSERT_EQ(wired.program.list().entries().size(), 1);
    EXPECT_EQ(wired.program.list().entries()[0].targetFile, folder.filePath("film.mkv"));
    EXPECT_TRUE(wired.program.downloads().isVisible()) << "the list shows what was added";
    EXPECT_EQ(wired.prompts.proposedNames, QStringList()) << "no save dialog";

    ASSERT_TRUE(waitUntil([&] { return wired.window.cSysTray1()->toolTip().contains("1 download running"); }))
        << wired.window.cSysTray1()->toolTip().toStdString();
    ASSERT_TRUE(
        waitUntil([&] { return wired.program.list().entries()[0].state == EntryState::Done; }, 30000));
    EXPECT_EQ(
        sha1OfFile(folder.filePath("film.mkv")), QCryptographicHash::hash(content, QCryptographicHash::Sha1));
    EXPECT_FALSE(wired.window.cSysTray1()->toolTip().contains("running"));

    // Selected in the list, it shows in the main window, which has no transfer of its own.
    wired.window.setUrlText(QString());
    wired.program.downloads().table()->clearSelection();
    wired.program.downloads().selectId(wired.program.list().entries()[0].id);
    EXPECT_EQ(wired.window.urlText(), wired.program.list().entries()[0].url);
    EXPECT_EQ(wired.window.statusBarText(), "List: Done");

    // "&Downloads" brings the list back after it was closed.
    wired.program.downloads().close();
    wired.window.toolbarAction("Downloads")->trigger();
    EXPECT_TRUE(wired.program.downloads().isVisible());
}
