#pragma once

#include "AddForm.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

// The Downloads window's Add dialog: addresses, one a line, and what goes with them: the
// expected checksum, a speed limit, request headers, a referer and a cookies file. OK
// reads the whole form; what cannot be taken is said in the dialog, which stays open with
// everything typed, and nothing is added.
class AddDownloadsDialog : public QDialog {
    Q_OBJECT

public:
    explicit AddDownloadsDialog(QWidget *owner);

    AddForm form() const;
    void setForm(const AddForm &form);
    // What the form asks, once OK has taken it.
    const AddRequest &request() const { return m_request; }
    // The reason the last OK was refused, as the dialog shows it.
    QString problem() const;

    void accept() override;

private:
    void chooseCookies();

    QPlainTextEdit *m_addresses;
    QLineEdit *m_checksum;
    QSpinBox *m_limit;
    QSpinBox *m_connections; // 0 for the program's setting
    QPlainTextEdit *m_headers;
    QLineEdit *m_referer;
    QLineEdit *m_cookies;
    QLabel *m_problem;
    AddRequest m_request;
};
