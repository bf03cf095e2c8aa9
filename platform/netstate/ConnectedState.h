#pragma once

#include <QList>
#include <QString>

// The state of the machine's network connection, in the flags the program's connection
// texts are written for.
namespace platform::netstate {

enum ConnectionFlag : unsigned {
    kConnectionModem = 0x01,
    kConnectionLan = 0x02,
    kConnectionProxy = 0x04,
    kConnectionModemBusy = 0x08,
    kRasInstalled = 0x10,
    kConnectionOffline = 0x20,
    kConnectionConfigured = 0x40,
};

struct ConnectedState {
    bool connected = false;
    unsigned flags = 0;
};

// What the system says about one network interface.
struct InterfaceInfo {
    bool loopback = false;
    bool up = false;
    bool running = false;
    bool pointToPoint = false; // a dial-up or mobile link (ppp, wwan)
    bool hasAddress = false; // an address other than a link-local one
};

// The state from the interfaces alone: connected when a link other than the loopback is
// up, running and has an address; a point-to-point link counts as a modem, any other as
// a LAN; configured when such an interface has an address at all.
ConnectedState StateFromInterfaces(const QList<InterfaceInfo> &interfaces, bool proxy);

// The system's answer now: the network information backend's reachability where one
// exists, otherwise the interfaces; the proxy flag from the system's proxy settings.
ConnectedState CurrentConnectedState();

} // namespace platform::netstate
