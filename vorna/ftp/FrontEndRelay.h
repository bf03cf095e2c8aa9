#pragma once

#include "DownloadPrompts.h"
#include "EventLog.h"

#include <QMutex>
#include <QWaitCondition>

#include <functional>
#include <memory>

// The questions and the event log of the front end's thread, for a transfer that runs on
// a thread of its own. Lines for the log are handed over without waiting; a question
// waits for its answer, unless the front end's thread abandons the transfer meanwhile:
// then it is answered as Cancel (or No), so a stop never waits on a dialog that has not
// been shown yet.
class FrontEndRelay : public DownloadPrompts, public EventLog {
public:
    // context lives on the front end's thread; prompts and log are used there only.
    FrontEndRelay(QObject &context, DownloadPrompts &prompts, EventLog &log);

    // On the front end's thread: every question waiting, and each one asked until
    // reopen(), is answered as Cancel.
    void abandon();
    void reopen();

    // Runs step on the front end's thread and waits until it has run; false, with step not
    // run, once the transfer is abandoned.
    bool perform(std::function<void()> step);

    ExistChoice askFileExists(const QString &targetFile, qint64 remoteSize) override;
    QString askSavePath(const QString &proposedName, const QString &filter) override;
    void showMessage(const QString &text, const QString &title, Icon icon) override;
    bool askRetryCancel(const QString &text, const QString &title, Icon icon) override;
    bool askYesNo(const QString &text, const QString &title, Icon icon) override;

    void addText(const QString &text) override;
    void replaceAll(const QString &text) override;

private:
    struct Question;
    // Runs ask on the front end's thread and returns its answer, or whenAbandoned.
    template <typename Answer>
    Answer relay(std::function<Answer(DownloadPrompts &)> ask, Answer whenAbandoned);

    QObject *const m_context; // outlives every transfer that asks through it
    DownloadPrompts &m_prompts;
    EventLog &m_log;
    QMutex m_mutex;
    QWaitCondition m_answered;
    bool m_abandoned = false;
};
