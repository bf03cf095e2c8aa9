/*
 * A dialog that asks for the sum a file should have, either as pasted text or as the path of a
 * sums file. OK runs the overridden accept, which hands both fields and the file's path to
 * ChecksumCheck::sumGiven. A sum is kept in m_sum and closes the dialog. A refusal puts the reason
 * in a hidden label and keeps the dialog open with its fields as typed. setPasted and setSumsFile
 * fill the fields beforehand, and problem reads back the shown reason.
 */
#include "VerifyChecksumDialog.h"

#include "ChecksumCheck.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VerifyChecksumDialog::VerifyChecksumDialog(QWidget *owner, const QString &filePath)
    : QDialog(owner)
    , m_filePath(filePath)
    , m_pasted(new QLineEdit(this))
    , m_sumsFile(new QLineEdit(this))
    , m_problem(new QLabel(this))
{
    setObjectName(QStringLiteral("frmVerifyChecksum"));
    setWindowTitle(QStringLiteral("Verify Checksum"));
    m_pasted->setObjectName(QStringLiteral("txtSum"));
    m_pasted->setPlaceholderText(QStringLiteral("sha256=HEX, or the bare hex digest"));
    m_sumsFile->setObjectName(QStringLiteral("txtSumsFile"));
    m_sumsFile->setPlaceholderText(QStringLiteral("a .sha256 or SHA256SUMS file"));
    m_problem->setObjectName(QStringLiteral("lblProblem"));
    m_problem->setWordWrap(true);
    // Plain text, so a reason holding markup-like characters shows as written.
    m_problem->setTextFormat(Qt::PlainText);
    // Stays hidden until an OK is refused.
    m_problem->hide();

    // Only the file name is shown, not its folder.
    auto *file
        = new QLabel(QStringLiteral("The sum \"%1\" should have:").arg(QFileInfo(filePath).fileName()), this);
    file->setTextFormat(Qt::PlainText);
    auto *browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setObjectName(QStringLiteral("btnSumsFile"));
    connect(browse, &QPushButton::clicked, this, &VerifyChecksumDialog::chooseSumsFile);
    auto *sumsRow = new QHBoxLayout;
    sumsRow->addWidget(m_sumsFile);
    sumsRow->addWidget(browse);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Sum:"), m_pasted);
    fields->addRow(QStringLiteral("or sums &file:"), sumsRow);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes to the overridden accept, which may refuse to close; Cancel closes with no check.
    connect(buttons, &QDialogButtonBox::accepted, this, &VerifyChecksumDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(file);
    layout->addLayout(fields);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    m_pasted->setFocus();
    // A height of 0 is raised to what the layout needs.
    resize(520, 0);
}

void VerifyChecksumDialog::setPasted(const QString &text)
{
    m_pasted->setText(text);
}

void VerifyChecksumDialog::setSumsFile(const QString &path)
{
    m_sumsFile->setText(path);
}

QString VerifyChecksumDialog::problem() const
{
    // Empty before any OK and after an accepted one, since accept clears the label.
    return m_problem->text();
}

void VerifyChecksumDialog::accept()
{
    QString why;
    // Both fields go as typed; when no sum comes back, sumGiven's reason is in why.
    const std::optional<Checksum> sum
        = ChecksumCheck::sumGiven(m_pasted->text(), m_sumsFile->text(), m_filePath, &why);
    if (!sum) {
        m_problem->setText(why);
        m_problem->show();
        return;
    }
    // Cleared so that problem reports nothing once a sum is taken.
    m_problem->clear();
    m_problem->hide();
    // Set only here, so sum() gives a default Checksum until OK succeeds.
    m_sum = *sum;
    QDialog::accept();
}

void VerifyChecksumDialog::chooseSumsFile()
{
    // The picker opens in the folder of the file being checked.
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Sums File"),
        QFileInfo(m_filePath).absolutePath(),
        QStringLiteral("Sums files (*.sha256 *.sha512 *.sha1 *.md5 *SUMS);;All files (*)"));
    // An empty path means the picker was cancelled, and the field keeps its text.
    if (!path.isEmpty())
        m_sumsFile->setText(path);
}
