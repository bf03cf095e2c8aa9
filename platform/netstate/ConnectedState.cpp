/*
 * Works out whether the machine is online and how, as a connected flag plus ConnectionFlag bits.
 * CurrentConnectedState reads every network interface and the system proxy setting, folds them
 * through StateFromInterfaces, then lets a QNetworkInformation backend, when one is present,
 * override the connected answer with its reachability. StateFromInterfaces takes plain
 * InterfaceInfo values, so it can be fed interfaces that are not the system's.
 */
#include "ConnectedState.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QNetworkProxyFactory>
#include <QUrl>

namespace platform::netstate {

namespace {

bool SystemUsesProxy()
{
    // Asks the system's settings (the environment's proxy variables here); no request is made.
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(
        QNetworkProxyQuery(QUrl(QStringLiteral("http://example.invalid/"))));
    for (const QNetworkProxy &proxy : proxies) {
        // DefaultProxy is skipped along with NoProxy, so only a proxy of a concrete type counts.
        if (proxy.type() != QNetworkProxy::NoProxy && proxy.type() != QNetworkProxy::DefaultProxy)
            return true;
    }
    return false;
}

QList<InterfaceInfo> SystemInterfaces()
{
    QList<InterfaceInfo> result;
    for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces()) {
        InterfaceInfo info;
        const auto flags = nic.flags();
        info.loopback
            = flags.testFlag(QNetworkInterface::IsLoopBack) || nic.type() == QNetworkInterface::Loopback;
        info.up = flags.testFlag(QNetworkInterface::IsUp);
        info.running = flags.testFlag(QNetworkInterface::IsRunning);
        info.pointToPoint
            = flags.testFlag(QNetworkInterface::IsPointToPoint) || nic.type() == QNetworkInterface::Ppp;
        for (const QNetworkAddressEntry &entry : nic.addressEntries()) {
            // Loopback and link-local addresses (such as 169.254.x.x or fe80::) do not count, so
            // an interface that has only those is treated as having no address.
            if (!entry.ip().isLinkLocal() && !entry.ip().isLoopback())
                info.hasAddress = true;
        }
        result << info;
    }
    return result;
}

} // namespace

ConnectedState StateFromInterfaces(const QList<InterfaceInfo> &interfaces, bool proxy)
{
    ConnectedState state;
    for (const InterfaceInfo &nic : interfaces) {
        // Example: an interface with a routable address that is down adds only
        // kConnectionConfigured. Once it is up and running it also sets connected, plus
        // kConnectionLan, or kConnectionModem for a point-to-point link. Flags from several
        // interfaces accumulate.
        if (nic.loopback || !nic.hasAddress)
            continue;
        state.flags |= kConnectionConfigured;
        if (!nic.up || !nic.running)
            continue;
        state.connected = true;
        state.flags |= nic.pointToPoint ? kConnectionModem : kConnectionLan;
    }
    if (proxy)
        state.flags |= kConnectionProxy;
    return state;
}

ConnectedState CurrentConnectedState()
{
    ConnectedState state = StateFromInterfaces(SystemInterfaces(), SystemUsesProxy());
    // A backend (NetworkManager) knows better whether the links reach anywhere.
    if (QNetworkInformation::loadDefaultBackend() || QNetworkInformation::instance()) {
        if (QNetworkInformation *info = QNetworkInformation::instance()) {
            switch (info->reachability()) {
            // Disconnected clears connected and adds kConnectionOffline, but it keeps the LAN,
            // modem and configured bits taken from the interfaces.
            case QNetworkInformation::Reachability::Disconnected:
                state.connected = false;
                state.flags |= kConnectionOffline;
                break;
            // Even local or site-only reach counts as connected, and it does so when no interface
            // qualified in StateFromInterfaces.
            case QNetworkInformation::Reachability::Local:
            case QNetworkInformation::Reachability::Site:
            case QNetworkInformation::Reachability::Online:
                state.connected = true;
                break;
            // Unknown keeps the answer from the interfaces.
            case QNetworkInformation::Reachability::Unknown:
                break;
            }
        }
    }
    return state;
}

} // namespace platform::netstate
