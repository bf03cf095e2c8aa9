#pragma once

#include <QString>

class DownloadUrl;

// The name a download without -o is saved under in the current folder, as wget names it:
// the file name the address gives (DownloadUrl::fileName: decoded, never leaving the
// folder), "index.html" when it names none.
QString defaultFileName(const DownloadUrl &url);
