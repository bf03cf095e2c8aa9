// The Downloads window's commands on a real list: adding typed or dropped lines, the
// commands each state allows, moving and removing with the file kept or deleted.
#include "DownloadsWindow.h"
#include "DownloadList.h"
#include "DownloadListModel.h"
#include "EventLog.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "common/FileHash.h"
#include "common/ScriptedPrompts.h"
#include "common/Wait.h"
#include "main/HttpAnswers.h"

#include <QAction>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

class DownloadsWindowTest : public ::testing::Test {
protected:
    QStringList names() const
    {
        QStringList shown;
        for (int row = 0; row < window.table()->model()->rowCount(); ++row)
            shown << window.table()->model()->index(row, DownloadListModel::Name).data().toString();
        return shown;
    }
    bool settled() const
    {
        return std::none_of(list.entries().cbegin(), list.entries().cend(), [](const ListEntry &entry) {
            return entry.state == EntryState::Running || entry.state == EntryState::Waiting;
        });
    }

    QTemporaryDir dir;
    FixedSettings settings { { settings::kAutoResume, "0" } };
    ScriptedPrompts prompts;
    NoEventLog log;
    DownloadList list { prompts, log, settings };
    DownloadsWindow window { list, [this] { return dir.path(); } };
};

TEST_F(DownloadsWindowTest, LinesAreAddedEachAsADownloadAndBadOnesAreNamed)
{
    QSignalSpy problems(&window, &DownloadsWindow::problem);
    const int added = window.addText("http://127.0.0.1:9/one.iso\n\n  # a comment\nnot a url at all\n"
                                     "ftp://127.0.0.1:9/pub/two.tar.gz\n");
    EXPECT_EQ(added, 2);
    EXPECT_EQ(names(), (QStringList { "one.iso", "two.tar.gz" }));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.first().first().toString().contains("not a url at all"));

    // A drop (or a paste) of several links adds them all.
    QMimeData dropped;
    dropped.setUrls({ QUrl("http://127.0.0.1:9/three.bin"), QUrl("http://127.0.0.1:9/four.bin") });
    EXPECT_EQ(window.addData(dropped), 2);
    EXPECT_EQ(names(), (QStringList { "one.iso", "two.tar.gz", "three.bin", "four.bin" }));
}

TEST_F(DownloadsWindowTest, CommandsFollowTheSelectedEntrysStateAndWorkFromTheKeyboard)
{
    const QByteArray content = httpanswers::body(100'000);
    ScriptedHttpServer server(httpanswers::rangeServer(content));
    window.addText(
        QStringLiteral("http://%1/done.bin\nhttp://127.0.0.1:9/failed.bin").arg(server.hostAndPort()));
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(
        sha1OfFile(dir.filePath("done.bin")), QCryptographicHash::hash(content, QCryptographicHash::Sha1));

    const struct {
        int row;
        QStringList enabled;
    } cases[] = {
        { 0, { "Remove", "Down", "Open", "OpenFolder" } }, // done
        { 1, { "Start", "Remove", "Up", "OpenFolder" } }, // failed
    };
    for (const auto &c : cases) {
        window.table()->selectRow(c.row);
        for (const char *name : { "Start", "Pause", "Stop", "Remove", "Up", "Down", "Open", "OpenFolder" })
            EXPECT_EQ(window.action(name)->isEnabled(), c.enabled.contains(name)) << c.row << " " << name;
    }
    EXPECT_TRUE(list.entries()[1].cause.contains("Connection refused"))
        << list.entries()[1].cause.toStdString();
    EXPECT_TRUE(
        window.table()->model()->index(1, DownloadListModel::State).data().toString().startsWith("Failed: "));

    // Alt+Up moves the failed one to the top, and the selection goes with it.
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.table()->setFocus();
    QTest::keyClick(window.table(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(names(), (QStringList { "failed.bin", "done.bin" }));
    EXPECT_EQ(window.selectedIds(), QList<qint64> { list.entries()[0].id });
}

TEST_F(DownloadsWindowTest, RemovingAsksWhetherToKeepTheFile)
{
    for (const char *name : { "keep.bin", "delete.bin", "cancel.bin" }) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Files of the same names exist: the entries' own are beside them, made here too.
    window.addText(
        "http://127.0.0.1:9/keep.bin\nhttp://127.0.0.1:9/delete.bin\nhttp://127.0.0.1:9/cancel.bin");
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    for (const ListEntry &entry : list.entries()) {
        QFile file(entry.targetFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        const char *name;
        DownloadsWindow::RemoveChoice choice;
        bool listed;
        bool fileKept;
    } cases[] = {
        { "cancel (1).bin", DownloadsWindow::RemoveChoice::Cancel, true, true },
        { "keep (1).bin", DownloadsWindow::RemoveChoice::KeepFile, false, true },
        { "delete (1).bin", DownloadsWindow::RemoveChoice::DeleteFile, false, false },
    };
    for (const auto &c : cases) {
        const int row = int(names().indexOf(c.name));
        ASSERT_GE(row, 0) << c.name;
        window.table()->selectRow(row);
        QStringList asked;
        window.setRemoveQuestion([&](const QStringList &named) {
            asked = named;
            return c.choice;
        });
        window.action("Remove")->trigger();
        EXPECT_EQ(asked, QStringList { c.name });
        EXPECT_EQ(names().contains(c.name), c.listed) << c.name;
        EXPECT_EQ(QFile::exists(dir.filePath(c.name)), c.fileKept) << c.name;
    }
    for (const char *name : { "keep.bin", "delete.bin", "cancel.bin" })
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << "a file the list never wrote is never touched";
}
