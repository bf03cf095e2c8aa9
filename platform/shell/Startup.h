#pragma once

#include <QString>

// The program's start-up entry: an XDG autostart file "VORNA.desktop" in the user's
// autostart folder ($XDG_CONFIG_HOME/autostart, ~/.config/autostart by default).
namespace platform::shell {

// Where the entry lives; follows XDG_CONFIG_HOME at the moment of the call.
QString StartupEntryPath();

// The entry's text for the program at programPath.
QByteArray StartupEntryText(const QString &programPath);

// Creates or rewrites the entry so that the session starts "VORNA" from the
// application folder (whatever the running executable is called). Returns false when
// the folder or file cannot be written; an existing entry is then left as it was.
bool AddToStartup();

// Deletes the entry if it exists. Returns false only when an existing entry could not be
// deleted; the caller logs that.
bool RemoveFromStartup();

} // namespace platform::shell
