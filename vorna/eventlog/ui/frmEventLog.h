#pragma once

#include "skin/SkinFrame.h"

#include <QWidget>

class QFrame;
class QPlainTextEdit;

// The event log window: one read-only text box, txtHeader, that the program's writers
// fill. The window keeps the text only while it exists; closing it says so through
// closed(), and its owner forgets it.
class frmEventLog : public QWidget {
    Q_OBJECT

public:
    explicit frmEventLog(QWidget *owner = nullptr);

    QPlainTextEdit *txtHeader() const { return m_txtHeader; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QFrame *m_frame1;
    QPlainTextEdit *m_txtHeader;
    platform::skin::SkinFrame m_skin;
};
