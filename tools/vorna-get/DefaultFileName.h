#pragma once

#include <QString>

class DownloadUrl;

// The name a download without -o is saved under in the current folder: the name the
// server gave the file (Content-Disposition, made fit for a folder), else the file name
// the address gives (DownloadUrl::fileName: decoded, never leaving the folder), as wget
// names it, "index.html" when it names none.
QString defaultFileName(const DownloadUrl &url, const QString &serverName = {});
