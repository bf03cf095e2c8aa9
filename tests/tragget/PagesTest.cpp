// The property pages under the page protocol, their key filter, and the about box.
#include "AboutBox.h"
#include "GeneralPage.h"
#include "OptionsPage.h"
#include "ctlLumbro.h"

#include <automation/AutomationError.h>
#include <automation/ui/PropertyPageFrame.h>
#include <common/PropertyChangeRecorder.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform::automation;
using tragget::ctlLumbro;

// The page fills its widgets from the one selected control. Apply writes every field back whether
// or not it was edited, and clears the changed flag when it succeeds.
TEST(LumbroPages, GeneralShowsAndAppliesTheFourProperties)
{
    auto control = std::make_shared<ctlLumbro>();
    // ChunkSize is the combo's index: 2 selects the third item, 32767 Bytes, as the item list at
    // the end of the test confirms.
    control->setChunkSize(2);
    control->setRaiseErrorEvent(1); // lowest bit set: True
    control->setUserAgent(QStringLiteral("agent"));
    control->setFileURL(QStringLiteral("http://h/f"));
    auto changes = std::make_shared<PropertyChangeRecorder>();
    control->propertyNotify().advise(changes);

    tragget::GeneralPage page;
    page.setSelectedControls({ control });
    EXPECT_EQ(page.cmbChunkSize()->currentText(), QLatin1String("32767 Bytes"));
    EXPECT_TRUE(page.chkRaiseErrorEvent()->isChecked());
    EXPECT_EQ(page.txtUserAgent()->text(), QLatin1String("agent"));
    EXPECT_EQ(page.txtFileURL()->text(), QLatin1String("http://h/f"));
    // Filling the widgets from the control does not count as an edit.
    EXPECT_FALSE(page.changed());

    // Applying without changes writes the same four values back, in the page's order.
    page.apply();
    // Matched against the notification order in EveryPutNotifiesTheContainer, these are
    // RaiseErrorEvent, UserAgent, FileURL and ChunkSize, one notification per write.
    EXPECT_EQ(changes->changed, (QList<DispId> { 0x68030000, 0x68030003, 0x68030006, 0x68030005 }));
    EXPECT_EQ(control->ChunkSize(), 2);
    // The checked box is written back as -1, not as the 1 set above.
    EXPECT_EQ(control->RaiseErrorEvent(), -1);

    // setText left the cursor at the end, so the typed 2 is appended; any edit sets changed.
    QTest::keyClicks(page.txtUserAgent(), QStringLiteral("2"));
    EXPECT_TRUE(page.changed());
    // Unchecking writes 0 on the next apply.
    page.chkRaiseErrorEvent()->click();
    page.apply();
    EXPECT_FALSE(page.changed());
    EXPECT_EQ(control->UserAgent(), QLatin1String("agent2"));
    EXPECT_EQ(control->RaiseErrorEvent(), 0);

    const QStringList items { "1024   Bytes", "2048   Bytes", "32767 Bytes" };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(page.cmbChunkSize()->itemText(i), items[i]);
    // Not editable, so only these three values can be chosen.
    EXPECT_FALSE(page.cmbChunkSize()->isEditable());
}

// With no item chosen, apply passes on a value the control refuses. The control's error comes out
// of apply, the page stays changed so the entry is not lost, and the control keeps its ChunkSize
// of 1.
TEST(LumbroPages, GeneralWithNoChunkSizeChosenIsRefusedByTheControl)
{
    auto control = std::make_shared<ctlLumbro>();
    tragget::GeneralPage page;
    page.setSelectedControls({ control });
    page.cmbChunkSize()->setCurrentIndex(-1);
    page.setChanged(true);
    try {
        page.apply();
        ADD_FAILURE();
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), qint32(0x800403E9));
        EXPECT_EQ(e.description(), QLatin1String("Illegal property value"));
    }
    EXPECT_TRUE(page.changed());
    EXPECT_EQ(control->ChunkSize(), 1);
}

// The box's key filter keeps digits, the point and Backspace. From a-2 .5x only 2.5 reaches the
// text, giving 15002.5, and the paste shortcut leaves the text as it was.
TEST(LumbroPages, OptionsBoxesTakeDigitsPointAndBackspaceOnly)
{
    auto control = std::make_shared<ctlLumbro>();
    control->setSendTimeout(1500);
    tragget::OptionsPage page;
    page.setSelectedControls({ control });
    QLineEdit *box = page.box(QStringLiteral("SendTimeout"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QLatin1String("1500"));
    box->setFocus();
    // Moves the cursor to the end without selecting, so typing appends.
    box->end(false);
    QTest::keyClicks(box, QStringLiteral("a-2 .5x"));
    EXPECT_EQ(box->text(), QLatin1String("15002.5"));
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QLatin1String("15002."));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QLatin1String("15002."));
    // Editing keys are no typed characters: Delete removes the character after the cursor.
    // Its text is the control character DEL, as a keyboard sends it.
    box->home(false);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    QApplication::sendEvent(box, &del);
    EXPECT_EQ(box->text(), QLatin1String("5002."));
    EXPECT_TRUE(page.changed());
}

// Apply converts the boxes in a fixed order and throws at the first text that is no number.
// RetryCountToConnect and SendTimeout come before ReceiveTimeout and are written;
// ConnectionTimeout comes after it and is not.
TEST(LumbroPages, OptionsApplyConvertsTextsAndStopsAtTheFirstBadOne)
{
    auto control = std::make_shared<ctlLumbro>();
    tragget::OptionsPage page;
    page.setSelectedControls({ control });
    page.box(QStringLiteral("RetryCountToConnect"))->setText(QStringLiteral("3"));
    page.box(QStringLiteral("SendTimeout"))->setText(QStringLiteral("2500.6")); // rounds
    page.box(QStringLiteral("ReceiveTimeout"))->setText(QStringLiteral("1.2.3"));
    page.box(QStringLiteral("ConnectionTimeout"))->setText(QStringLiteral("77"));
    EXPECT_THROW(page.apply(), AutomationError);
    EXPECT_EQ(control->RetryCountToConnect(), 3);
    EXPECT_EQ(control->SendTimeout(), 2501);
    EXPECT_EQ(control->ConnectionTimeout(), 0); // after the failing one: untouched

    page.box(QStringLiteral("ReceiveTimeout"))->setText(QStringLiteral("10"));
    // 40000 converts but does not fit RetryCountToConnect, so apply fails with Overflow instead of
    // storing it.
    page.box(QStringLiteral("RetryCountToConnect"))->setText(QStringLiteral("40000"));
    try {
        page.apply();
        ADD_FAILURE();
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), errors::Overflow);
    }
    page.box(QStringLiteral("RetryCountToConnect"))->setText(QStringLiteral("2"));
    // With every box valid the remaining values are written and changed is cleared.
    page.apply();
    EXPECT_EQ(control->ReceiveTimeout(), 10);
    EXPECT_EQ(control->ConnectionTimeout(), 77);
    EXPECT_FALSE(page.changed());
}

TEST(LumbroPages, FrameShowsBothPagesForTheControl)
{
    auto control = std::make_shared<ctlLumbro>();
    auto general = std::make_shared<tragget::GeneralPage>();
    auto options = std::make_shared<tragget::OptionsPage>();
    // The frame shows the pages as tabs in the order given, for the one control.
    PropertyPageFrame frame(QStringLiteral("ctlLumbro Properties"), { general, options }, { control });
    QStringList reported;
    frame.setErrorReporter([&](const ErrorInfo &info) { reported << info.description; });
    EXPECT_EQ(frame.tabs()->count(), 2);
    EXPECT_EQ(frame.tabs()->tabText(0), QLatin1String("General"));
    EXPECT_EQ(frame.tabs()->tabText(1), QLatin1String("Options"));
    general->txtFileURL()->setText(QStringLiteral(" http://new/ "));
    // The reporter staying empty and apply returning true mean the General page's write went
    // through, with the control trimming the spaces around the address.
    EXPECT_TRUE(frame.apply());
    EXPECT_EQ(control->FileURL(), QLatin1String("http://new/"));
    EXPECT_TRUE(reported.isEmpty());
}

TEST(LumbroPages, AboutBoxIsAsWideAsItsBannerAndClosesOnAClick)
{
    tragget::AboutBox box;
    // The banner sits at the origin and sets the width; the label starts 3 pixels under it, and
    // the box ends 3 pixels under the label.
    EXPECT_EQ(box.width(), box.image2()->width());
    EXPECT_EQ(box.image2()->pos(), QPoint(0, 0));
    EXPECT_EQ(box.label1()->y(), box.image2()->height() + 3);
    EXPECT_EQ(box.height(), box.label1()->y() + box.label1()->height() + 3);
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);

    // About() shows it modally and returns once the banner is clicked.
    auto control = std::make_shared<ctlLumbro>();
    bool clicked = false;
    // A zero-delay timer fires only once an event loop runs, here the modal loop of the call
    // below, so by then the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *shown = qobject_cast<tragget::AboutBox *>(QApplication::activeModalWidget());
        if (shown) {
            QTest::mouseClick(shown->image2(), Qt::LeftButton);
            clicked = true;
        }
    });
    // Closes whatever modal widget is open after 5 seconds, so a box that is never clicked cannot
    // keep the call below from returning.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close(); // never leaves a test hanging
    });
    guard.start(5000);
    // The call by number returns an empty Variant once the box has closed.
    EXPECT_EQ(control->call(-552), Variant());
    EXPECT_TRUE(clicked);
}
