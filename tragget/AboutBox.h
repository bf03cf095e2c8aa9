#pragma once

#include <QDialog>

class QLabel;

namespace tragget {

// frmAbout: a black borderless box with a banner and a credit line; a click on the
// banner closes it.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget *parent = nullptr);

    QLabel *image2() const { return m_image2; }
    QLabel *label1() const { return m_label1; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_image2;
    QLabel *m_label1;
};

} // namespace tragget
