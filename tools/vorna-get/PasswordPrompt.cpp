/*
 * Opens the controlling terminal directly, so the prompt and the answer bypass any redirected
 * standard streams. It turns echo off while keeping line mode, reads one line, then restores the
 * saved settings.
 */
#include "PasswordPrompt.h"

#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

std::optional<QString> askPassword(const QString &prompt)
{
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0)
        return std::nullopt;
    termios saved {};
    const bool isTerminal = tcgetattr(tty, &saved) == 0;
    if (isTerminal) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        silent.c_lflag |= ICANON;
        tcsetattr(tty, TCSAFLUSH, &silent);
    }
    const QByteArray shown = prompt.toLocal8Bit();
    [[maybe_unused]] const ssize_t written = ::write(tty, shown.constData(), size_t(shown.size()));
    QByteArray line;
    char c = 0;
    // Reading stops at a newline, at end of input or on an error, and whatever came before is
    // returned.
    while (::read(tty, &c, 1) == 1 && c != '\n')
        line += c;
    if (isTerminal)
        tcsetattr(tty, TCSAFLUSH, &saved);
    [[maybe_unused]] const ssize_t newline = ::write(tty, "\n", 1);
    ::close(tty);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromLocal8Bit(line);
}
