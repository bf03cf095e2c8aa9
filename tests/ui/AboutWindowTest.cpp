// The about window: its controls and texts, and where its links lead.

#include "ProductLinks.h"
#include "VornaVersion.h"
#include "common/OpenRecorder.h"
#include "common/Wait.h"
#include "frmAbout.h"
#include "skin/SkinFrame.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One clickable control of the about window, as the tests look it up. It holds the object name,
// the shown text and tooltip where a test checks them, and the address or file the control should
// open.
struct Control {
    const char *name;
    const char *text; // nullptr for pictures
    const char *tooltip; // nullptr where none is given
    QString target;
};

// Both link tests walk this list in order and compare the opens they record with it, so the
// recorded opens must come in exactly this order.
QList<Control> Controls()
{
    return {
        { "cmdVORNAWebSite", "Vist our site", "Connect to VORNA website", ProductLinks::WebSite() },
        { "cmdFeatures", "Features", "Check out the latest features", ProductLinks::FeaturesPage() },
        { "cmdOnlineSupport", "Support", "Get online support", ProductLinks::SupportPage() },
        { "lblContactInfo", "Email: Technical Support", nullptr, ProductLinks::SupportMail() },
        { "Image1", nullptr, nullptr, ProductLinks::SupportMail() },
        { "Image3", nullptr, nullptr, ProductLinks::OrderPage() },
        { "Label2", nullptr, nullptr, ProductLinks::WebSite() },
        { "Label4", nullptr, nullptr, ProductLinks::WebSite() },
    };
}

void activate(QWidget *widget)
{
    // Buttons are clicked through click(). Every other control gets a left click at (4, 4), which
    // still lies inside the 16 by 16 picture.
    if (auto *button = qobject_cast<QPushButton *>(widget))
        button->click();
    else
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, 4));
}

} // namespace

TEST(AboutWindow, WearsTheSkinAndShowsTheProjectsOneVersion)
{
    frmAbout about;
    // Counts the children that SkinFrame recognises as its frame parts. At least one must exist,
    // since the window has no system frame.
    qsizetype frameParts = 0;
    for (const QWidget *child : about.findChildren<QWidget *>())
        frameParts += platform::skin::SkinFrame::isFramePart(child);
    EXPECT_GT(frameParts, 0) << "caption and border are drawn from the skin bitmaps";
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(about.palette().color(QPalette::Window), QColor(123, 189, 214));
    // The frame goes round the window's design area; the controls stay inside it.
    EXPECT_EQ(about.contentsRect().size(), QSize(420, 290));
    for (const QWidget *control : { about.findChild<QWidget *>(QStringLiteral("Label1")),
             about.findChild<QWidget *>(QStringLiteral("Label6")) })
        EXPECT_TRUE(about.contentsRect().contains(control->geometry()))
            << control->objectName().toStdString();

    // The version label is built from the version constant, so it follows the build without
    // editing the window's text.
    EXPECT_EQ(about.findChild<QLabel *>(QStringLiteral("Label2"))->text(),
        QStringLiteral("Version ") + QString::fromLatin1(kVornaVersion));
}

TEST(AboutWindow, HoldsItsControlsWithTheirTextsAndTooltips)
{
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Quorrel - Download Manager Version 2.0"));
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::Tool)) << "not on the task bar";
    EXPECT_FALSE(about.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(about.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_EQ(about.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Vornafetch"));
    for (const char *name : { "Label3", "Label5", "Label6" })
        EXPECT_FALSE(about.findChild<QLabel *>(QLatin1String(name))->text().isEmpty()) << name;
    for (const Control &control : Controls()) {
        SCOPED_TRACE(control.name);
        auto *widget = about.findChild<QWidget *>(QLatin1String(control.name));
        ASSERT_NE(widget, nullptr);
        if (control.text) {
            // The text is read from the widget as a button if it is one, and otherwise as a label,
            // so every control with a text must be one of the two.
            const QString text = qobject_cast<QPushButton *>(widget)
                ? qobject_cast<QPushButton *>(widget)->text()
                : qobject_cast<QLabel *>(widget)->text();
            EXPECT_EQ(text, QString::fromUtf8(control.text));
        }
        if (control.tooltip) {
            EXPECT_EQ(widget->toolTip(), QString::fromUtf8(control.tooltip));
        }
    }
    EXPECT_EQ(about.findChild<QLabel *>(QStringLiteral("Image1"))->size(), QSize(16, 16));
    EXPECT_EQ(about.findChild<QLabel *>(QStringLiteral("Image3"))->size(), QSize(120, 20));
    // Each of these controls must carry the same window colour as the form itself.
    for (const char *name : { "lblContactInfo", "cmdFeatures", "Label1", "Label6" }) {
        EXPECT_EQ(about.findChild<QWidget *>(QLatin1String(name))->palette().color(QPalette::Window),
            QColor(123, 189, 214))
            << name;
    }
}

TEST(AboutWindow, LinksLeadToTheProjectsOwnPagesAndMail)
{
    // Pages beside the program, and the support address under a domain nobody owns.
    EXPECT_EQ(ProductLinks::WebSite(), QCoreApplication::applicationDirPath() + "/README.md");
    EXPECT_EQ(ProductLinks::FeaturesPage(), QCoreApplication::applicationDirPath() + "/features.html");
    EXPECT_TRUE(QFile::exists(ProductLinks::WebSite()));
    EXPECT_TRUE(QFile::exists(ProductLinks::FeaturesPage()));
    EXPECT_EQ(ProductLinks::SupportMail(), QStringLiteral("mailto:support@vorna.invalid"));
}

TEST(AboutWindow, EachLinkOpensItsTargetWhenConnected)
{
    OpenRecorder recorder;
    frmAbout about;
    about.setConnectionProbe([] { return true; });
    about.show();
    QList<QUrl> expected;
    for (const Control &control : Controls()) {
        activate(about.findChild<QWidget *>(QLatin1String(control.name)));
        // Mail targets are expected as mailto URLs and all other targets as local file URLs, in
        // the order of Controls.
        expected << (control.target.startsWith("mailto:") ? QUrl(control.target)
                                                          : QUrl::fromLocalFile(control.target));
    }
    EXPECT_EQ(recorder.opened, expected);
}

TEST(AboutWindow, WithoutAConnectionOnlyThePagesBesideTheProgramOpen)
{
    OpenRecorder recorder;
    frmAbout about;
    // With the probe answering false, the mail link opens nothing and instead shows a message box
    // named connectionMessage with only an OK button. Accepting that box lets the test go on.
    about.setConnectionProbe([] { return false; });
    about.show();
    activate(about.findChild<QWidget *>(QStringLiteral("lblContactInfo")));
    EXPECT_TRUE(recorder.opened.isEmpty());
    auto *message = about.findChild<QMessageBox *>(QStringLiteral("connectionMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->windowTitle(), QStringLiteral("Vornafetch"));
    EXPECT_FALSE(message->text().isEmpty());
    EXPECT_EQ(message->standardButtons(), QMessageBox::Ok);
    message->accept();

    // The features page lies beside the program, so it opens even without a connection.
    activate(about.findChild<QWidget *>(QStringLiteral("cmdFeatures")));
    EXPECT_EQ(recorder.opened, QList<QUrl> { QUrl::fromLocalFile(ProductLinks::FeaturesPage()) });

    // A web address needs the connection.
    recorder.opened.clear();
    // openLink is called directly with a web address, which is held back without a connection just
    // like mail.
    about.openLink(QStringLiteral("http://127.0.0.1:9/"));
    EXPECT_TRUE(recorder.opened.isEmpty());
}

TEST(AboutWindow, EscapeClosesIt)
{
    // The window is created on the heap and watched by a QPointer, because Escape is expected to
    // close and delete it. The pointer turning null is what waitUntil waits for.
    auto *about = new frmAbout;
    QPointer<frmAbout> alive(about);
    about->show();
    QTest::keyClick(about, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return alive.isNull(); }, 2000)) << "closed and unloaded";
    // If the window was deleted, data() is null and delete does nothing; otherwise this frees it
    // after the wait timed out.
    delete alive.data();
}
