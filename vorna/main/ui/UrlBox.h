#pragma once

#include <QLineEdit>

// txtURL: keeps its text free of leading and trailing blanks on every change, and hands
// dropped text to its owner instead of inserting it.
class UrlBox : public QLineEdit {
    Q_OBJECT

public:
    explicit UrlBox(QWidget *parent = nullptr);

signals:
    // Text dropped on the box, as the plain-text format gives it.
    void textDropped(const QString &text);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void applyTrimRule(const QString &text);
};
