/*
 * Builds the event log window in code: a boxed frame around one read-only text box with a
 * permanent scroll bar, sized in twips and then skinned. Closing accepts the close and emits
 * closed(), and disposing of the window is left to whoever listens.
 */
#include "frmEventLog.h"

#include "Skin.h"
#include "SkinColour.h"
#include "screen/Twips.h"

#include <QCloseEvent>
#include <QFrame>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using platform::screen::twips;

frmEventLog::frmEventLog(QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_frame1(new QFrame(this))
    , m_txtHeader(new QPlainTextEdit(m_frame1))
{
    setObjectName(QStringLiteral("frmEventLog"));
    setWindowTitle(QStringLiteral("Event Log"));
    // The size is given in twips and converted by twips().
    resize(twips(7728), twips(4980));

    // This object name matches the one passed to ColourControls at the end, which colours the
    // frame.
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameShape(QFrame::Box);

    m_txtHeader->setObjectName(QStringLiteral("txtHeader"));
    m_txtHeader->setReadOnly(true);
    // Read-only for the user, who may still select and copy.
    m_txtHeader->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // With the bar always shown, the text width stays the same when the log grows past one screen.
    m_txtHeader->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtHeader->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.4);
    m_txtHeader->setFont(font);

    // The frame's own layout keeps the text box filling it, and the outer layout keeps the frame
    // filling the window.
    auto *frameLayout = new QVBoxLayout(m_frame1);
    frameLayout->setContentsMargins(8, 8, 8, 8);
    frameLayout->addWidget(m_txtHeader);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_frame1);

    // Load: the skin, then the frame's colour.
    Skin(*this, m_skin);
    ColourControls(*this, { QStringLiteral("Frame1") });
}

void frmEventLog::closeEvent(QCloseEvent *event)
{
    // Accepting lets the close go ahead; EventLogWindow answers closed() by forgetting the window
    // and deleting it later.
    event->accept();
    emit closed();
}
