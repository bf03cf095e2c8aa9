// The event log: text goes in after what is there with the end in view, lives with the
// window, and is gone once the user closes it.

#include "EventLogWindow.h"
#include "common/Wait.h"
#include "frmEventLog.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>

#include <gtest/gtest.h>

TEST(EventLogWindow, FirstWriterLoadsTheWindowHidden)
{
    QWidget owner;
    EventLogWindow log(&owner);
    EXPECT_EQ(log.window(), nullptr);
    log.addText(QStringLiteral("220 ready\r\n"));
    log.addText(QStringLiteral("331 password\r\n"));
    ASSERT_NE(log.window(), nullptr);
    EXPECT_FALSE(log.window()->isVisible());
    EXPECT_EQ(log.window()->windowTitle(), QStringLiteral("Event Log"));
    EXPECT_TRUE(log.window()->isWindow());
    EXPECT_EQ(log.window()->parentWidget(), &owner);

    QPlainTextEdit *box = log.window()->txtHeader();
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(box->font().family(), QStringLiteral("Tahoma"));
    EXPECT_DOUBLE_EQ(box->font().pointSizeF(), 8.4);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("220 ready\n331 password\n"));

    log.show();
    EXPECT_TRUE(log.window()->isVisible());
    EXPECT_EQ(log.window()->txtHeader()->toPlainText(), QStringLiteral("220 ready\n331 password\n"));
}

TEST(EventLogWindow, LinesGoAfterWhatIsThereWhereverTheUserClicked)
{
    EventLogWindow log;
    // Another writer replaced the text (the FTP driver does), leaving nothing selected.
    log.replaceAll(QStringLiteral("first\n"));
    // replaceAll loads the window too: no addText has run yet, and the test still reads the text
    // box straight from window().
    QPlainTextEdit *box = log.window()->txtHeader();
    log.addText(QStringLiteral("second\n"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("first\nsecond\n"));

    // The user clicked at the start, then selected the first word.
    QTextCursor cursor = box->textCursor();
    // The cursor is put at the very start. The next addText must still land after "second", not
    // where the user clicked.
    cursor.setPosition(0);
    box->setTextCursor(cursor);
    log.addText(QStringLiteral("third\n"));
    cursor.setPosition(0);
    // Now "first" is selected (positions 0 to 5). The added line must not replace the selection.
    // It goes at the end like the others.
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    log.addText(QStringLiteral("fourth\n"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("first\nsecond\nthird\nfourth\n"));

    // replaceAll drops every earlier line, and its text is kept exactly as given, here with no
    // trailing newline.
    log.replaceAll(QStringLiteral("HTTP/1.0 200 OK"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("HTTP/1.0 200 OK"));
}

TEST(EventLogWindow, TheEndStaysInViewAsLinesCome)
{
    EventLogWindow log;
    log.show();
    QPlainTextEdit *box = log.window()->txtHeader();
    // Two hundred lines make the text taller than the box, so the scroll bar gets a range greater
    // than zero to check against.
    for (int i = 0; i < 200; ++i)
        log.addText(QStringLiteral("line %1\r\n").arg(i));
    // Events are processed so the scroll bar's range and value are brought up to date before they
    // are read.
    QCoreApplication::processEvents();
    QScrollBar *bar = box->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    bar->setValue(0); // the user scrolled up; the next line brings the end back
    log.addText(QStringLiteral("last\r\n"));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(EventLogWindow, ShowRestoresAMinimizedWindow)
{
    EventLogWindow log;
    log.show();
    // The window is minimized directly, the way the window manager would do it, so show must undo
    // a state that it did not set.
    log.window()->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(log.window()->isMinimized());
    log.show();
    EXPECT_FALSE(log.window()->isMinimized());
    EXPECT_TRUE(log.window()->isVisible());

    // With both flags set, show clears only the minimized one. The window comes back maximized
    // rather than at its normal size.
    log.window()->setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
    log.show();
    EXPECT_EQ(log.window()->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), Qt::WindowMaximized);
}

TEST(EventLogWindow, ClosingTheWindowLosesItsText)
{
    QWidget owner;
    EventLogWindow log(&owner);
    log.addText(QStringLiteral("before close"));
    log.show();
    // QPointer becomes null once the frmEventLog is deleted. That lets the test see the release
    // without touching a dangling pointer.
    QPointer<frmEventLog> closed = log.window();
    closed->close();
    // window() is already null right after close, whether or not the old window has been deleted
    // yet.
    EXPECT_EQ(log.window(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return closed.isNull(); })) << "the closed window is released";

    // The next writer loads a fresh, hidden window that holds only the new text and nothing from
    // before the close.
    log.addText(QStringLiteral("after"));
    ASSERT_NE(log.window(), nullptr);
    EXPECT_FALSE(log.window()->isVisible());
    EXPECT_EQ(log.window()->txtHeader()->toPlainText(), QStringLiteral("after"));
}
