#pragma once

#include "Login.h"

#include <QString>

#include <optional>

class DownloadUrl;

// Logins the user asked the program to remember, by the place they belong to: a web
// server, or a proxy. The desktop's secret store keeps them, never the settings file;
// where there is none, nothing is remembered and every login is asked again.
class LoginStore {
public:
    virtual ~LoginStore() = default;
    virtual std::optional<Login> find(const QString &place) = 0;
    // False when the login could not be kept (no secret store).
    virtual bool remember(const QString &place, const Login &login) = 0;

    // The place of a web server's login: scheme, host (lower case) and port.
    static QString serverPlace(const DownloadUrl &url);
    // The place of a proxy's login.
    static QString proxyPlace(const QString &host, const QString &port);
};
