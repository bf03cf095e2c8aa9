#pragma once

#include "DownloadPrompts.h"
#include "DownloadView.h"
#include "EventLog.h"

#include <QMap>
#include <QObject>
#include <QTimer>

#include <cstdio>

// The download window's view, prompts and log on a terminal: status texts as lines, a
// progress line once a second, answers from the command line's flags.
class TerminalFrontEnd : public QObject, public DownloadView, public DownloadPrompts, public EventLog {
    Q_OBJECT

public:
    struct Answers {
        QString targetPath;
        ExistChoice whenFileExists = Cancel;
        int retries = 0; // Retry/Cancel questions answered Retry this many times, then Cancel
        bool verbose = false;
    };

    explicit TerminalFrontEnd(Answers answers, QObject *parent = nullptr);

    // DownloadView
    void setButtonEnabled(const QString &, bool) override {}
    void setPauseButtonPaused(bool) override {}
    void setStatusBarText(const QString &text) override;
    void showStatusLabel(const QString &text) override;
    void showProgressBar() override {}
    void setLabelText(Label label, const QString &text) override;
    void drawProgressBar(qint16) override {}
    void bringToFront() override {}
    QString urlText() const override { return m_url; }
    void setUrlText(const QString &text) override { m_url = text; }
    void setBusyCursor(bool) override {}

    // DownloadPrompts
    ExistChoice askFileExists(const QString &targetFile) override;
    QString askSavePath(const QString &proposedName, const QString &filter) override;
    void showMessage(const QString &text, const QString &title, Icon icon) override;
    bool askRetryCancel(const QString &text, const QString &title, Icon icon) override;
    // No: a run changes no file it was not told to (--overwrite starts a file afresh).
    bool askYesNo(const QString &text, const QString &title, Icon icon) override;

    // EventLog
    void addText(const QString &text) override;
    void replaceAll(const QString &text) override;

    // Prints the last progress line for good.
    void finishProgressLine();

private:
    void printProgress();

    Answers m_answers;
    QString m_url;
    QString m_lastStatus;
    QMap<Label, QString> m_labels;
    QTimer m_progressTimer;
    bool m_progressShown = false;
    bool m_interactive = false;
};
