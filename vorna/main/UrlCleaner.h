#pragma once

#include <QString>

#include <optional>

// The "Clean URL" step's fetch: the address finally requested for a URL after
// redirections, or no value when the fetch failed. The control of the tragget library
// answers it in the program; without one, the URL box is left as it is.
class UrlCleaner {
public:
    struct Result {
        QString finalUrl;
        // The redirections followed to it: for each, its status line and its Location
        // field, each line ended by CR LF; empty when the address was final already.
        QString redirections;
    };

    virtual ~UrlCleaner() = default;
    virtual std::optional<Result> clean(const QString &url) = 0;
};
