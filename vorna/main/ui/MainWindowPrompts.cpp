/*
 * Answers the transfer's questions with modal dialogs over the owner: the shared File Exists
 * dialog, a non-native save dialog that remembers the last folder, message boxes for notices,
 * Retry/Cancel and Yes/No, and the login dialog. Each box is skinned before it runs, and an empty
 * title falls back to the application's title.
 */
#include "MainWindowPrompts.h"

#include "FileDialogFilter.h"
#include "LoginDialog.h"
#include "Settings.h"
#include "Skin.h"
#include "frmExist.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

// Icon::None, and any value the switch does not handle, gives a box without an icon.
QMessageBox::Icon messageIcon(DownloadPrompts::Icon icon)
{
    switch (icon) {
    case DownloadPrompts::Icon::Error:
        return QMessageBox::Critical;
    case DownloadPrompts::Icon::Warning:
        return QMessageBox::Warning;
    case DownloadPrompts::Icon::Information:
        return QMessageBox::Information;
    case DownloadPrompts::Icon::Question:
        return QMessageBox::Question;
    case DownloadPrompts::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QString titleOrApplication(const QString &title)
{
    return title.isEmpty() ? settings::kApplicationTitle : title;
}

} // namespace

// The owner is held in a QPointer, so it reads null once the owner window is destroyed.
MainWindowPrompts::MainWindowPrompts(QWidget *owner)
    : m_owner(owner)
{
}

MainWindowPrompts::~MainWindowPrompts()
{
    // The dialog is created with the owner as its parent, so the owner deletes it; only a dialog
    // created without a parent is deleted here, and a dialog the owner already destroyed has left
    // the QPointer null.
    if (m_frmExist && !m_frmExist->parent())
        delete m_frmExist;
}

frmExist *MainWindowPrompts::existDialog()
{
    // Created once and reused, so a later question shows the same dialog again.
    if (!m_frmExist)
        m_frmExist = new frmExist(m_owner);
    return m_frmExist;
}

DownloadPrompts::ExistChoice MainWindowPrompts::askFileExists(const QString &targetFile, qint64 remoteSize)
{
    frmExist *dialog = existDialog();
    // The details are set anew before each question, since the dialog is shared between questions.
    dialog->setFile(targetFile, remoteSize);
    return dialog->ask();
}

QString MainWindowPrompts::askSavePath(const QString &proposedName, const QString &filter)
{
    // The dialog opens where the last download went, first in the user's download folder.
    if (m_lastFolder.isEmpty()) {
        // The first save falls back from the download folder to the home folder when the download
        // folder is unknown or missing.
        m_lastFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (m_lastFolder.isEmpty() || !QDir(m_lastFolder).exists())
            m_lastFolder = QDir::homePath();
    }
    // The toolkit's own dialog, so it wears the program's frame where no window manager
    // gives it one.
    QFileDialog dialog(m_owner, QStringLiteral("Save As"), QDir(m_lastFolder).filePath(proposedName),
        FileDialogFilter(filter));
    dialog.setObjectName(QStringLiteral("saveAsDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog asks nothing about an existing file; that choice is left to the caller.
    dialog.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    SkinDialog(dialog);
    // Cancel, or an accepted dialog with no selection, gives an empty path, as value(0) on an
    // empty list is an empty string.
    const QString path = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    // Only a chosen path moves the remembered folder; after Cancel the next dialog opens in the
    // same place.
    if (!path.isEmpty())
        m_lastFolder = QFileInfo(path).absolutePath();
    return path;
}

void MainWindowPrompts::showMessage(const QString &text, const QString &title, Icon icon)
{
    QMessageBox box(messageIcon(icon), titleOrApplication(title), text, QMessageBox::Ok, m_owner);
    SkinDialog(box);
    box.exec();
}

bool MainWindowPrompts::askRetryCancel(const QString &text, const QString &title, Icon icon)
{
    QMessageBox box(messageIcon(icon), titleOrApplication(title), text,
        QMessageBox::Retry | QMessageBox::Cancel, m_owner);
    SkinDialog(box);
    // Any answer but Retry, closing the box included, gives false.
    return box.exec() == QMessageBox::Retry;
}

bool MainWindowPrompts::askYesNo(const QString &text, const QString &title, Icon icon)
{
    QMessageBox box(
        messageIcon(icon), titleOrApplication(title), text, QMessageBox::Yes | QMessageBox::No, m_owner);
    SkinDialog(box);
    return box.exec() == QMessageBox::Yes;
}

std::optional<DownloadPrompts::LoginAnswer> MainWindowPrompts::askLogin(
    const QString &place, const QString &why, const Login &tried)
{
    LoginDialog dialog(m_owner, place, why, tried.user);
    SkinDialog(dialog);
    // Cancel or closing gives no answer; otherwise the entered login and the Remember flag.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return LoginAnswer { dialog.login(), dialog.remember() };
}
