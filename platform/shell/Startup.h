#pragma once

#include <QString>

// The program's start-up entry: an XDG autostart file "VORNA.desktop" in the user's
// autostart folder ($XDG_CONFIG_HOME/autostart, ~/.config/autostart by default).
namespace platform::shell {

// Where the entry lives; follows XDG_CONFIG_HOME at the moment of the call.
QString StartupEntryPath();

// The argument that starts the program minimized without taking the focus, as a session's
// start-up programs should.
inline const QString kStartMinimizedArgument = QStringLiteral("--minimized");

// The entry's text for the program at programPath, started minimized.
QByteArray StartupEntryText(const QString &programPath);

// Creates or rewrites the entry so that the session starts the program at programPath.
// Returns false when the folder or file cannot be written; an existing entry is then
// left as it was.
bool AddToStartup(const QString &programPath);

} // namespace platform::shell
