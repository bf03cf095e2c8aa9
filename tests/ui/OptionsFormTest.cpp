// The settings window: what it shows on first run and after a save, the key filter, Cancel,
// the start-up box acting at once, the proxy's enabling rules and a save that fails.

#include "OptionsForm.h"
#include "Globals.h"
#include "OptionsWindow.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "common/TempConfigHome.h"
#include "registry/Registry.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using platform::registry::RegistryKey;
using Root = platform::registry::Root;

namespace {

// The fixture's config member is built before each test body; the tests assume they start with
// nothing stored and no start-up entry, which the first test asserts.
struct OptionsFormFixture : ::testing::Test {
    TempConfigHome config;

    // Opens the settings key read-only under LocalMachine and returns the named value. It gives
    // nullopt when the key cannot be opened or the value is absent. That lets a test tell a value
    // never written from one stored empty, such as Proxy IP saved as "".
    static std::optional<QString> stored(const QString &name)
    {
        const auto key = RegistryKey::open(Root::LocalMachine,
            QStringLiteral("Software\\Vornafetch\\Settings"), platform::registry::Access::ReadOnly);
        return key ? key->queryValue(name) : std::nullopt;
    }

    // Only the existence of the start-up entry's file is checked, never its contents.
    static bool startupEntryExists() { return QFile::exists(platform::shell::StartupEntryPath()); }

    // Reads the Active Base colour from the widget's own palette. That is where the tests see the
    // fill the form gives a box as it enables or disables it.
    static QColor baseOf(QWidget *box) { return box->palette().color(QPalette::Active, QPalette::Base); }
};

} // namespace

// With nothing stored, every control shows its default. Loading ticks the start-up box, and that
// tick alone creates the entry without writing any setting.
TEST_F(OptionsFormFixture, FirstRunShowsTheWindowsDefaultsAndCreatesTheStartupEntry)
{
    ASSERT_FALSE(startupEntryExists());
    OptionsForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vornafetch Settings"));

    // QMap walks its keys in sorted order; the streamed key names the control when an expectation
    // fails.
    const QMap<QString, bool> checks = {
        { "chkRollback", true },
        { "chkClipboard", true },
        { "chkDownloadDrop", true },
        { "chkPasv", true },
        { "chkAddToStartup", true },
        { "chkVerifyResume", true },
        { "chkProxy", false },
        { "chkFTPPRoxy", false },
    };
    for (auto it = checks.cbegin(); it != checks.cend(); ++it)
        EXPECT_EQ(form.checkBox(it.key())->isChecked(), it.value()) << it.key().toStdString();
    const QMap<QString, QString> texts = {
        { "txtRollback", "1024" },
        { "txtTimeout", "30" },
        { "txtHttpTimeout", "30" },
        { "txtAutoResume", "5" },
        { "txtCaFile", "" },
        { "txtProxyIP", "" },
        { "txtProxyPort", "" },
        { "txtSpeedLimit", "0" },
        { "txtConnections", "4" },
    };
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        EXPECT_EQ(form.textBox(it.key())->text(), it.value()) << it.key().toStdString();

    // The enabled rollback box is painted plain white. Enabled proxy boxes take the application
    // palette's Base instead, as the proxy test checks.
    EXPECT_TRUE(form.textBox("txtRollback")->isEnabled());
    EXPECT_EQ(baseOf(form.textBox("txtRollback")), QColor(Qt::white));
    // The proxy boxes start disabled because "chkProxy" is unchecked, and their fill becomes the
    // application's Button colour.
    for (const char *disabled : { "txtProxyIP", "txtProxyPort" }) {
        EXPECT_FALSE(form.textBox(disabled)->isEnabled()) << disabled;
        EXPECT_EQ(baseOf(form.textBox(disabled)), QApplication::palette().color(QPalette::Button))
            << disabled;
    }
    // The FTP-through-proxy box follows "chkProxy" the same way and is disabled with it.
    EXPECT_FALSE(form.checkBox("chkFTPPRoxy")->isEnabled());
    EXPECT_TRUE(startupEntryExists()) << "loading checks the start-up box, which creates the entry";
    // stored() gives nullopt here: ticking the box on load touched the start-up entry but not the
    // store.
    EXPECT_FALSE(stored(settings::kAddToStartup)) << "loading writes nothing";

    // The drop handler has its own default: it starts nothing until a save stores the box.
    EXPECT_FALSE(RegistrySettings().readIsOne(settings::kDownloadDrop, "0"));
    // Before the save nothing is stored, so readIsOne falls back to its "0" default and reads
    // false even though the box shows checked. After the save "1" is stored and it reads true.
    form.cmdSave()->click();
    EXPECT_TRUE(RegistrySettings().readIsOne(settings::kDownloadDrop, "0"));
}

// Checks each control's caption or tooltip, the tab page it sits on, alignment, read-only state,
// button order, font and background colour.
TEST_F(OptionsFormFixture, ControlsCarryTheirTextsTabsAndTooltips)
{
    OptionsForm form;
    QStringList tabs;
    for (int i = 0; i < form.tabControl()->count(); ++i)
        tabs << form.tabControl()->tabText(i);
    // The tab order fixed here gives the indexes 0 to 3 that the maps below use for each control's
    // page.
    EXPECT_EQ(tabs, (QStringList { "General Options", "FTP Options", "Proxy Settings", "Downloads" }));

    // Each entry pairs the expected caption with a tab index. isAncestorOf accepts a control
    // nested at any depth inside that page, for example inside a frame.
    const QMap<QString, QPair<QString, int>> boxes = {
        { "chkClipboard", { "Get URL From Clipboard On Load", 0 } },
        // The doubled ampersand shows as one "&".
        { "chkDownloadDrop", { "Auto Start Download On Drag && Drop", 0 } },
        { "chkRollback", { "Rollback On Resume", 0 } },
        { "chkVerifyResume", { "Verify Data On Resume", 0 } },
        { "chkAddToStartup", { "Start VORNA When I Log In", 0 } },
        { "chkPasv", { "Use PASV Mode", 1 } },
        { "chkProxy", { "Use HTTP Proxy", 2 } },
        { "chkFTPPRoxy", { "FTP Through HTTP Proxy", 2 } },
    };
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
        QCheckBox *box = form.checkBox(it.key());
        EXPECT_EQ(box->text(), it.value().first);
        EXPECT_TRUE(form.tabControl()->widget(it.value().second)->isAncestorOf(box))
            << it.key().toStdString();
    }
    const QMap<QString, QPair<QString, int>> tips = {
        { "txtRollback", { "Number of bytes to roll back", 0 } },
        { "txtAutoResume", { "Times an interrupted download resumes by itself", 0 } },
        { "txtHttpTimeout", { "Time without data before connection close", 0 } },
        { "txtConnections", { "Connections one download may use at once (1 to 16)", 0 } },
        { "txtCaFile", { "Certificate authorities trusted for https besides the system's", 0 } },
        { "txtTimeout", { "Time before connection close", 1 } },
        { "txtProxyIP", { "proxy address", 2 } },
        { "txtProxyPort", { "Proxy port number", 2 } },
        { "txtMaxDownloads", { "How many downloads of the list run at once", 3 } },
        { "txtDownloadFolder",
            { "Where downloads added to the list go (empty: the desktop's download folder)", 3 } },
        { "txtSpeedLimit", { "Most KiB a second all downloads receive together", 3 } },
    };
    for (auto it = tips.cbegin(); it != tips.cend(); ++it) {
        QLineEdit *box = form.textBox(it.key());
        EXPECT_EQ(box->toolTip(), it.value().first);
        EXPECT_TRUE(form.tabControl()->widget(it.value().second)->isAncestorOf(box))
            << it.key().toStdString();
    }
    for (const char *centred : { "txtRollback", "txtTimeout", "txtAutoResume", "txtHttpTimeout",
             "txtMaxDownloads", "txtSpeedLimit", "txtConnections" })
        EXPECT_EQ(form.textBox(centred)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter) << centred;
    EXPECT_TRUE(form.textBox("txtTimeout")->isReadOnly());
    EXPECT_EQ(form.findChild<QGroupBox *>("fraProxy")->title(), QStringLiteral("Proxy Settings"));
    EXPECT_EQ(form.cmdSave()->text(), QStringLiteral("&Save"));
    EXPECT_EQ(form.cmdSave()->toolTip(), QStringLiteral("Save settings"));
    EXPECT_EQ(form.cmdCancel()->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(form.cmdCancel()->toolTip(), QStringLiteral("Cancel settings"));
    // Save stands left of Cancel, and both sit below the bottom edge of the tab control.
    EXPECT_LT(form.cmdSave()->x(), form.cmdCancel()->x());
    EXPECT_GT(form.cmdSave()->y(), form.tabControl()->geometry().bottom());
    EXPECT_EQ(form.font().family(), QStringLiteral("Verdana"));
    // The casts give the initializer list a single element type, QWidget pointer.
    for (QWidget *coloured : { static_cast<QWidget *>(&form), static_cast<QWidget *>(form.cmdSave()),
             static_cast<QWidget *>(form.cmdCancel()), static_cast<QWidget *>(form.tabControl()) })
        EXPECT_EQ(coloured->palette().color(QPalette::Window), QColor(123, 189, 214))
            << coloured->objectName().toStdString();
}

// A round trip: the first form is changed, saved and destroyed in its own scope, so the second
// form can only show what reached the store.
TEST_F(OptionsFormFixture, SavingWritesEveryValueAndTheNextLoadShowsThem)
{
    {
        OptionsForm form;
        form.show();
        // An emptied box is stored as "" (see "Rollback Amount" below), yet the reload shows 1024,
        // so an empty stored value reads as the default.
        form.textBox("txtRollback")->setText(QString()); // emptied
        form.checkBox("chkClipboard")->setChecked(false);
        form.textBox("txtAutoResume")->setText("0");
        form.textBox("txtHttpTimeout")->setText("90");
        form.textBox("txtConnections")->setText("8");
        form.textBox("txtCaFile")->setText(UI_TEST_TLS_DIR "/test-only.crt");
        form.checkBox("chkVerifyResume")->setChecked(false);
        form.cmdSave()->click();
        EXPECT_FALSE(form.isVisible()) << "a save closes the window";
    }
    // Keys are the stored value names. Every setting is written, including untouched ones: FTP
    // Timeout keeps 30, and the unchecked proxy boxes store "0".
    const QMap<QString, QString> expected = {
        { "Rollback Amount", "" },
        { "Rollback", "1" },
        { "Clipboard", "0" },
        { "Download Drop", "1" },
        { "FTP Timeout", "30" },
        { "FTP PASV", "1" },
        { "ADD TO STARTUP", "1" },
        { "HTTP Timeout", "90" },
        { "Connections", "8" },
        { "Verify Resume", "0" },
        { "Auto Resume", "0" },
        { "CA File", UI_TEST_TLS_DIR "/test-only.crt" },
        { "Proxy IP", "" },
        { "Proxy Port", "" },
        { "Proxy Use", "0" },
        { "Proxy FTP", "0" },
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(stored(it.key()), it.value()) << it.key().toStdString();

    OptionsForm again;
    EXPECT_EQ(again.textBox("txtRollback")->text(), QStringLiteral("1024"))
        << "an empty value reads as the default";
    EXPECT_FALSE(again.checkBox("chkClipboard")->isChecked());
    EXPECT_EQ(again.textBox("txtAutoResume")->text(), QStringLiteral("0"));
    EXPECT_EQ(again.textBox("txtHttpTimeout")->text(), QStringLiteral("90"));
    EXPECT_EQ(again.textBox("txtConnections")->text(), QStringLiteral("8"));
    EXPECT_EQ(again.textBox("txtCaFile")->text(), QStringLiteral(UI_TEST_TLS_DIR "/test-only.crt"));
    EXPECT_FALSE(again.checkBox("chkVerifyResume")->isChecked());
}

// Only typed keys are filtered. Each of the three number boxes gets the same key sequence and must
// end with the same text.
TEST_F(OptionsFormFixture, NumberBoxesTakeDigitsBackspaceAndPastedText)
{
    OptionsForm form;
    form.show();
    for (const char *name : { "txtRollback", "txtAutoResume", "txtHttpTimeout" }) {
        SCOPED_TRACE(name);
        QLineEdit *box = form.textBox(name);
        box->setFocus();
        box->setText("12");
        // end(false) puts the cursor after "12" without selecting, so typed characters append
        // rather than replace.
        box->end(false);
        // Each character arrives as its own key event, and the filter drops the letter, both
        // signs, the space and the dot.
        QTest::keyClicks(box, "a-+ .");
        EXPECT_EQ(box->text(), QStringLiteral("12")) << "letters and signs are discarded";
        QTest::keyClicks(box, "3");
        EXPECT_EQ(box->text(), QStringLiteral("123"));
        // Backspace passes the filter and deletes the character before the cursor.
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), QStringLiteral("12"));
        // Text that arrives other than by typing is not filtered.
        box->insert("x");
        EXPECT_EQ(box->text(), QStringLiteral("12x"));
    }
    // The address box takes any text.
    form.checkBox("chkProxy")->setChecked(true);
    QTest::keyClicks(form.textBox("txtProxyIP"), "proxy-1.local");
    EXPECT_EQ(form.textBox("txtProxyIP")->text(), QStringLiteral("proxy-1.local"));
}

TEST_F(OptionsFormFixture, CancelAndTheCloseBoxWriteNothingButTheStartupEntryFollowedTheBox)
{
    // A stored "1" makes the form load with the box checked, so the start-up entry exists before
    // each pass.
    ASSERT_TRUE(settings::save(settings::kAddToStartup, "1"));
    for (const bool byCloseBox : { false, true }) {
        SCOPED_TRACE(byCloseBox ? "close box" : "Cancel");
        OptionsForm form;
        form.show();
        ASSERT_TRUE(startupEntryExists());
        // click() toggles the box and fires its handler, which removes the entry immediately
        // rather than at save time.
        form.checkBox("chkAddToStartup")->click();
        EXPECT_FALSE(startupEntryExists()) << "unchecking removes the entry at once";
        form.textBox("txtRollback")->setText("77");
        if (byCloseBox)
            form.close();
        else
            form.cmdCancel()->click();
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(startupEntryExists()) << "cancelling does not bring it back";
        // The stored start-up value is still "1" and the typed rollback amount was never stored.
        // Leaving by Cancel or by the close box writes nothing.
        EXPECT_EQ(stored(settings::kAddToStartup), QStringLiteral("1"));
        EXPECT_FALSE(stored(settings::kRollbackAmount));
    }
    // Checking it and cancelling leaves the entry there and the setting as it was.
    ASSERT_TRUE(settings::save(settings::kAddToStartup, "0"));
    OptionsForm form;
    EXPECT_FALSE(form.checkBox("chkAddToStartup")->isChecked());
    EXPECT_FALSE(startupEntryExists()) << "a stored 0 causes no reaction";
    form.checkBox("chkAddToStartup")->click();
    EXPECT_TRUE(startupEntryExists());
    form.cmdCancel()->click();
    // The entry made by the click survives Cancel even though the stored value stays "0".
    EXPECT_TRUE(startupEntryExists());
    EXPECT_EQ(stored(settings::kAddToStartup), QStringLiteral("0"));
}

// The entry is created directly, then "0" is stored. Loading unchecked leaves the entry in place:
// loading acts on the entry only when it checks the box.
TEST_F(OptionsFormFixture, LoadingAStoredZeroNeverRemovesTheEntry)
{
    ASSERT_TRUE(Globals::AddToStartup());
    ASSERT_TRUE(settings::save(settings::kAddToStartup, "0"));
    OptionsForm form;
    EXPECT_FALSE(form.checkBox("chkAddToStartup")->isChecked());
    EXPECT_TRUE(startupEntryExists());
}

TEST_F(OptionsFormFixture, UseHttpProxyEnablesItsBoxesAndUncheckingKeepsTheirContents)
{
    OptionsForm form;
    form.show();
    form.checkBox("chkProxy")->click();
    for (const char *name : { "txtProxyIP", "txtProxyPort" }) {
        EXPECT_TRUE(form.textBox(name)->isEnabled()) << name;
        // Once enabled, the proxy boxes take the application palette's Base colour again, not the
        // white the rollback box uses.
        EXPECT_EQ(baseOf(form.textBox(name)), QApplication::palette().color(QPalette::Base)) << name;
    }
    EXPECT_TRUE(form.checkBox("chkFTPPRoxy")->isEnabled());
    form.textBox("txtProxyIP")->setText("10.1.2.3");
    form.textBox("txtProxyPort")->setText("3128");
    form.checkBox("chkFTPPRoxy")->click();

    // Unchecking disables the boxes but keeps their text. The save stores that text, Proxy Use "0"
    // and Proxy FTP "1", because the FTP box stays checked while disabled.
    form.checkBox("chkProxy")->click();
    EXPECT_FALSE(form.textBox("txtProxyIP")->isEnabled());
    EXPECT_FALSE(form.textBox("txtProxyPort")->isEnabled());
    EXPECT_FALSE(form.checkBox("chkFTPPRoxy")->isEnabled());
    EXPECT_EQ(form.textBox("txtProxyIP")->text(), QStringLiteral("10.1.2.3"));
    form.cmdSave()->click();
    EXPECT_EQ(stored(settings::kProxyIP), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(stored(settings::kProxyPort), QStringLiteral("3128"));
    EXPECT_EQ(stored(settings::kProxyUse), QStringLiteral("0"));
    EXPECT_EQ(stored(settings::kProxyFtp), QStringLiteral("1"));

    // The next load enables them from the stored state, as a click would.
    ASSERT_TRUE(settings::save(settings::kProxyUse, "1"));
    OptionsForm again;
    EXPECT_TRUE(again.textBox("txtProxyIP")->isEnabled());
    EXPECT_TRUE(again.checkBox("chkFTPPRoxy")->isEnabled());
    EXPECT_TRUE(again.checkBox("chkFTPPRoxy")->isChecked());

    // Rollback works the same way with its own colours.
    again.checkBox("chkRollback")->click();
    EXPECT_FALSE(again.textBox("txtRollback")->isEnabled());
    EXPECT_EQ(baseOf(again.textBox("txtRollback")), QApplication::palette().color(QPalette::Button));
}

TEST_F(OptionsFormFixture, ASaveThatCannotBeWrittenSaysWhereAndWhyAndKeepsTheWindowOpen)
{
    ASSERT_TRUE(settings::save(settings::kRollbackAmount, "512"));
    const QString hive = RegistryKey::hiveFilePath(Root::LocalMachine);
    // The hive file is made read-only for its owner, so the save's write fails. The message must
    // name that file's path and say "read-only".
    ASSERT_TRUE(QFile::setPermissions(hive, QFile::ReadOwner));

    OptionsForm form;
    // The spy counts emissions of closed, proving the failed save did not close the window.
    QSignalSpy closed(&form, &OptionsForm::closed);
    form.show();
    form.textBox("txtRollback")->setText("2048");
    form.cmdSave()->click();

    EXPECT_TRUE(form.isVisible()) << "the window stays open";
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(form.textBox("txtRollback")->text(), QStringLiteral("2048")) << "with the user's values";
    QMessageBox *message = form.saveFailureBox();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->windowTitle(), QStringLiteral("Vornafetch"));
    EXPECT_TRUE(message->text().contains(hive)) << message->text().toStdString();
    EXPECT_TRUE(message->text().contains(QStringLiteral("read-only"))) << message->text().toStdString();
    // The value stored before the failure, 512, is untouched.
    EXPECT_EQ(stored(settings::kRollbackAmount), QStringLiteral("512"));

    // Once the file can be written, the same window saves and closes.
    message->accept();
    ASSERT_TRUE(QFile::setPermissions(hive, QFile::ReadOwner | QFile::WriteOwner));
    form.cmdSave()->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(stored(settings::kRollbackAmount), QStringLiteral("2048"));
}

TEST_F(OptionsFormFixture, OneInstanceShownWithoutReloadingAndLoadedAfreshAfterClosing)
{
    QWidget owner;
    OptionsWindow options(&owner);
    // Asking for the start-up box's state creates the form hidden if none exists. On a fresh store
    // the box is checked by default.
    EXPECT_TRUE(options.startUpBoxChecked()) << "looking at the start-up box loads the window";
    ASSERT_NE(options.window(), nullptr);
    EXPECT_FALSE(options.window()->isVisible()) << "loaded hidden";
    OptionsForm *first = options.window();
    first->textBox("txtRollback")->setText("99");

    options.show();
    EXPECT_EQ(options.window(), first);
    EXPECT_TRUE(first->isVisible());
    // The form is parented to the owner widget given to OptionsWindow.
    EXPECT_EQ(first->parentWidget(), &owner);
    EXPECT_EQ(first->textBox("txtRollback")->text(), QStringLiteral("99")) << "shown without reloading";

    // Minimized from its caption, the window comes back with what was typed.
    first->setWindowState(Qt::WindowMinimized);
    options.show();
    EXPECT_FALSE(first->isMinimized());
    EXPECT_EQ(first->textBox("txtRollback")->text(), QStringLiteral("99"));

    // After Cancel, window() returns nullptr. The next show() loads a new form, so the typed 99 is
    // gone and the default 1024 returns.
    first->cmdCancel()->click();
    EXPECT_EQ(options.window(), nullptr);
    options.show();
    ASSERT_NE(options.window(), nullptr);
    EXPECT_EQ(options.window()->textBox("txtRollback")->text(), QStringLiteral("1024"));
}

TEST_F(OptionsFormFixture, ACaFileThatCannotServeIsNamedAndNothingIsStored)
{
    QTemporaryDir dir;
    const QString notCertificates = dir.filePath(QStringLiteral("notes.pem"));
    QFile notes(notCertificates);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    // The text has certificate markers around a body that is not base64, so it only looks like a
    // certificate file.
    notes.write("-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n");
    notes.close();
    const QString unreadable = dir.filePath(QStringLiteral("locked.pem"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(UI_TEST_TLS_DIR "/test-only.crt"), unreadable));
    // Only the owner's write bit is left, so the copy cannot be read by its owner unless running
    // as root.
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));
    struct Case {
        QString path;
        const char *why;
    };
    QList<Case> cases = {
        { dir.filePath(QStringLiteral("missing.pem")), "does not exist" },
        { dir.path(), "is not a file" },
        { notCertificates, "holds no certificate" },
    };
    // Root reads any file; the case shows only where permissions hold.
    if (!QFile(unreadable).open(QIODevice::ReadOnly))
        cases.append({ unreadable, "cannot be read" });

    // Each case uses a fresh form. A bad CA path blocks the whole save, so even the changed
    // rollback amount must stay unstored and the window open.
    for (const Case &c : cases) {
        OptionsForm form;
        QSignalSpy closed(&form, &OptionsForm::closed);
        form.show();
        form.textBox("txtRollback")->setText("2048");
        form.textBox("txtCaFile")->setText(c.path);
        form.cmdSave()->click();
        EXPECT_TRUE(form.isVisible()) << c.why;
        EXPECT_EQ(closed.count(), 0) << c.why;
        QMessageBox *message = form.saveFailureBox();
        ASSERT_NE(message, nullptr) << c.why;
        EXPECT_TRUE(message->text().contains(c.path)) << message->text().toStdString();
        EXPECT_TRUE(message->text().contains(QLatin1String(c.why))) << message->text().toStdString();
        EXPECT_EQ(stored(settings::kCaFile), std::nullopt) << c.why;
        EXPECT_EQ(stored(settings::kRollbackAmount), std::nullopt) << "nothing at all is stored";
        message->accept();
    }

    // A readable certificate file passes the check, and the form saves and closes.
    OptionsForm form;
    form.show();
    form.textBox("txtCaFile")->setText(QStringLiteral(UI_TEST_TLS_DIR "/test-only.crt"));
    form.cmdSave()->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(stored(settings::kCaFile), QStringLiteral(UI_TEST_TLS_DIR "/test-only.crt"));
}

TEST_F(OptionsFormFixture, TheCaFileHasABrowseButtonBesideIt)
{
    OptionsForm form;
    auto *browse = form.findChild<QPushButton *>(QStringLiteral("cmdBrowseCaFile"));
    ASSERT_NE(browse, nullptr);
    QLineEdit *box = form.textBox("txtCaFile");
    EXPECT_EQ(browse->parentWidget(), box->parentWidget());
    // The button shares the box's parent and top edge. QRect::right() is the box's last pixel
    // column, so the button may touch the box but not cover it.
    EXPECT_EQ(browse->y(), box->y());
    EXPECT_GE(browse->x(), box->geometry().right());
}
