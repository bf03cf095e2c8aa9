#pragma once

#include <QString>

class DownloadUrl;

// The names a download's file takes on the local disk.
namespace localnames {

// The address's own file name, made fit for a local folder; "index.html" for an address
// that names a folder, as a browser would save it.
QString forUrl(const DownloadUrl &url);

// path numbered n: "name (n).ext", counted before the last suffix only ("a.tar.gz" becomes
// "a.tar (1).gz").
QString numbered(const QString &path, int n);

// The first of "name (1).ext", "name (2).ext", ... beside path that does not exist.
QString freeBeside(const QString &path);

// path when nothing is there yet, else the first free name beside it.
QString freeAt(const QString &path);

} // namespace localnames
