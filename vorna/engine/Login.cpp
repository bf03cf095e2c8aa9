/*
 * Parses a curl-style user option and filters logins across redirections.
 */
#include "Login.h"

#include "DownloadUrl.h"

Login Login::fromUserOption(const QString &text, bool *hasPassword)
{
    // The first colon splits: u:p:q gives password p:q, and u: an empty one with hasPassword set.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    *hasPassword = colon >= 0;
    if (colon < 0)
        return { text, {} };
    return { text.left(colon), text.mid(colon + 1) };
}

Login Login::keptFor(const DownloadUrl &given, const DownloadUrl &final) const
{
    if (given.sameServer(final) || final.isSecure())
        return *this;
    return {};
}
