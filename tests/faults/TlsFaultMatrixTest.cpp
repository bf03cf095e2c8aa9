// The fault matrix for HTTPS: how a server ends its TLS session decides whether a body
// without a length is whole. Each case through the window's logic and through vorna-get.

#include "FaultMatrix.h"

#include "Settings.h"
#include "servers/RealServers.h"
#include "servers/ScriptedTlsServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace faults;

namespace {

const QByteArray kRemote = remoteContent(200'000);

struct TlsCase {
    const char *name;
    ScriptedTlsServer::Ending ending;
    bool tellLength;
    Expect expect;
};

} // namespace

TEST(TlsFaultMatrix, HowTheServerEndsItsSession)
{
    ASSERT_FALSE(RealServers::httpsCaFile().isEmpty()) << "the real_https fixture did not run";
    using Ending = ScriptedTlsServer::Ending;
    const TlsCase cases[] = {
        { "no length, close_notify then close", Ending::CloseNotifyThenClose, false,
            Expect::complete(kRemote) },
        // Without a length, only close_notify proves the end: anyone on the way can end TCP.
        { "no length, TCP close without close_notify", Ending::CloseWithoutNotify, false,
            Expect::leavesPrefix(kRemote, 0, QStringLiteral("Download Interrupted")) },
        { "length told, TCP close without close_notify", Ending::CloseWithoutNotify, true,
            Expect::complete(kRemote) },
        // The server's close_notify ends the body at once; nothing waits for the time-out
        // (which the bound of each run, far below the default time-out, would show).
        { "no length, close_notify then waiting for ours", Ending::CloseNotifyThenWait, false,
            Expect::complete(kRemote) },
    };
    QTemporaryDir dir;
    const Before before { std::nullopt, false,
        { { settings::kCaFile, RealServers::httpsCaFile() }, { settings::kHttpTimeout, "20" } } };
    for (const TlsCase &c : cases) {
        ScriptedTlsServer server(kRemote, c.ending, c.tellLength);
        ASSERT_NE(server.port(), 0) << c.name;
        expectBothWays(c.name, server.url(), dir.filePath(QStringLiteral("target.bin")), before, c.expect);
    }
}
