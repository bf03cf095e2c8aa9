#pragma once

#include <QString>

// Whether the machine is connected, and the words the about window uses for it.
namespace CheckInternetConnection {

bool IsConnected();
// The description of the connection state now.
QString ConnectionStateText();
// The description for a given answer: connected, and the connection flags.
QString ConnectionStateText(bool connected, unsigned flags);

} // namespace CheckInternetConnection
