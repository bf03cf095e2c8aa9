// The Downloads window's commands on a real list: adding typed or dropped lines, or through
// the add dialog with options, the commands each state allows, a speed limit and a checksum
// check from the keyboard, moving and removing with the file kept or deleted.
#include "DownloadsWindow.h"
#include "AddDownloadsDialog.h"
#include "ChecksumCheck.h"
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
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Fixture that builds a real list and window over a temporary folder, with prompts and the event
// log scripted or silenced.
class DownloadsWindowTest : public ::testing::Test {
protected:
    // Reads the Name column row by row, so the result follows the table's current order, not the
    // list's.
    QStringList names() const
    {
        QStringList shown;
        for (int row = 0; row < window.table()->model()->rowCount(); ++row)
            shown << window.table()->model()->index(row, DownloadListModel::Name).data().toString();
        return shown;
    }
    // True when no entry is Running or Waiting. Tests wait on this before they read any entry's
    // final state.
    bool settled() const
    {
        return std::none_of(list.entries().cbegin(), list.entries().cend(), [](const ListEntry &entry) {
            return entry.state == EntryState::Running || entry.state == EntryState::Waiting;
        });
    }

    QTemporaryDir dir;
    // Auto-resume is off, so an entry that fails stays Failed and never enters a retry wait.
    FixedSettings settings { { settings::kAutoResume, "0" } };
    ScriptedPrompts prompts;
    NoEventLog log;
    DownloadList list { prompts, log, settings };
    DownloadsWindow window { list, [this] { return dir.path(); } };
};

TEST_F(DownloadsWindowTest, LinesAreAddedEachAsADownloadAndBadOnesAreNamed)
{
    // The spy records the text of each problem signal, one element per bad line.
    QSignalSpy problems(&window, &DownloadsWindow::problem);
    // Of these five lines, the blank one and the '#' comment are skipped without a word. The line
    // that is no address is named in a problem. The http and ftp lines each become a download,
    // giving 2.
    const int added = window.addText("http://127.0.0.1:9/one.iso\n\n  # a comment\nnot a url at all\n"
                                     "ftp://127.0.0.1:9/pub/two.tar.gz\n");
    EXPECT_EQ(added, 2);
    // Each row's name is the last path segment of its address.
    EXPECT_EQ(names(), (QStringList { "one.iso", "two.tar.gz" }));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.first().first().toString().contains("not a url at all"));

    // A drop (or a paste) of several links adds them all.
    QMimeData dropped;
    dropped.setUrls({ QUrl("http://127.0.0.1:9/three.bin"), QUrl("http://127.0.0.1:9/four.bin") });
    // Dropped URLs are appended after the rows already there, and the call returns how many were
    // added.
    EXPECT_EQ(window.addData(dropped), 2);
    EXPECT_EQ(names(), (QStringList { "one.iso", "two.tar.gz", "three.bin", "four.bin" }));
}

TEST_F(DownloadsWindowTest, CommandsFollowTheSelectedEntrysStateAndWorkFromTheKeyboard)
{
    // A 100,000-byte body served by a server that honours ranges.
    const QByteArray content = httpanswers::body(100'000);
    ScriptedHttpServer server(httpanswers::rangeServer(content));
    // The second address points at port 9 on loopback. The checks below expect it to fail with
    // "Connection refused".
    window.addText(
        QStringLiteral("http://%1/done.bin\nhttp://127.0.0.1:9/failed.bin").arg(server.hostAndPort()));
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(
        sha1OfFile(dir.filePath("done.bin")), QCryptographicHash::hash(content, QCryptographicHash::Sha1));

    // For each row, the actions that must be enabled; every other of the eight names checked below
    // must be disabled. The done entry on row 0 has no Up because it is at the top. The failed
    // entry on row 1 has no Down because it is at the bottom, and it has Start instead of Open.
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
    // The failure cause is kept on the entry, and the State column shows it after a "Failed: "
    // prefix.
    EXPECT_TRUE(list.entries()[1].cause.contains("Connection refused"))
        << list.entries()[1].cause.toStdString();
    EXPECT_TRUE(
        window.table()->model()->index(1, DownloadListModel::State).data().toString().startsWith("Failed: "));

    // Alt+Up moves the failed one to the top, and the selection goes with it.
    window.show();
    window.activateWindow();
    // Key clicks reach the table only once the window is active, so the test stops here if it
    // never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.table()->setFocus();
    // The loop above left row 1, the failed entry, selected, so Alt+Up acts on that row.
    QTest::keyClick(window.table(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(names(), (QStringList { "failed.bin", "done.bin" }));
    // After the move, the selection is still the same entry, now at row 0.
    EXPECT_EQ(window.selectedIds(), QList<qint64> { list.entries()[0].id });
}

TEST_F(DownloadsWindowTest, RemovingAsksWhetherToKeepTheFile)
{
    // These files take the plain names first, so the list gives each entry a " (1)" name beside
    // them.
    for (const char *name : { "keep.bin", "delete.bin", "cancel.bin" }) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Files of the same names exist: the entries' own are beside them, made here too.
    window.addText(
        "http://127.0.0.1:9/keep.bin\nhttp://127.0.0.1:9/delete.bin\nhttp://127.0.0.1:9/cancel.bin");
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    // Creates each entry's own target file, so that removing an entry has a file to keep or
    // delete.
    for (const ListEntry &entry : list.entries()) {
        QFile file(entry.targetFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Cancel leaves both the entry and its file. KeepFile drops the entry but leaves the file.
    // DeleteFile drops both.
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
        // The row is looked up by name each time, because earlier removals shift the rows.
        const int row = int(names().indexOf(c.name));
        ASSERT_GE(row, 0) << c.name;
        window.table()->selectRow(row);
        QStringList asked;
        // The question callback stands in for the dialog. It receives the names of the selected
        // entries and returns this case's choice.
        window.setRemoveQuestion([&](const QStringList &named) {
            asked = named;
            return c.choice;
        });
        window.action("Remove")->trigger();
        // Only the selected entry is named in the question.
        EXPECT_EQ(asked, QStringList { c.name });
        EXPECT_EQ(names().contains(c.name), c.listed) << c.name;
        EXPECT_EQ(QFile::exists(dir.filePath(c.name)), c.fileKept) << c.name;
    }
    // Removal touches only the files the entries own, never the plain-named files created at the
    // start.
    for (const char *name : { "keep.bin", "delete.bin", "cancel.bin" })
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << "a file the list never wrote is never touched";
}

// Each label's underlined key reaches its field: a label without a field to go to shows
// its '&' as it stands.
TEST_F(DownloadsWindowTest, EveryFieldOfTheAddDialogHasItsKey)
{
    AddDownloadsDialog dialog(&window);
    // Any label whose text has '&' needs a buddy field for its key to go to.
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->text().contains('&')) {
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
        }
    }
}

TEST_F(DownloadsWindowTest, TheAddDialogKeepsWhatWasTypedWhenAPartIsWrong)
{
    AddDownloadsDialog dialog(&window);
    AddForm typed;
    // One checksum given for two addresses is the wrong part here, and the problem must say it
    // applies to one file.
    typed.addresses = "http://127.0.0.1:9/a.iso\nhttp://127.0.0.1:9/b.iso";
    typed.checksum = "sha1=a9993e364706816aba3e25717850c26c9cd0d89d";
    typed.rateLimitKiB = 42;
    typed.headers = "X-One: 1";
    typed.referer = "http://example.org/";
    dialog.setForm(typed);
    // Accepting with a wrong part leaves the dialog open and not Accepted.
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.problem().contains("one file")) << dialog.problem().toStdString();
    // Every field comes back exactly as typed, so the user can correct only the wrong part.
    const AddForm kept = dialog.form();
    EXPECT_EQ(kept.addresses, typed.addresses);
    EXPECT_EQ(kept.checksum, typed.checksum);
    EXPECT_EQ(kept.rateLimitKiB, typed.rateLimitKiB);
    EXPECT_EQ(kept.headers, typed.headers);
    EXPECT_EQ(kept.referer, typed.referer);
    // A refused form adds nothing to the list.
    EXPECT_TRUE(list.entries().isEmpty());

    // Without the checksum, the same form is accepted and no problem is shown.
    typed.checksum.clear();
    dialog.setForm(typed);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.problem().isEmpty());
    EXPECT_EQ(dialog.request().addresses.size(), 2);
    // The limit is typed in KiB and stored in bytes: 42 × 1024 = 43,008 bytes a second.
    EXPECT_EQ(dialog.request().options.rateLimit, 42 * 1024);
}

TEST_F(DownloadsWindowTest, AddWithOptionsThenSpeedLimitAndVerifyChecksumFromTheKeyboard)
{
    const QByteArray content = httpanswers::body(100'000);
    ScriptedHttpServer server(httpanswers::rangeServer(content));
    // The hex SHA-256 of the served body; the download below must match it.
    const QString right
        = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    AddForm form;
    form.addresses = QStringLiteral("http://%1/done.bin").arg(server.hostAndPort());
    form.checksum = "sha256=" + right;
    form.headers = "X-From: window";
    // The add question reads the form afresh on each call. Changing the form between the two
    // Insert presses therefore changes what the second press adds.
    window.setAddQuestion([&]() -> std::optional<AddRequest> {
        QString why;
        return readAddForm(form, &why);
    });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.table()->setFocus();
    // Insert runs the add question, here the first time, adding the address with the checksum and
    // the header.
    QTest::keyClick(window.table(), Qt::Key_Insert);
    form.addresses = "http://127.0.0.1:9/failed.bin";
    form.checksum.clear();
    QTest::keyClick(window.table(), Qt::Key_Insert);
    // Both presses added an entry: the one from the server first, the failing one second.
    ASSERT_EQ(list.entries().size(), 2);
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    const ListEntry &done = list.entries()[0];
    ASSERT_EQ(done.state, EntryState::Done) << done.cause.toStdString();
    EXPECT_EQ(done.options.expectedChecksum->hex(), right);
    // Only one request reached the server, because the second address refuses connections. The
    // header went out as typed, ending in CRLF.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().first().contains("X-From: window\r\n"));

    // The failed entry's own limit, set from the keyboard; a finished one takes none.
    window.selectId(list.entries()[1].id);
    int proposed = -1;
    // The callback records the current value it is offered and answers 64 KiB, stored as 64 × 1024
    // = 65,536 bytes a second.
    window.setLimitQuestion([&](int current) -> std::optional<int> {
        proposed = current;
        return 64;
    });
    QTest::keyClick(window.table(), Qt::Key_L, Qt::ControlModifier);
    // The failed entry had no limit of its own, so 0 is offered.
    EXPECT_EQ(proposed, 0);
    EXPECT_EQ(list.entries()[1].options.rateLimit, 64 * 1024);
    // And its own number of connections, kept with it.
    window.setConnectionsQuestion([&](int current) -> std::optional<int> {
        proposed = current;
        return 2;
    });
    QTest::keyClick(window.table(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(proposed, 0) << "the program's setting";
    EXPECT_EQ(list.entries()[1].options.connections, 2);
    // Checksum verification is off for the failed entry. For the finished entry, the speed limit
    // and connection commands are off.
    EXPECT_FALSE(window.action("VerifyChecksum")->isEnabled());
    window.selectId(done.id);
    EXPECT_FALSE(window.action("SpeedLimit")->isEnabled());
    EXPECT_FALSE(window.action("Connections")->isEnabled());

    // Verify Checksum on the finished file: a wrong sum, then the right one.
    QList<checksumtext::Verdict> verdicts;
    QStringList shown;
    // Every verdict is collected, and each must concern the finished entry.
    QObject::connect(
        &window, &DownloadsWindow::checksumVerified, [&](qint64 id, const checksumtext::Verdict &verdict) {
            EXPECT_EQ(id, done.id);
            verdicts << verdict;
        });
    // The first given sum is the right one with its first hex digit changed to '0' or 'f',
    // whichever differs, so it must mismatch. The second is the right sum.
    for (const QString &given : { QString(right).replace(0, 1, right.startsWith('f') ? "0" : "f"), right }) {
        // The sum question gets the finished file's path and builds the expected sum from the
        // given text.
        window.setSumQuestion([&](const QString &path) {
            EXPECT_EQ(path, done.targetFile);
            QString why;
            return ChecksumCheck::sumGiven(given, {}, path, &why);
        });
        // Counting the verdicts before the key press lets the wait detect the new one.
        const qsizetype before = verdicts.size();
        QTest::keyClick(window.table(), Qt::Key_K, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] { return verdicts.size() > before; }));
        // The verdict is shown plainly, and closed as the user closes it.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown << box->windowTitle();
        // The box shows the file's actual sum in both cases.
        EXPECT_TRUE(box->text().contains(right)) << box->text().toStdString();
        box->close();
        // Reactivating the window makes the next Ctrl+K reach the table again.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ASSERT_EQ(verdicts.size(), 2);
    EXPECT_EQ(verdicts[0].kind, checksumtext::Verdict::Kind::Mismatch);
    EXPECT_TRUE(verdicts[0].message.contains(right));
    EXPECT_EQ(verdicts[1].kind, checksumtext::Verdict::Kind::Match);
    // Titles in order: the mismatch first, then the match.
    EXPECT_EQ(shown, (QStringList { "Checksum mismatch", "Checksum Matches" }));
}
