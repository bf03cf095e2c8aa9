#pragma once

#include <QString>

#include <optional>

// The "Clean URL" step's fetch: the address finally requested for url after
// redirections, or no value when the fetch failed. The control of the tragget library
// answers it in the program; without one, the URL box is left as it is.
class UrlCleaner {
public:
    virtual ~UrlCleaner() = default;
    virtual std::optional<QString> finalUrl(const QString &url) = 0;
};
