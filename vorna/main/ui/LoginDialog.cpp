/*
 * Builds the login question: a plain-text label made of place and why, a form with the user, a
 * masked password and Remember, and OK and Cancel bound to accept and reject. The caller runs the
 * dialog and reads login() and remember() afterwards.
 */
#include "LoginDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Each field is a child of the dialog, so it lives exactly as long as the dialog does.
LoginDialog::LoginDialog(QWidget *owner, const QString &place, const QString &why, const QString &user)
    : QDialog(owner)
    , m_user(new QLineEdit(user, this))
    , m_password(new QLineEdit(this))
    , m_remember(new QCheckBox(QStringLiteral("Remember"), this))
{
    // The object names let the dialog and its fields be found by name with findChild.
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    m_user->setObjectName(QStringLiteral("txtUser"));
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_remember->setObjectName(QStringLiteral("chkRemember"));

    // why says who asks (the server or the proxy) and with which answer; place says where.
    auto *text
        = new QLabel(QStringLiteral("%1\n\n%2")
                         .arg(place, QString(why).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))),
            this);
    text->setWordWrap(true);
    // Plain text, so a server's refusal is never rendered as markup.
    text->setTextFormat(Qt::PlainText);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("User:"), m_user);
    fields->addRow(QStringLiteral("Password:"), m_password);
    fields->addRow(QString(), m_remember);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    (user.isEmpty() ? m_user : m_password)->setFocus();
}

// Returns the fields as they stand, even after Cancel; only the result of exec tells whether the
// user answered.
Login LoginDialog::login() const
{
    return { m_user->text(), m_password->text() };
}

bool LoginDialog::remember() const
{
    return m_remember->isChecked();
}
