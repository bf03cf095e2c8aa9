/*
 * Plays the download window's view, prompts and log on a terminal. Label texts and the percentage
 * are stored as they arrive. A timer, started unless quiet, prints them as a progress line:
 * redrawn in place every 200 ms when standard error is a terminal, printed once a second
 * otherwise. m_progressShown tracks an unfinished line on screen. Plain messages erase that line
 * first, while errors and status changes end it with a newline so the progress stays visible.
 * Every question is answered from Answers, and no input is read.
 */
#include "TerminalFrontEnd.h"

#include "TerminalText.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// On a terminal the line follows the transfer closely; a log gets a line a second.
constexpr int kRedrawMs = 200;
constexpr int kRecordMs = 1000;
constexpr int kDefaultColumns = 80;

void printLine(FILE *stream, const QString &text)
{
    std::fputs(terminalText(text).constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

int terminalColumns()
{
    winsize size = {};
    // The width comes from the terminal on standard error, then from COLUMNS, then falls back to
    // 80.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    bool number = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &number);
    return number && columns > 0 ? columns : kDefaultColumns;
}

} // namespace

TerminalFrontEnd::TerminalFrontEnd(Answers answers, QObject *parent)
    : QObject(parent)
    , m_answers(std::move(answers))
    , m_interactive(isatty(STDERR_FILENO))
{
    if (m_answers.quiet)
        return;
    // When quiet, the timer is never started, so no progress is printed.
    m_progressTimer.setInterval(m_interactive ? kRedrawMs : kRecordMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &TerminalFrontEnd::printProgress);
    m_progressTimer.start();
}

void TerminalFrontEnd::say(const QString &text)
{
    if (m_answers.quiet)
        return;
    clearProgressLine();
    printLine(m_answers.statusStream, text);
}

void TerminalFrontEnd::sayError(const QString &text)
{
    // Errors print even when quiet, after the progress line is kept.
    finishProgressLine();
    printLine(stderr, text);
}

void TerminalFrontEnd::setStatusBarText(const QString &text)
{
    // m_lastStatus is updated before the quiet test, so a repeated status is never printed twice.
    if (text == m_lastStatus)
        return;
    m_lastStatus = text;
    if (m_answers.quiet)
        return;
    // The progress so far stays on screen; the line goes on below the status.
    finishProgressLine();
    printLine(m_answers.statusStream, text);
}

void TerminalFrontEnd::showStatusLabel(const QString &text)
{
    setStatusBarText(text);
}

void TerminalFrontEnd::setLabelText(Label label, const QString &text)
{
    // The window's completion shows the speed as "0"; the finished line keeps the last
    // speed measured.
    if (label == Label::Speed && text == QStringLiteral("0"))
        return;
    m_labels[label] = text;
    // A new transfer shows nothing of the one before.
    if (label == Label::Received && text.isEmpty())
        m_percent = -1;
}

void TerminalFrontEnd::drawProgressBar(qint16 percent)
{
    // The bar is drawn only for a known size; Reset draws 0 after the end.
    if (m_labels.value(Label::Size) != QStringLiteral("Unknown") && !m_labels.value(Label::Size).isEmpty())
        m_percent = percent;
}

ProgressFigures TerminalFrontEnd::figures() const
{
    ProgressFigures figures;
    figures.percent = m_percent;
    figures.received = m_labels.value(Label::Received);
    figures.total = m_labels.value(Label::Size, QStringLiteral("?"));
    // A total of "Unknown" drops the percentage, so the line shows no bar; a size never set shows
    // as "?".
    if (figures.total == QStringLiteral("Unknown"))
        figures.percent = -1;
    figures.speed = m_labels.value(Label::Speed);
    figures.remaining = m_labels.value(Label::Remaining);
    return figures;
}

void TerminalFrontEnd::printProgress()
{
    // Nothing is printed until the Received label has a value.
    if (m_answers.quiet || m_labels.value(Label::Received).isEmpty())
        return;
    if (!m_interactive) {
        printLine(stderr, progressRecord(figures()));
        return;
    }
    // Back to the line's start and clear it: the line is drawn again in place.
    std::fprintf(
        stderr, "\r\033[K%s", terminalProgressLine(figures(), terminalColumns()).toLocal8Bit().constData());
    std::fflush(stderr);
    m_progressShown = true;
}

void TerminalFrontEnd::clearProgressLine()
{
    if (!m_progressShown)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_progressShown = false;
}

void TerminalFrontEnd::finishProgressLine()
{
    if (m_progressShown) {
        // Redrawn once more first, so the line kept on screen shows the latest figures.
        printProgress();
        std::fputc('\n', stderr);
        std::fflush(stderr);
        m_progressShown = false;
    }
}

DownloadPrompts::ExistChoice TerminalFrontEnd::askFileExists(const QString &targetFile, qint64)
{
    // Only the Cancel answer prints a reason; the other answers pass silently.
    if (m_answers.whenFileExists == Cancel)
        sayError(
            QStringLiteral("vorna-get: %1 exists; left alone (use --overwrite or --resume)").arg(targetFile));
    return m_answers.whenFileExists;
}

QString TerminalFrontEnd::askSavePath(const QString &, const QString &)
{
    if (m_chooseSavePath)
        return m_chooseSavePath();
    return m_answers.targetPath;
}

void TerminalFrontEnd::showMessage(const QString &text, const QString &title, Icon)
{
    sayError(
        title + QStringLiteral(": ") + QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

bool TerminalFrontEnd::askRetryCancel(const QString &text, const QString &title, Icon icon)
{
    showMessage(text, title, icon);
    // The count belongs to the front end, so downloads that share one front end draw on one
    // budget: with 2 retries, the first two questions get Retry and the third gets Cancel.
    if (m_answers.retries <= 0) {
        printLine(stderr, QStringLiteral("-> Cancel"));
        return false;
    }
    --m_answers.retries;
    printLine(stderr, QStringLiteral("-> Retry"));
    return true;
}

void TerminalFrontEnd::addText(const QString &text)
{
    if (!m_answers.verbose)
        return;
    clearProgressLine();
    // Printed as given, with no line end added.
    std::fputs(terminalText(text).constData(), stderr);
}

void TerminalFrontEnd::replaceAll(const QString &text)
{
    if (!m_answers.verbose)
        return;
    clearProgressLine();
    printLine(stderr, text);
}

bool TerminalFrontEnd::askYesNo(const QString &text, const QString &title, Icon icon)
{
    showMessage(text, title, icon);
    // The answer is always No.
    printLine(stderr, QStringLiteral("-> No (--overwrite downloads the file afresh)"));
    return false;
}
