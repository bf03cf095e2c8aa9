#pragma once

#include <QString>

class SettingsStore;

// Lists the folder an ftp:// URL names with the FTP client, printing each entry's
// fields on a line; returns the exit status (ExitStatus.h) for the way it ended.
int listFtpFolder(const QString &url, const SettingsStore &settings);
