// "File Exists!": each way out gives its answer; closing it any other way is Cancel.

#include "MainWindowPrompts.h"
#include "frmExist.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Opens the dialog without blocking, as exec would show it, and ends it one way.
DownloadPrompts::ExistChoice answerBy(
    const std::function<void(frmExist &)> &how, DownloadPrompts::ExistChoice previous)
{
    // A fresh dialog is used for each answer. It is seeded with the previous choice so the test
    // can tell whether a way out writes its own answer or leaves the old one.
    frmExist dialog;
    dialog.eResumeFile = previous;
    // open shows the dialog modally but returns at once, with no nested event loop, so how can act
    // on it straight away.
    dialog.open();
    EXPECT_TRUE(dialog.isVisible());
    how(dialog);
    EXPECT_FALSE(dialog.isVisible()) << "the dialog hides after an answer";
    // The answer is read back from eResumeFile after the dialog has hidden, so it is the value
    // that way out left behind.
    return dialog.eResumeFile;
}

} // namespace

TEST(ExistDialog, ShowsItsQuestionAndButtons)
{
    frmExist dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("File Exists!"));
    // The label is looked up by its object name, so renaming it in the form breaks this check.
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("File Already Exists What Would You Like To Do?"));
    EXPECT_EQ(label->font().family(), QStringLiteral("Tahoma"));
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 9.0);
    EXPECT_EQ(dialog.cmdOverwrite()->text(), QStringLiteral("&Overwrite"));
    EXPECT_EQ(dialog.cmdResume()->text(), QStringLiteral("&Resume"));
    EXPECT_EQ(dialog.cmdNewName()->text(), QStringLiteral("&New Name"));
    EXPECT_EQ(dialog.cmdCancel()->text(), QStringLiteral("&Cancel"));
    // Left to right, all inside the dialog.
    EXPECT_LT(dialog.cmdOverwrite()->x(), dialog.cmdResume()->x());
    EXPECT_LT(dialog.cmdResume()->x(), dialog.cmdNewName()->x());
    EXPECT_LT(dialog.cmdNewName()->x(), dialog.cmdCancel()->x());
    // The Cancel button's right edge must stay inside the dialog's contents, and the row of
    // buttons must start below the details label.
    EXPECT_LE(dialog.cmdCancel()->geometry().right(), dialog.contentsRect().right());
    EXPECT_GE(dialog.cmdOverwrite()->y(), dialog.lblDetails()->geometry().bottom());
    EXPECT_EQ(dialog.cmdResume()->size(), QSize(81, 25));
}

TEST(ExistDialog, EachWayOutGivesItsAnswer)
{
    using Choice = DownloadPrompts::ExistChoice;
    // way names the case in failure messages. how ends the dialog. previous is seeded into
    // eResumeFile. expected is the answer that must come out.
    const struct {
        const char *way;
        std::function<void(frmExist &)> how;
        Choice previous;
        Choice expected;
    } cases[] = {
        { "Overwrite", [](frmExist &d) { d.cmdOverwrite()->click(); }, DownloadPrompts::Cancel,
            DownloadPrompts::Overwrite },
        { "Resume", [](frmExist &d) { d.cmdResume()->click(); }, DownloadPrompts::Overwrite,
            DownloadPrompts::Resume },
        { "New Name", [](frmExist &d) { d.cmdNewName()->click(); }, DownloadPrompts::Cancel,
            DownloadPrompts::NewName },
        { "Cancel", [](frmExist &d) { d.cmdCancel()->click(); }, DownloadPrompts::Resume,
            DownloadPrompts::Cancel },
        // The close box and Escape never leave an earlier answer (Overwrite above all) in place.
        { "close box", [](frmExist &d) { d.close(); }, DownloadPrompts::Overwrite, DownloadPrompts::Cancel },
        { "Escape", [](frmExist &d) { QTest::keyClick(&d, Qt::Key_Escape); }, DownloadPrompts::Overwrite,
            DownloadPrompts::Cancel },
    };
    // Each case runs on its own dialog through answerBy, so no choice carries over from one case
    // to the next.
    for (const auto &c : cases)
        EXPECT_EQ(answerBy(c.how, c.previous), c.expected) << c.way;
}

TEST(ExistDialog, PromptsAskModallyOverTheOwnerAndReuseOneDialog)
{
    QWidget owner;
    owner.show();
    MainWindowPrompts prompts(&owner);
    // askFileExists blocks in a modal loop, so the click is queued beforehand. The zero timer
    // fires inside that loop, finds the modal frmExist and clicks the button with the given object
    // name.
    const auto answerWhenShown = [](const char *button) {
        QTimer::singleShot(0, [button] {
            if (auto *dialog = qobject_cast<frmExist *>(QApplication::activeModalWidget()))
                dialog->findChild<QPushButton *>(QLatin1String(button))->click();
        });
        // Should the dialog not come up as expected, the test fails instead of waiting forever.
        QTimer::singleShot(5000, [] {
            // If no frmExist came up, this closes whatever modal widget is showing. askFileExists
            // then returns, and the comparison fails rather than hanging.
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
    };
    answerWhenShown("cmdResume");
    EXPECT_EQ(prompts.askFileExists(QStringLiteral("/tmp/x"), -1), DownloadPrompts::Resume);
    // existDialog gives the dialog the prompt just used. It must belong to the owner and be modal
    // over it.
    frmExist *first = prompts.existDialog();
    EXPECT_EQ(first->parentWidget(), &owner);
    EXPECT_TRUE(first->isModal());

    answerWhenShown("cmdOverwrite");
    EXPECT_EQ(prompts.askFileExists(QStringLiteral("/tmp/x"), -1), DownloadPrompts::Overwrite);
    // The second question is asked on the same dialog object; no new dialog is created.
    EXPECT_EQ(prompts.existDialog(), first);
}

TEST(ExistDialog, NamesTheFileWithItsSizeAndDateAndTheServersSizeWhereKnown)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setup 2.iso"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 3 * 1024 * 1024 / 2 = 1572864 bytes, which must read "1.50 MB". So a megabyte here is 1024 *
    // 1024 bytes, shown with two decimals.
    file.write(QByteArray(3 * 1024 * 1024 / 2, 'x'));
    file.close();
    const QDateTime changed(QDate(2024, 5, 17), QTime(9, 41));
    // The file is opened again because setFileTime works only on an open file. This gives it a
    // fixed modification time to look for.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
    file.close();

    frmExist dialog;
    dialog.setFile(path);
    const QString shown = dialog.lblDetails()->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("setup 2.iso\n"))) << shown.toStdString();
    // The folder is shown with native separators, so the expected text is converted the same way.
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(dir.path()))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("1.50 MB"))) << shown.toStdString();
    // The expected date is built with the current locale's short format, so the check holds under
    // any locale the tests run in.
    EXPECT_TRUE(shown.contains(QLocale().toString(changed, QLocale::ShortFormat))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("On the server: not known"))) << shown.toStdString();

    // DetailsText can be called without a dialog. 2048 bytes must read "2.00 KB", so a kilobyte is
    // 1024 bytes, again with two decimals.
    EXPECT_TRUE(frmExist::DetailsText(path, 2048).contains(QStringLiteral("On the server: 2.00 KB")))
        << frmExist::DetailsText(path, 2048).toStdString();
}

TEST(ExistDialog, PromptsNameTheFileAskedAboutAndTheServersSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();
    MainWindowPrompts prompts(nullptr);
    // This is the same queued answer as above, this time pressing Cancel, with the same
    // five-second way out in case no dialog appears.
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<frmExist *>(QApplication::activeModalWidget()))
            dialog->cmdCancel()->click();
    });
    QTimer::singleShot(5000, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    // The server size passed in is 5, while the local file holds three bytes. The details must
    // show the server's number, in bytes, as their last line.
    EXPECT_EQ(prompts.askFileExists(path, 5), DownloadPrompts::Cancel);
    const QString shown = prompts.existDialog()->lblDetails()->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("a.zip\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("On the server: 5 Bytes"))) << shown.toStdString();
}
