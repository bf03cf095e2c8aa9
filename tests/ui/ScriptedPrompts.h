#pragma once

#include "DownloadPrompts.h"

#include <QStringList>

// Answers the transfer's questions from a script and records what was asked, so a test
// drives the real main window without a dialog ever opening.
class ScriptedPrompts : public DownloadPrompts {
public:
    QString savePath;                 // answer to askSavePath
    ExistChoice existChoice = Cancel; // answer to askFileExists
    bool retry = false;

    QStringList proposedNames;
    QStringList messages;
    int existQuestions = 0;

    ExistChoice askFileExists(const QString &) override
    {
        ++existQuestions;
        return existChoice;
    }
    QString askSavePath(const QString &proposedName, const QString &) override
    {
        proposedNames << proposedName;
        return savePath;
    }
    void showMessage(const QString &text, const QString &, Icon) override { messages << text; }
    bool askRetryCancel(const QString &text, const QString &, Icon) override
    {
        messages << text;
        return retry;
    }
};
