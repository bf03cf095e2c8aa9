#pragma once

#include "Login.h"

#include <QString>

// What the FTP client needs of an ftp:// address: where to log in, with which login, and
// the folder and file it names. User, password and path are percent-decoded, as the
// server must see them.
struct FtpAddress {
    bool valid = false;
    QString error; // why the address cannot be used by the FTP client, when not valid
    QString host;
    QString port = QStringLiteral("21");
    bool hasUser = false; // the address names a user; otherwise the login is anonymous
    QString user;
    QString password;
    QString directory; // empty for a file in the root directory
    QString fileName; // empty when the address names a folder
};

// One address as the program downloads it, read once where it enters: the URL box, a
// drop, the clipboard, vorna-get's command line, and the address Clean URL ends at.
// Every part of the program that needs a piece of an address asks this value; the rules
// that are the program's own, and not all QUrl's, stand here:
//
// - Blanks around an address are no part of it (other white space stays, and is refused
//   as a control character).
// - http://, https:// and ftp:// are accepted, in any letter case; nothing else.
// - A control character anywhere is refused: it could end or inject a request line.
// - An http:// or https:// address may name a login (user[:password]@host): user and
//   password are percent-decoded once (login()), and a front end takes them out of the
//   address where it enters (withoutLogin()), so that no password is shown or stored with
//   the address. Decoded text that holds CR, LF or NUL is refused: a Digest login carries
//   the user in a field line.
// - "#fragment" names a place inside the document for its reader and never goes to a
//   server, nor into a file name.
// - The host and port stay as written, letter case included: the Host line repeats them.
//   A host beyond ASCII goes to DNS and into request lines in its IDNA form. A port that
//   is no number is kept: the connection fails on it and says so.
// - ftp://[user:password@]host[:port]/dir/file[:port]: the port may follow the host or,
//   as the program has always accepted, the file name (digits only, read before
//   decoding, so "%3A21" is part of a name). User, password and path are percent-decoded
//   once; decoded text that holds CR, LF or NUL is refused, as no FTP command line can
//   carry it. These rules bind only the FTP client (ftpFile, ftpFolder): through the HTTP
//   proxy an ftp:// address goes to the proxy whole.
class DownloadUrl {
public:
    enum class Scheme { None, Http, Https, Ftp };

    // The text without the blanks around it, as the URL box, a drop and the clipboard
    // keep it.
    static QString trimmed(const QString &text);
    // True when a text (the clipboard's) holds an address of an accepted scheme somewhere.
    static bool mentionsAddress(const QString &text);
    // A host name in the form DNS and request lines know: ASCII names as they are, others
    // in their IDNA form; a name that has no such form is kept, so the lookup fails on the
    // name the user wrote.
    static QString asciiHost(const QString &host);

    DownloadUrl() = default;
    static DownloadUrl parse(const QString &text);

    bool isEmpty() const { return m_text.isEmpty(); }
    // Whether the program downloads this address; error() says why not, in the words the
    // window shows under "Invalid URL".
    bool isValid() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    // The address as given, blanks around it trimmed: what the event log, a resume's
    // stored origin and the URL box show.
    const QString &text() const { return m_text; }
    Scheme scheme() const { return m_scheme; }
    bool isFtp() const { return m_scheme == Scheme::Ftp; }
    // https://: the exchange runs over TLS.
    bool isSecure() const { return m_scheme == Scheme::Https; }

    // "host" or "host:port" as written, without a login: the server the event log names
    // and the Host line.
    const QString &hostAndPort() const { return m_hostAndPort; }
    // The host without brackets around an IPv6 literal, as written.
    QString host() const;
    // The port written after the host, else the scheme's own (80, 443, 21).
    QString port() const;
    // hostAndPort() with the host in its ASCII form (an IPv6 literal as it stands).
    QString asciiHostAndPort() const;

    // What an HTTP request line asks a server for: the path and query as written, "/"
    // when the address names none; never the fragment.
    const QString &requestTarget() const { return m_requestTarget; }
    // What it asks a proxy for: the whole address without its fragment, the host in its
    // ASCII form.
    QString absoluteTarget() const;

    // The name the server gives the file, percent-decoded, made fit for a local folder: a
    // decoded "/" or control character becomes "_"; empty when the address names no file
    // (a folder, "." or ".."). For ftp:// it is the FTP client's file name.
    QString fileName() const;

    // The login an http:// or https:// address names, percent-decoded; empty when it names
    // none. hasPassword tells a login without a password ("user@host") from one with an
    // empty password ("user:@host").
    Login login(bool *hasPassword = nullptr) const;
    bool hasLogin() const { return m_hasLogin; }
    // The same address without its login, as it may be shown, logged and stored.
    DownloadUrl withoutLogin() const;
    // This address (without a login of its own) with login before the host, encoded: for
    // the redirect step's request only, never to be shown.
    QString textWithLogin(const Login &login) const;
    // The same server: scheme, host (in any letter case) and port.
    bool sameServer(const DownloadUrl &other) const;

    // The address as the FTP client reads it, naming a file to download or a folder to
    // list (the whole path is the directory then).
    FtpAddress ftpFile() const;
    FtpAddress ftpFolder() const;

private:
    QString m_text;
    QString m_error;
    Scheme m_scheme = Scheme::None;
    QString m_login; // "user:password" before the host, as written
    bool m_hasLogin = false;
    QString m_hostAndPort;
    QString m_requestTarget;
};
