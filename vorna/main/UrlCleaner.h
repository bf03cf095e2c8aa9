#pragma once

#include <QString>

#include <optional>

// The "Clean URL" step's fetch: the address finally requested for a URL after
// redirections. The control of the tragget library answers it in the program; without
// one, the URL box is left as it is.
class UrlCleaner {
public:
    struct Result {
        QString finalUrl;
        // The redirections followed to it: for each, its status line and its Location
        // field, each line ended by CR LF; empty when the address was final already.
        QString redirections;
        // The length the final answer announced for the whole file (200 with a
        // Content-Length), or none.
        std::optional<qint64> size;
        // The name the final answer gives the file (Content-Disposition), fit for a local
        // folder; empty when it names none.
        QString fileName;
    };

    // How a clean ended: with the final address, or why not.
    struct Outcome {
        enum class Kind {
            Cleaned, // result holds the final address
            Failed, // the fetch failed; the URL stays as it was and the transfer tells why
            TimedOut, // the server stayed silent past "HTTP Timeout"
            Cancelled, // cancel() ended it
            Unavailable, // there is no control to ask; note says why
        };
        Kind kind = Kind::Failed;
        std::optional<Result> result;
        QString note; // for the event log: why the step could not run
    };

    virtual ~UrlCleaner() = default;
    virtual Outcome clean(const QString &url) = 0;
    // Ends a clean() under way at once (from a handler that runs inside it); that clean
    // then returns Cancelled without another request.
    virtual void cancel() = 0;
};
