#pragma once

#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

// Lowers the process's file size limit (the soft RLIMIT_FSIZE) for the life of the object,
// with SIGXFSZ ignored, so that a write past the limit fails with EFBIG ("File too large")
// instead of ending the process. The limit holds for every thread of the process, a
// writer thread included; the destructor restores the limit and the signal's handling.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // False when the limit could not be lowered; nothing was changed then.
    bool isActive() const { return m_active; }

private:
    rlimit m_previousLimit {};
    struct sigaction m_previousAction { };
    bool m_active = false;
};
