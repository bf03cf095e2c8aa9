/*
 * Carries calls from a transfer's own thread to the front end's thread through queued invocations
 * on the context object. relay() queues a question, then sleeps on the shared condition until the
 * front end has answered it or abandon() has been called. Log lines are queued the same way but
 * never waited for. Every question and every waiting thread uses the one mutex and condition, so a
 * single abandon() releases every waiting question at once.
 */
#include "FrontEndRelay.h"

#include <QMetaObject>

#include <optional>

// Both flags are read and written only under m_mutex, by the asking thread and by the front end's
// thread.
struct FrontEndRelay::Question {
    bool withdrawn = false; // the asking thread no longer waits
    bool answered = false;
};

FrontEndRelay::FrontEndRelay(QObject &context, DownloadPrompts &prompts, EventLog &log)
    : m_context(&context)
    , m_prompts(prompts)
    , m_log(log)
{
}

// Sets the flag under the mutex, then wakes every sleeper so that each one sees the flag and gives
// up.
void FrontEndRelay::abandon()
{
    const QMutexLocker lock(&m_mutex);
    m_abandoned = true;
    m_answered.wakeAll();
}

void FrontEndRelay::reopen()
{
    const QMutexLocker lock(&m_mutex);
    m_abandoned = false;
}

template <typename Answer>
Answer FrontEndRelay::relay(std::function<Answer(DownloadPrompts &)> ask, Answer whenAbandoned)
{
    // Held through shared pointers because the queued lambda may run after relay has already
    // returned on abandonment.
    auto question = std::make_shared<Question>();
    auto answer = std::make_shared<std::optional<Answer>>();
    QMutexLocker lock(&m_mutex);
    // An abandoned relay queues nothing, so no dialog appears at all.
    if (m_abandoned)
        return whenAbandoned;
    // Queued to the front end's thread; dropped with the context if that goes first.
    QMetaObject::invokeMethod(
        m_context,
        [this, question, answer, ask = std::move(ask)] {
            {
                // A question withdrawn before its turn on the front end's thread is never shown.
                const QMutexLocker check(&m_mutex);
                if (question->withdrawn)
                    return;
            }
            // Runs without the mutex, so abandon() can still take it while a dialog is open.
            Answer given = ask(m_prompts);
            const QMutexLocker done(&m_mutex);
            *answer = std::move(given);
            question->answered = true;
            m_answered.wakeAll();
        },
        Qt::QueuedConnection);
    // Loops because the condition is shared: another question's answer also wakes this thread.
    while (!question->answered && !m_abandoned)
        m_answered.wait(&m_mutex);
    if (!question->answered) {
        // Set under the mutex, so a queued ask that has not started yet will skip; an answer that
        // comes later is discarded.
        question->withdrawn = true;
        return whenAbandoned;
    }
    return std::move(**answer);
}

bool FrontEndRelay::perform(std::function<void()> step)
{
    // The true comes back only if step really ran.
    return relay<bool>(
        [step = std::move(step)](DownloadPrompts &) {
            step();
            return true;
        },
        false);
}

DownloadPrompts::ExistChoice FrontEndRelay::askFileExists(const QString &targetFile, qint64 remoteSize)
{
    return relay<ExistChoice>(
        [=](DownloadPrompts &prompts) { return prompts.askFileExists(targetFile, remoteSize); }, Cancel);
}

QString FrontEndRelay::askSavePath(const QString &proposedName, const QString &filter)
{
    return relay<QString>(
        [=](DownloadPrompts &prompts) { return prompts.askSavePath(proposedName, filter); }, QString());
}

void FrontEndRelay::showMessage(const QString &text, const QString &title, Icon icon)
{
    // Waits until the message has been dismissed, but ignores the result.
    relay<bool>(
        [=](DownloadPrompts &prompts) {
            prompts.showMessage(text, title, icon);
            return true;
        },
        false);
}

bool FrontEndRelay::askRetryCancel(const QString &text, const QString &title, Icon icon)
{
    return relay<bool>(
        [=](DownloadPrompts &prompts) { return prompts.askRetryCancel(text, title, icon); }, false);
}

bool FrontEndRelay::askYesNo(const QString &text, const QString &title, Icon icon)
{
    return relay<bool>([=](DownloadPrompts &prompts) { return prompts.askYesNo(text, title, icon); }, false);
}

void FrontEndRelay::addText(const QString &text)
{
    // The text is copied into the lambda, so the caller may reuse its string at once.
    QMetaObject::invokeMethod(
        m_context, [this, text] { m_log.addText(text); }, Qt::QueuedConnection);
}

void FrontEndRelay::replaceAll(const QString &text)
{
    QMetaObject::invokeMethod(
        m_context, [this, text] { m_log.replaceAll(text); }, Qt::QueuedConnection);
}
