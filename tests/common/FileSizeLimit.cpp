/*
 * Saves the current file size limit and the SIGXFSZ action, sets the signal to be ignored, then
 * lowers the soft limit; a failing step undoes what it did, so m_active stays false and the
 * destructor restores nothing.
 */
#include "FileSizeLimit.h"

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    if (::getrlimit(RLIMIT_FSIZE, &m_previousLimit) != 0)
        return;
    // With bytes 4096 under a hard limit of 1000 the soft limit becomes 1000; an unlimited hard
    // limit takes bytes as given.
    rlimit lowered = m_previousLimit;
    // A soft limit may not exceed the hard one.
    lowered.rlim_cur = m_previousLimit.rlim_max == RLIM_INFINITY
        ? rlim_t(bytes)
        : qMin(rlim_t(bytes), m_previousLimit.rlim_max);
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (::sigaction(SIGXFSZ, &ignore, &m_previousAction) != 0)
        return;
    if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) {
        ::sigaction(SIGXFSZ, &m_previousAction, nullptr);
        return;
    }
    m_active = true;
}

FileSizeLimit::~FileSizeLimit()
{
    if (!m_active)
        return;
    ::setrlimit(RLIMIT_FSIZE, &m_previousLimit);
    ::sigaction(SIGXFSZ, &m_previousAction, nullptr);
}
