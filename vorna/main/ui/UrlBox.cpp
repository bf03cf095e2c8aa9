/*
 * A line edit that trims its own text on every change, by DownloadUrl's rule, and for a drop that
 * carries text emits textDropped instead of inserting it.
 */
#include "UrlBox.h"

#include "DownloadUrl.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

UrlBox::UrlBox(QWidget *parent)
    : QLineEdit(parent)
{
    setAcceptDrops(true);
    // setText inside the handler raises textChanged again, and that second pass finds the text
    // already trimmed and stops.
    connect(this, &QLineEdit::textChanged, this, &UrlBox::applyTrimRule);
}

void UrlBox::applyTrimRule(const QString &text)
{
    const QString trimmed = DownloadUrl::trimmed(text);
    // The same text set again raises no further change.
    if (trimmed != text)
        setText(trimmed);
}

void UrlBox::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags that carry text are accepted, so other drags show the box as no target.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void UrlBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void UrlBox::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // QLineEdit's own drop handling is never called, so the box's text stays unchanged and the
    // owner decides what to do with the text.
    emit textDropped(event->mimeData()->text());
}
