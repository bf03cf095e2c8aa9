#pragma once

#include "Login.h"

#include <QString>

#include <functional>
#include <optional>

class SettingsStore;

// The proxy a download goes through, from the settings or from vorna-get's --proxy: an
// HTTP proxy (which carries http:// and ftp:// requests itself and tunnels https:// with
// CONNECT) or a SOCKS5 proxy (which carries every connection and resolves the host names
// itself, so a host only the proxy knows can be reached).
struct ProxyChoice {
    enum class Kind { None, Http, Socks5 };
    Kind kind = Kind::None;
    QString host;
    QString port;
    Login login;
    bool ftpThroughHttp = false; // "Proxy FTP": ftp:// goes through the HTTP proxy

    bool isOn() const { return kind != Kind::None; }

    // "Proxy Use", "Proxy Type", "Proxy IP", "Proxy Port", "Proxy FTP" and "Proxy User";
    // the password is the caller's to add from the secret store.
    static ProxyChoice fromSettings(const SettingsStore &settings);
    // The proxy of a run: the one given for it (vorna-get's --proxy, --noproxy), else the
    // settings' with its password from where the secret store gives it (when it does).
    static ProxyChoice chosen(const std::optional<ProxyChoice> &given, const SettingsStore &settings,
        const std::function<QString()> &settingsPassword);
    // As curl's -x takes it: http://[user:password@]host:port or
    // socks5h://[user:password@]host:port (user and password percent-encoded). No value,
    // and *error set, when the text is no such address.
    static std::optional<ProxyChoice> fromUrl(const QString &text, QString *error);

    // The proxy as libcurl names it, login included, for the redirect step; empty when off.
    QString curlUrl() const;
    // The proxy as it may be shown: no password.
    QString shownUrl() const;
};
