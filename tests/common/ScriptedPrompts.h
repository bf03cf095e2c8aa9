#pragma once

#include "DownloadPrompts.h"

#include <QList>
#include <QStringList>

// Answers a transfer's questions from a script and records what was asked, so a test
// drives the transfer logic or the real window without a dialog ever opening. Messages
// and questions are recorded alike, as "title: text".
class ScriptedPrompts : public DownloadPrompts {
public:
    // The answers.
    ExistChoice existChoice = Cancel; // to "File Exists!"
    QString savePath; // to the save dialog; empty cancels it
    QList<bool> retries; // to each Retry/Cancel question in turn; Cancel once they run out
    bool yesNo = false; // to every Yes/No question
    QList<LoginAnswer> logins; // to each login question in turn; Cancel once they run out

    // What was asked.
    int existQuestions = 0;
    QList<qint64> existRemoteSizes; // the server's size each "File Exists!" was given
    QStringList proposedNames; // the names the save dialog proposed
    QStringList messages; // showMessage
    QStringList questions; // askRetryCancel and askYesNo
    QList<Icon> icons; // of every message and question, in the order asked
    QStringList loginPlaces; // the place of each login question
    QList<Login> triedLogins; // the refused login each login question was given

    static QString prompt(const QString &title, const QString &text)
    {
        return title + QStringLiteral(": ") + text;
    }

    ExistChoice askFileExists(const QString &, qint64 remoteSize) override
    {
        ++existQuestions;
        existRemoteSizes << remoteSize;
        return existChoice;
    }
    QString askSavePath(const QString &proposedName, const QString &) override
    {
        proposedNames << proposedName;
        return savePath;
    }
    void showMessage(const QString &text, const QString &title, Icon icon) override
    {
        messages << prompt(title, text);
        icons << icon;
    }
    bool askRetryCancel(const QString &text, const QString &title, Icon icon) override
    {
        questions << prompt(title, text);
        icons << icon;
        return !retries.isEmpty() && retries.takeFirst();
    }
    bool askYesNo(const QString &text, const QString &title, Icon icon) override
    {
        questions << prompt(title, text);
        icons << icon;
        return yesNo;
    }
    std::optional<LoginAnswer> askLogin(const QString &place, const QString &, const Login &tried) override
    {
        loginPlaces << place;
        triedLogins << tried;
        if (logins.isEmpty())
            return std::nullopt;
        return logins.takeFirst();
    }
};
