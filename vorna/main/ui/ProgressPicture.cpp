/*
 * A sunken frame whose inner area shows a kept image: DrawProgressBar paints into canvas(), and
 * paint events only copy that image out.
 */
#include "ProgressPicture.h"

#include "PROBas.h"

#include <QPainter>

ProgressPicture::ProgressPicture(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void ProgressPicture::setBackColour(const QColor &colour)
{
    m_backColour = colour;
    // A new background redraws the last percentage, so the colour shows at once.
    DrawProgressBar(*this, m_lastPercent);
}

QImage &ProgressPicture::canvas()
{
    // The canvas is sized in device pixels and is never smaller than 1x1: an inner area of 100x20
    // at a ratio of 1.5 wants 150x30. A new size rebuilds the image filled with the background,
    // and what was drawn is lost.
    const QSize wanted = (contentsRect().size() * devicePixelRatioF()).expandedTo(QSize(1, 1));
    if (m_canvas.size() != wanted) {
        m_canvas = QImage(wanted, QImage::Format_RGB32);
        m_canvas.setDevicePixelRatio(devicePixelRatioF());
        m_canvas.fill(m_backColour);
    }
    return m_canvas;
}

void ProgressPicture::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The image carries the device-pixel ratio, so it covers exactly the inner area at the frame's
    // inner corner.
    painter.drawImage(contentsRect().topLeft(), canvas());
}

void ProgressPicture::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // A resize may have rebuilt the canvas empty, so the last percentage is drawn again.
    DrawProgressBar(*this, m_lastPercent);
}
