#pragma once

#include <QLabel>

// A label for a path: when the whole text does not fit, its middle gives way to "…", so
// both the start of the folder and the file's name stay readable; the whole text is the
// tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_fullText;
};
