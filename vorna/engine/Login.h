#pragma once

#include <QString>

class DownloadUrl;

// A user and password for a web server (HTTP Basic or Digest) or a proxy. The password
// goes into the exchange that needs it and nowhere else: no log, message, hint or
// address shows it.
struct Login {
    QString user;
    QString password;

    bool isEmpty() const { return user.isEmpty() && password.isEmpty(); }
    bool operator==(const Login &) const = default;

    // "USER[:PASSWORD]" as curl's --user takes it; hasPassword is false without a colon,
    // so that the password can be asked for.
    static Login fromUserOption(const QString &text, bool *hasPassword);

    // The login that may go on to the address a redirection ended at: to the same host, or
    // over TLS; a login sent in the clear to a host it was not given for is dropped.
    Login keptFor(const DownloadUrl &given, const DownloadUrl &final) const;
};
