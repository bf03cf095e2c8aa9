#pragma once

// Include from .cpp files only (it brings in libcurl).
#include "CurlFence.h"

namespace platform::inet {

// What the transfer knew when libcurl gave up, to tell apart failures that libcurl
// reports with one code.
struct FailureContext {
    long osErrno = 0; // CURLINFO_OS_ERRNO
    bool requestSent = false; // a request went out on an open connection
    bool redirecting = false; // the last response was a redirection being followed
};

// The last-error code (InternetConstants.h, error::*) for a libcurl result. The one
// place where libcurl's codes become ours.
int internetErrorFor(CURLcode code, const FailureContext &context);

} // namespace platform::inet
