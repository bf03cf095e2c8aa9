#pragma once

#include <QWidget>

class QLabel;

namespace tragget {

// The control's window: a fixed 930 x 1080 twips of dark blue with its picture and a
// raised three-dimensional edge. The host cannot resize it.
class LumbroView : public QWidget {
    Q_OBJECT
public:
    explicit LumbroView(QWidget *parent = nullptr);

    static QSize fixedSize();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_image1;
};

} // namespace tragget
