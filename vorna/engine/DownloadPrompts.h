#pragma once

#include "Login.h"

#include <QString>

#include <optional>

// The questions and messages of a transfer. The main window answers them with dialogs,
// vorna-get from its flags, tests with scripted answers; no logic opens a dialog itself.
class DownloadPrompts {
public:
    // The "File Exists!" answer, with the codes the dialog keeps in eResumeFile.
    // NewName saves beside the file under the first free "name (n).ext".
    enum ExistChoice : qint32 { Overwrite = 0, Resume = -1, Cancel = -2, NewName = -3 };
    enum class Icon { None, Error, Warning, Information, Question };

    virtual ~DownloadPrompts() = default;

    // The answer for an existing target file; closing the dialog answers Cancel.
    // remoteSize: the file's size as the server announced it before the question, or -1.
    virtual ExistChoice askFileExists(const QString &targetFile, qint64 remoteSize) = 0;
    // The chosen path, or empty text when the user cancelled.
    virtual QString askSavePath(const QString &proposedName, const QString &filter) = 0;
    // A modal message with an OK button.
    virtual void showMessage(const QString &text, const QString &title, Icon icon) = 0;
    // True for Retry, false for Cancel.
    virtual bool askRetryCancel(const QString &text, const QString &title, Icon icon) = 0;
    // True for Yes, false for No.
    virtual bool askYesNo(const QString &text, const QString &title, Icon icon) = 0;

    // The login a server (or proxy) asked for, the user's answer to the login dialog.
    struct LoginAnswer {
        Login login;
        bool remember = false; // keep it in the secret store for the next time
    };
    // Asks for a user and password for place (LoginStore's), saying why; tried is the
    // login that was refused, if one was (its user is proposed, never its password). No
    // answer when the user cancelled, or where no one can be asked.
    virtual std::optional<LoginAnswer> askLogin(const QString &place, const QString &why, const Login &tried)
    {
        Q_UNUSED(place);
        Q_UNUSED(why);
        Q_UNUSED(tried);
        return std::nullopt;
    }
};
