/*
 * Holds the hidden --auto-resume-second-ms option and, after parsing, gives its value to the
 * controller's automatic resume as the length of a second. An unset option leaves the controller
 * unchanged.
 */
#include "AutoResumeOption.h"

#include "DownloadController.h"

#include <QCommandLineParser>

#include <chrono>
#include <cstdio>

AutoResumeOption::AutoResumeOption()
    : m_secondMs(QStringLiteral("auto-resume-second-ms"),
        QStringLiteral("How long a second of the automatic resume's waits lasts (for tests)."),
        QStringLiteral("MS"))
{
    m_secondMs.setFlags(QCommandLineOption::HiddenFromHelp);
}

bool AutoResumeOption::apply(const QCommandLineParser &parser, DownloadController &controller) const
{
    if (!parser.isSet(m_secondMs))
        return true;
    bool ok = false;
    const int ms = parser.value(m_secondMs).toInt(&ok);
    // "0", "-5" and "abc" are all refused.
    if (!ok || ms <= 0) {
        std::fputs("vorna-get: --auto-resume-second-ms takes a positive number of milliseconds\n", stderr);
        return false;
    }
    controller.autoResume().setSecondLength(std::chrono::milliseconds(ms));
    return true;
}
