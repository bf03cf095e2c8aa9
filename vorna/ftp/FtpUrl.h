#pragma once

#include <QString>

// An ftp:// URL taken apart for the download driver:
//   ftp://[user:password@]host[:port]/dir/file[:port]
// The port may follow the host (the standard form) or the file name (the form the
// program has always accepted); without either it is 21. User, password and path come
// out percent-decoded, as the server must see them; an address whose decoded parts hold
// CR, LF or NUL is refused, as no command line can carry them.
struct FtpUrl {
    bool valid = false;
    QString error; // why the URL cannot be used, when not valid
    QString host;
    QString port = QStringLiteral("21");
    bool hasUser = false; // the URL names a user; otherwise the login is anonymous
    QString user;
    QString password;
    QString directory; // empty for a file in the root directory
    QString fileName;

    // What the path names: a file to download, or a folder to list (then the whole
    // path is the directory and fileName stays empty).
    enum class Names { File, Folder };
    static FtpUrl split(const QString &url, Names names = Names::File);
};
