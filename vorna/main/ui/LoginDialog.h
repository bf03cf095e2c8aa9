#pragma once

#include "Login.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

// The question a server or proxy that wants a login puts to the user: user, password
// (never shown), and "Remember", which keeps the login in the desktop's secret store.
class LoginDialog : public QDialog {
    Q_OBJECT

public:
    // place names the server or proxy; why is the refusal it sent; user is proposed.
    LoginDialog(QWidget *owner, const QString &place, const QString &why, const QString &user);

    Login login() const;
    bool remember() const;

private:
    QLineEdit *m_user;
    QLineEdit *m_password;
    QCheckBox *m_remember;
};
