#pragma once

#include "DownloadPrompts.h"

#include <cstdio>

// Answers every question without a dialog: the target is the given path, an existing file
// is overwritten, every message is printed.
class BenchPrompts : public DownloadPrompts {
public:
    explicit BenchPrompts(QString target)
        : m_target(std::move(target))
    {
    }
    ExistChoice askFileExists(const QString &, qint64) override { return Overwrite; }
    QString askSavePath(const QString &, const QString &) override { return m_target; }
    void showMessage(const QString &text, const QString &title, Icon) override { say(title, text); }
    bool askRetryCancel(const QString &text, const QString &title, Icon) override { return say(title, text); }
    bool askYesNo(const QString &text, const QString &title, Icon) override { return say(title, text); }

private:
    static bool say(const QString &title, const QString &text)
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        return false;
    }
    QString m_target;
};
