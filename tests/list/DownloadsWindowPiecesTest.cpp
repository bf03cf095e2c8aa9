// A list download that several connections fetch from nginx shows its pieces in the
// Downloads window while it runs, and completes byte for byte.
#include "DownloadList.h"
#include "DownloadListModel.h"
#include "DownloadsWindow.h"
#include "EventLog.h"
#include "PiecePlan.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "common/FileHash.h"
#include "common/ScriptedPrompts.h"
#include "common/Wait.h"
#include "file/FileOrigin.h"
#include "servers/RealServers.h"

#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The program's setting asks for four connections.
class DownloadsWindowPieces : public ::testing::Test {
protected:
    // Empty when the real_http fixture did not start nginx; each test checks this first, before it
    // adds anything to the list.
    const QString base = RealServers::httpBaseUrl();
    QTemporaryDir dir;
    // Auto-resume is set to zero attempts. Four connections is the program-wide count, which
    // applies to any download that has no count of its own.
    FixedSettings settings { { settings::kAutoResume, "0" }, { settings::kConnections, "4" } };
    ScriptedPrompts prompts;
    NoEventLog log;
    DownloadList list { prompts, log, settings };
    // The window is given a callback that returns the temporary folder, which it uses as the
    // default place for new files.
    DownloadsWindow window { list, [this] { return dir.path(); } };
};

TEST_F(DownloadsWindowPieces, ARunningDownloadShowsItsPiecesAndTheFileArrivesWhole)
{
    ASSERT_FALSE(base.isEmpty()) << "the real_http fixture did not start nginx";
    // An id of 0 means the list did not take the address.
    const qint64 id = list.addToFolder(base + "/big100.bin", dir.path()).id;
    ASSERT_NE(id, 0);
    // Slow enough to be seen in pieces.
    list.setRateLimit(id, 10'000'000);
    const QAbstractItemModel *model = window.table()->model();
    // Row 0 is the only entry. Its Progress cell carries the piece plan as text under PiecesRole.
    const QModelIndex progress = model->index(0, DownloadListModel::Progress);
    std::optional<PiecePlan> shown;
    ASSERT_TRUE(waitUntil(
        [&] {
            // fromText gives no plan for text it cannot read. The loop keeps polling for up to 30
            // s until a plan has more than one piece, which shows the download was split across
            // connections.
            shown = PiecePlan::fromText(progress.data(DownloadListModel::PiecesRole).toString());
            return shown && shown->count() > 1;
        },
        30000))
        << "no pieces shown while it runs";
    // The plan covers the whole file, so its size must equal the size of the file nginx serves.
    EXPECT_EQ(shown->size(), QFileInfo(RealServers::httpRoot() + "/big100.bin").size());

    // Zero lifts the limit, so the rest arrives within the two-minute wait below.
    list.setRateLimit(id, 0);
    ASSERT_TRUE(waitUntil([&] { return list.entry(id)->state == EntryState::Done; }, 120000))
        << list.entry(id)->cause.toStdString();
    // Comparing SHA-1 digests of the target and the served file shows the pieces were joined byte
    // for byte.
    EXPECT_EQ(sha1OfFile(list.entry(id)->targetFile), sha1OfFile(RealServers::httpRoot() + "/big100.bin"));
    // Once the entry is done, the role text is empty again and the view falls back to a single
    // bar.
    EXPECT_TRUE(progress.data(DownloadListModel::PiecesRole).toString().isEmpty()) << "done: one bar again";
}

TEST_F(DownloadsWindowPieces, ADownloadsOwnConnectionsTakeThePlaceOfTheSetting)
{
    ASSERT_FALSE(base.isEmpty()) << "the real_http fixture did not start nginx";
    DownloadOptions one;
    one.connections = 1;
    one.rateLimit = 10'000'000;
    // The entry's own options (one connection, 10,000,000 bytes a second) take the place of the
    // program's four connections.
    const qint64 id = list.addToFolder(base + "/big100.bin", dir.path(), one).id;
    ASSERT_NE(id, 0);
    const QModelIndex progress = window.table()->model()->index(0, DownloadListModel::Progress);
    // Four connections split the file as the first answer comes; well past it, one stream
    // still fetches it.
    ASSERT_TRUE(waitUntil([&] { return list.entry(id)->bytesReceived > 10 * 1024 * 1024; }, 60000))
        << list.entry(id)->cause.toStdString();
    // The wait above passed 10 MiB (10,485,760 bytes). The entry must still be Running, so the
    // checks below see a live transfer, not a finished one.
    EXPECT_EQ(list.entry(id)->state, EntryState::Running);
    // Neither the role text nor the pieces stored with the target file show a plan, so one stream
    // does the whole fetch.
    EXPECT_TRUE(progress.data(DownloadListModel::PiecesRole).toString().isEmpty());
    EXPECT_TRUE(platform::file::StoredPieces(list.entry(id)->targetFile).isEmpty());

    // With the limit lifted, the single stream finishes, and the digest check below proves the
    // file is whole.
    list.setRateLimit(id, 0);
    ASSERT_TRUE(waitUntil([&] { return list.entry(id)->state == EntryState::Done; }, 120000))
        << list.entry(id)->cause.toStdString();
    EXPECT_EQ(sha1OfFile(list.entry(id)->targetFile), sha1OfFile(RealServers::httpRoot() + "/big100.bin"));
}
