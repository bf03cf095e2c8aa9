/*
 * Turns the platform's connection state into the text the about window shows, either for the state
 * now or for a given answer.
 */
#include "CheckInternetConnection.h"

#include "netstate/ConnectedState.h"

namespace CheckInternetConnection {

using namespace platform::netstate;

bool IsConnected()
{
    return CurrentConnectedState().connected;
}

QString ConnectionStateText()
{
    const ConnectedState state = CurrentConnectedState();
    return ConnectionStateText(state.connected, state.flags);
}

QString ConnectionStateText(bool connected, unsigned flags)
{
    // When not connected, the flags are ignored.
    if (!connected)
        return QStringLiteral("No internet connection.");
    QString text;
    if (flags & kConnectionConfigured)
        text += QStringLiteral("Network connection configured.\r\n");
    if (flags & kConnectionLan)
        text += QStringLiteral("Connect via a LAN.");
    // Example: the LAN and proxy flags give "Connect via a LAN, and uses a proxy server."; each
    // other flag that is set adds its own sentence after that.
    text += (flags & kConnectionProxy) ? QStringLiteral(", and uses a proxy server.") : QStringLiteral(".");
    if (flags & kConnectionModem)
        text += QStringLiteral("Connect via a Modem.");
    if (flags & kConnectionOffline)
        text += QStringLiteral("Connection offline.");
    if (flags & kConnectionModemBusy)
        text += QStringLiteral("Modem is busy with a non-Internet connection.");
    if (flags & kRasInstalled)
        text += QStringLiteral("Remote Access Services are installed.");
    return text;
}

} // namespace CheckInternetConnection
