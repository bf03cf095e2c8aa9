// The event log: text goes in at the insertion point, lives with the window, and is gone
// once the user closes it.

#include "EventLogWindow.h"
#include "common/Wait.h"
#include "frmEventLog.h"

#include <QPlainTextEdit>
#include <QPointer>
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

TEST(EventLogWindow, AddTextGoesInAtTheInsertionPointOrOverTheSelection)
{
    EventLogWindow log;
    log.replaceAll(QStringLiteral("first last"));
    QPlainTextEdit *box = log.window()->txtHeader();

    // The user clicked between the two words.
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(6);
    box->setTextCursor(cursor);
    log.addText(QStringLiteral("middle "));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("first middle last"));
    // The insertion point follows the text, so lines keep their order.
    log.addText(QStringLiteral("more "));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("first middle more last"));

    cursor = box->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    log.addText(QStringLiteral("1st"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("1st middle more last"));

    log.replaceAll(QStringLiteral("HTTP/1.0 200 OK"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("HTTP/1.0 200 OK"));
}

TEST(EventLogWindow, ClosingTheWindowLosesItsText)
{
    QWidget owner;
    EventLogWindow log(&owner);
    log.addText(QStringLiteral("before close"));
    log.show();
    QPointer<frmEventLog> closed = log.window();
    closed->close();
    EXPECT_EQ(log.window(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return closed.isNull(); })) << "the closed window is released";

    log.addText(QStringLiteral("after"));
    ASSERT_NE(log.window(), nullptr);
    EXPECT_FALSE(log.window()->isVisible());
    EXPECT_EQ(log.window()->txtHeader()->toPlainText(), QStringLiteral("after"));
}
