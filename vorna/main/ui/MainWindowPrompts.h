#pragma once

#include "DownloadPrompts.h"

#include <QPointer>
#include <QWidget>

class frmExist;

// The transfer's questions as the program's dialogs, all modal over the owner window.
// Tests give the controller scripted prompts instead, so no dialog ever blocks them.
class MainWindowPrompts : public DownloadPrompts {
public:
    explicit MainWindowPrompts(QWidget *owner);
    ~MainWindowPrompts() override;

    ExistChoice askFileExists(const QString &targetFile, qint64 remoteSize) override;
    QString askSavePath(const QString &proposedName, const QString &filter) override;
    void showMessage(const QString &text, const QString &title, Icon icon) override;
    bool askRetryCancel(const QString &text, const QString &title, Icon icon) override;
    bool askYesNo(const QString &text, const QString &title, Icon icon) override;
    std::optional<LoginAnswer> askLogin(
        const QString &place, const QString &why, const Login &tried) override;

    // The single "File Exists!" dialog, created on first use.
    frmExist *existDialog();

private:
    QPointer<QWidget> m_owner;
    QPointer<frmExist> m_frmExist;
    QString m_lastFolder;
};
