#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>

// picDownloadProgress: a picture box that keeps what was drawn into it (its canvas)
// between repaints, as an AutoRedraw picture does.
class ProgressPicture : public QFrame {
    Q_OBJECT

public:
    explicit ProgressPicture(QWidget *parent = nullptr);

    // &H00C00000& in the toolkit's BGR order: blue.
    static QColor defaultForeColour() { return QColor(0, 0, 192); }

    QColor foreColour() const { return m_foreColour; }
    QColor backColour() const { return m_backColour; }
    void setBackColour(const QColor &colour);

    // The drawing surface, in device pixels of the inner area.
    QImage &canvas();
    const QImage &canvas() const { return m_canvas; }
    // The last percentage drawn, so a resized canvas can be drawn again.
    qint16 lastPercent() const { return m_lastPercent; }
    void setLastPercent(qint16 percent) { m_lastPercent = percent; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_foreColour = defaultForeColour();
    QColor m_backColour = Qt::white;
    QImage m_canvas;
    qint16 m_lastPercent = 0;
};
