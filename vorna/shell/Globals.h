#pragma once

#include <QString>

class EventLog;

// The program's small services around the desktop: its folder, files, the start-up entry
// and the desktop's file search.
namespace Globals {

// The application folder (the running executable's), one "/" and the name.
QString AppFilePath(const QString &name);
// The same for a given folder.
QString AppFilePath(const QString &folder, const QString &name);

// True when path names a normal file: not a folder, not hidden (a dot name), and there.
bool FileExists(const QString &path);

// Deletes the file; when that fails, the event log gains "Error deleteing file: " and
// the path, and the caller carries on.
void DeleteFileLogged(const QString &path, EventLog &log);

// The start-up entry: the session starts "VORNA" from the application folder, minimized.
// Returns false when the entry cannot be written.
bool AddToStartup();
// Deletes the start-up entry when FileExists finds it, through DeleteFileLogged.
void RemoveFromStartup(EventLog &log);

// The desktop's file search, or the file manager at lastFolder (the folder of the last
// download) where no search program is installed. Returns whether anything was started.
bool ShowFindFiles(const QString &lastFolder);

} // namespace Globals
