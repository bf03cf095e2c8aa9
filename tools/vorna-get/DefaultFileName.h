#pragma once

#include <QString>

// The name a download without -o is saved under in the current folder, as wget names it:
// the URL's last path segment without query or fragment, percent-decoded, "index.html"
// when the path ends in "/" or is empty. The name never leaves the current folder: a
// decoded "/" or control character becomes "_", and "." or ".." become "index.html".
QString defaultFileName(const QString &url);
