#pragma once

#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

// A loopback port that refuses connections: one the system just handed out for listening
// and that was closed again at once.
inline quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        ADD_FAILURE() << "no loopback port to probe: " << probe.errorString().toStdString();
        return 0;
    }
    return probe.serverPort();
}
