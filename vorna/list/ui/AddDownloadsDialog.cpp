/*
 * Dialog that gathers addresses and the options they share for the list. form copies the widgets
 * into an AddForm and setForm fills them from one. accept hands the form to readAddForm and closes
 * only when that yields an AddRequest, kept in m_request. A refused form stays open with the
 * reason shown under the fields, and problem returns that text.
 */
#include "AddDownloadsDialog.h"

#include "Settings.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

AddDownloadsDialog::AddDownloadsDialog(QWidget *owner)
    : QDialog(owner)
    , m_addresses(new QPlainTextEdit(this))
    , m_checksum(new QLineEdit(this))
    , m_limit(new QSpinBox(this))
    , m_connections(new QSpinBox(this))
    , m_headers(new QPlainTextEdit(this))
    , m_referer(new QLineEdit(this))
    , m_cookies(new QLineEdit(this))
    , m_problem(new QLabel(this))
{
    setObjectName(QStringLiteral("frmAddDownloads"));
    setWindowTitle(QStringLiteral("Add Downloads"));
    m_addresses->setObjectName(QStringLiteral("txtAddresses"));
    // Tab moves the focus instead of typing a tab, so the keyboard can leave the box.
    m_addresses->setTabChangesFocus(true);
    m_checksum->setObjectName(QStringLiteral("txtChecksum"));
    m_checksum->setPlaceholderText(QStringLiteral("sha256=HEX, or the bare hex digest"));
    m_limit->setObjectName(QStringLiteral("spnSpeedLimit"));
    // The spin box's minimum, 0, shows as None.
    m_limit->setRange(0, std::numeric_limits<int>::max());
    m_limit->setSuffix(QStringLiteral(" KiB/s"));
    m_limit->setSpecialValueText(QStringLiteral("None"));
    m_connections->setObjectName(QStringLiteral("spnConnections"));
    // 0 shows as 'As in the settings', matching an entry's 0 for the program's setting; the top is
    // settings::kMostConnections, the same bound that load applies.
    m_connections->setRange(0, settings::kMostConnections);
    m_connections->setSpecialValueText(QStringLiteral("As in the settings"));
    m_headers->setObjectName(QStringLiteral("txtHeaders"));
    m_headers->setTabChangesFocus(true);
    m_headers->setPlaceholderText(QStringLiteral("Name: value, one a line"));
    m_referer->setObjectName(QStringLiteral("txtReferer"));
    m_cookies->setObjectName(QStringLiteral("txtCookies"));
    m_cookies->setPlaceholderText(QStringLiteral("a Netscape cookies.txt"));
    m_problem->setObjectName(QStringLiteral("lblProblem"));
    m_problem->setWordWrap(true);
    // The reason is shown as plain text, so any markup characters in a typed address appear as
    // written.
    m_problem->setTextFormat(Qt::PlainText);
    // The label stays hidden until accept has a reason to show.
    m_problem->hide();

    auto *browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setObjectName(QStringLiteral("btnCookies"));
    connect(browse, &QPushButton::clicked, this, &AddDownloadsDialog::chooseCookies);
    auto *cookiesRow = new QHBoxLayout;
    cookiesRow->addWidget(m_cookies);
    cookiesRow->addWidget(browse);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Addresses, one a line:"), m_addresses);
    fields->addRow(QStringLiteral("&Checksum:"), m_checksum);
    fields->addRow(QStringLiteral("Speed &limit:"), m_limit);
    fields->addRow(QStringLiteral("Co&nnections:"), m_connections);
    fields->addRow(QStringLiteral("&Headers:"), m_headers);
    fields->addRow(QStringLiteral("&Referer:"), m_referer);
    // A row that holds a layout gets no buddy of its own: its key goes to the file's box.
    auto *cookiesLabel = new QLabel(QStringLiteral("C&ookies file:"), this);
    cookiesLabel->setBuddy(m_cookies);
    fields->addRow(cookiesLabel, cookiesRow);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &AddDownloadsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    m_addresses->setFocus();
    resize(560, 420);
}

AddForm AddDownloadsDialog::form() const
{
    AddForm form;
    form.addresses = m_addresses->toPlainText();
    form.checksum = m_checksum->text();
    form.rateLimitKiB = m_limit->value();
    form.connections = m_connections->value();
    form.headers = m_headers->toPlainText();
    form.referer = m_referer->text();
    form.cookiesFile = m_cookies->text();
    return form;
}

void AddDownloadsDialog::setForm(const AddForm &form)
{
    m_addresses->setPlainText(form.addresses);
    m_checksum->setText(form.checksum);
    m_limit->setValue(form.rateLimitKiB);
    m_connections->setValue(form.connections);
    m_headers->setPlainText(form.headers);
    m_referer->setText(form.referer);
    m_cookies->setText(form.cookiesFile);
}

QString AddDownloadsDialog::problem() const
{
    return m_problem->text();
}

void AddDownloadsDialog::accept()
{
    QString why;
    // The form is read afresh on each press, so nothing is carried over from an earlier refused
    // try.
    const std::optional<AddRequest> read = readAddForm(form(), &why);
    if (!read) {
        // Everything typed stays for the user to mend.
        m_problem->setText(why);
        m_problem->show();
        return;
    }
    m_problem->clear();
    m_problem->hide();
    // m_request holds the read request once the dialog has been accepted.
    m_request = *read;
    QDialog::accept();
}

void AddDownloadsDialog::chooseCookies()
{
    // The file dialog starts from the path already typed; cancelling returns an empty path, which
    // leaves the box as it was.
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Cookies File"), m_cookies->text(),
        QStringLiteral("Cookies files (*.txt);;All files (*)"));
    if (!path.isEmpty())
        m_cookies->setText(path);
}
