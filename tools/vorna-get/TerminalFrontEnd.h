#pragma once

#include "DownloadPrompts.h"
#include "DownloadView.h"
#include "EventLog.h"
#include "ProgressLine.h"

#include <QMap>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <functional>

// The download window's view, prompts and log on a terminal: status texts as lines, the
// progress on standard error (one line redrawn in place on a terminal, a line a second
// elsewhere), answers from the command line's flags.
class TerminalFrontEnd : public QObject, public DownloadView, public DownloadPrompts, public EventLog {
    Q_OBJECT

public:
    struct Answers {
        QString targetPath;
        ExistChoice whenFileExists = Cancel;
        int retries = 0; // Retry/Cancel questions answered Retry this many times, then Cancel
        bool verbose = false;
        bool quiet = false; // nothing but errors
        // Where the status texts go: standard error when standard output carries the file.
        FILE *statusStream = stdout;
    };

    explicit TerminalFrontEnd(Answers answers, QObject *parent = nullptr);

    // Where the file goes is chosen when the download asks for it (the server's name for
    // the file may be known by then); without a chooser it is Answers::targetPath.
    void setSavePathChooser(std::function<QString()> choose) { m_chooseSavePath = std::move(choose); }

    // DownloadView
    void setButtonEnabled(const QString &, bool) override { }
    void setPauseButtonPaused(bool) override { }
    void setStatusBarText(const QString &text) override;
    void showStatusLabel(const QString &text) override;
    void showProgressBar() override { }
    void setLabelText(Label label, const QString &text) override;
    void drawProgressBar(qint16 percent) override;
    void bringToFront() override { }
    QString urlText() const override { return m_url; }
    void setUrlText(const QString &text) override { m_url = text; }
    void setBusyCursor(bool) override { }

    // DownloadPrompts
    ExistChoice askFileExists(const QString &targetFile, qint64 remoteSize) override;
    QString askSavePath(const QString &proposedName, const QString &filter) override;
    void showMessage(const QString &text, const QString &title, Icon icon) override;
    bool askRetryCancel(const QString &text, const QString &title, Icon icon) override;
    // No: a run changes no file it was not told to (--overwrite starts a file afresh).
    bool askYesNo(const QString &text, const QString &title, Icon icon) override;

    // EventLog
    void addText(const QString &text) override;
    void replaceAll(const QString &text) override;

    // A line of vorna-get's own: on the status stream, unless quiet.
    void say(const QString &text);
    // An error of vorna-get's own: on standard error, always.
    void sayError(const QString &text);
    // Prints the last progress line for good.
    void finishProgressLine();

private:
    void printProgress();
    void clearProgressLine();
    ProgressFigures figures() const;

    Answers m_answers;
    std::function<QString()> m_chooseSavePath;
    QString m_url;
    QString m_lastStatus;
    QMap<Label, QString> m_labels;
    int m_percent = -1;
    QTimer m_progressTimer;
    bool m_progressShown = false; // a progress line stands unfinished on the terminal
    bool m_interactive = false; // standard error is a terminal
};
