#pragma once

#include "TransferOutcome.h"

#include <QString>

// vorna-get's exit statuses: one for each cause a script may want to act on, so that it
// never has to read the messages.
namespace exitstatus {

enum Code : int {
    Completed = 0, // the file is the exact remote file
    Failed = 1, // any other failure (an answer that is no valid HTTP or FTP, ...)
    Usage = 2, // the command line cannot be run as it stands (options, URL, an existing file)
    Unreachable = 3, // the server could not be resolved or connected to
    Refused = 4, // the server refused the download (its status is printed)
    BrokeOff = 5, // the transfer broke off; the part on disk stays and --resume continues it
    LocalFile = 6, // the local file could not be written (or standard output closed)
    ResumeRefused = 7, // a resume was refused, or the file on the server changed
    ChecksumMismatch = 8, // every byte came, but the file's sum is not the one expected; it stays
    Cancelled = 130, // stopped with Ctrl+C (SIGINT); the part on disk stays
};

// The status of a run that ended as end says.
Code forEnd(const TransferEnd &end);

// The table of statuses for --help, one "  N  meaning" line each.
QString table();

} // namespace exitstatus
