/*
 * Opens targets through the desktop. On failure it shows one modeless, skinned warning per owner
 * that says why, with a button to copy the path or address and one to open the containing folder.
 * The warning is found again by its object name, so each new failure replaces the last one. It
 * deletes itself when closed.
 */
#include "OpenOrSay.h"

#include "Settings.h"
#include "Skin.h"
#include "shell/ShellOpen.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace {

const QString kMessageName = QStringLiteral("cannotOpenMessage");

} // namespace

QString CannotOpenText(const QString &target)
{
    const QUrl url = platform::shell::OpenTarget(target);
    const bool local = url.isLocalFile();
    const QString shown = local ? QDir::toNativeSeparators(url.toLocalFile()) : target;
    QString why;
    // The reasons are tried in order: a missing local file, no xdg-open, then no handler. For
    // example, an ftp address with xdg-open present ends "set to open ftp addresses."
    if (local && !QFileInfo::exists(url.toLocalFile()))
        why = QStringLiteral("it no longer exists.");
    else if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        why = QStringLiteral("xdg-open, which opens files and addresses on this desktop, is not installed.");
    else if (local)
        why = QStringLiteral("no program on this desktop is set to open this kind of file.");
    else
        why = QStringLiteral("no program on this desktop is set to open %1 addresses.").arg(url.scheme());
    QString text = QStringLiteral("\"%1\" could not be opened: %2").arg(shown, why);
    if (local)
        text += QStringLiteral("\n\nIts folder: %1")
                    .arg(QDir::toNativeSeparators(QFileInfo(url.toLocalFile()).absolutePath()));
    return text;
}

QMessageBox *CannotOpenMessage(QWidget *owner)
{
    return owner ? owner->findChild<QMessageBox *>(kMessageName) : nullptr;
}

bool OpenOrSay(QWidget *owner, const QString &target)
{
    // An empty target counts as opened and shows nothing.
    if (target.isEmpty() || platform::shell::ShellOpen(target))
        return true;
    delete CannotOpenMessage(owner);
    // Modeless: the program goes on while the message stands.
    auto *box = new QMessageBox(
        QMessageBox::Warning, settings::kApplicationTitle, CannotOpenText(target), QMessageBox::Ok, owner);
    box->setObjectName(kMessageName);
    SkinDialog(*box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    const QUrl url = platform::shell::OpenTarget(target);
    // A local file is copied as a plain path, not as its file URL.
    const QString copied = url.isLocalFile() ? url.toLocalFile() : target;
    QPushButton *copy
        = box->addButton(url.isLocalFile() ? QStringLiteral("&Copy Path") : QStringLiteral("&Copy Address"),
            QMessageBox::ActionRole);
    copy->setObjectName(QStringLiteral("cmdCopy"));
    QObject::connect(
        copy, &QPushButton::clicked, box, [copied] { QGuiApplication::clipboard()->setText(copied); });
    const QString folder = url.isLocalFile() ? QFileInfo(url.toLocalFile()).absolutePath() : QString();
    // There is no folder button when the folder is missing or is the target itself, as for the
    // root folder.
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && folder != url.toLocalFile()) {
        QPushButton *open = box->addButton(QStringLiteral("Open &Folder"), QMessageBox::ActionRole);
        open->setObjectName(QStringLiteral("cmdOpenFolder"));
        // After this message has gone: a second failure replaces it with its own.
        QObject::connect(open, &QPushButton::clicked, box, [owner = QPointer<QWidget>(owner), folder] {
            // Deferred to the event loop so that the new call, which deletes any current message,
            // does not delete this box inside its own button's click. The owner is held weakly and
            // reads as none if it has gone.
            QTimer::singleShot(0, qApp, [owner, folder] { OpenOrSay(owner, folder); });
        });
    }
    box->setModal(false);
    box->show();
    return false;
}
