#pragma once

#include <QCommandLineOption>

class DownloadController;
class QCommandLineParser;

// vorna-get resumes a dropped download by itself as the window does: the "Auto Resume"
// setting, the same "Reconnecting in N s (attempt k of n)" lines. One hidden option sets
// how long a second of its waits lasts, so tests that drop a connection again and again
// do not sleep through the 2, 4, 8 ... second schedule.
class AutoResumeOption {
public:
    AutoResumeOption();

    const QCommandLineOption &option() const { return m_secondMs; }
    // Gives the controller the option's second when it is set. A value that is not a
    // positive number of milliseconds is refused with a message: false.
    bool apply(const QCommandLineParser &parser, DownloadController &controller) const;

private:
    QCommandLineOption m_secondMs;
};
