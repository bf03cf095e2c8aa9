#include "TerminalFrontEnd.h"

#include <unistd.h>

namespace {

void printLine(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

TerminalFrontEnd::TerminalFrontEnd(Answers answers, QObject *parent)
    : QObject(parent)
    , m_answers(std::move(answers))
    , m_interactive(isatty(STDOUT_FILENO))
{
    m_progressTimer.setInterval(1000);
    connect(&m_progressTimer, &QTimer::timeout, this, &TerminalFrontEnd::printProgress);
    m_progressTimer.start();
}

void TerminalFrontEnd::setStatusBarText(const QString &text)
{
    if (text == m_lastStatus)
        return;
    finishProgressLine();
    m_lastStatus = text;
    printLine(stdout, text);
}

void TerminalFrontEnd::showStatusLabel(const QString &text)
{
    setStatusBarText(text);
}

void TerminalFrontEnd::setLabelText(Label label, const QString &text)
{
    m_labels[label] = text;
}

void TerminalFrontEnd::printProgress()
{
    const QString received = m_labels.value(Label::Received);
    if (received.isEmpty())
        return;
    const QString line = QStringLiteral("%1 of %2, %3, %4 left")
                             .arg(received, m_labels.value(Label::Size, QStringLiteral("?")),
                                  m_labels.value(Label::Speed, QStringLiteral("- Kbps")),
                                  m_labels.value(Label::Remaining, QStringLiteral("--:--:--")));
    if (m_interactive) {
        std::fprintf(stdout, "\r%-70s", line.toLocal8Bit().constData());
        std::fflush(stdout);
        m_progressShown = true;
    } else {
        printLine(stdout, line);
    }
}

void TerminalFrontEnd::finishProgressLine()
{
    if (m_progressShown) {
        printProgress();
        std::fputc('\n', stdout);
        m_progressShown = false;
    }
}

DownloadPrompts::ExistChoice TerminalFrontEnd::askFileExists(const QString &targetFile)
{
    if (m_answers.whenFileExists == Cancel)
        printLine(stderr, QStringLiteral("%1 exists; left alone (use --overwrite or --resume)").arg(targetFile));
    return m_answers.whenFileExists;
}

QString TerminalFrontEnd::askSavePath(const QString &, const QString &)
{
    return m_answers.targetPath;
}

void TerminalFrontEnd::showMessage(const QString &text, const QString &title, Icon)
{
    finishProgressLine();
    printLine(stderr, title + QStringLiteral(": ") + QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

bool TerminalFrontEnd::askRetryCancel(const QString &text, const QString &title, Icon icon)
{
    showMessage(text, title, icon);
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
    if (m_answers.verbose)
        std::fputs(text.toLocal8Bit().constData(), stderr);
}

void TerminalFrontEnd::replaceAll(const QString &text)
{
    if (m_answers.verbose)
        printLine(stderr, text);
}

bool TerminalFrontEnd::askYesNo(const QString &text, const QString &title, Icon icon)
{
    showMessage(text, title, icon);
    printLine(stderr, QStringLiteral("-> No (--overwrite downloads the file afresh)"));
    return false;
}
