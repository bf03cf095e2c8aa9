// vorna-get fetching one file over several connections, ended in the middle by Ctrl+C or by
// kill -9, and resumed: the pieces the file keeps lead the resume, and the file comes out
// whole, holes and all filled.

#include "VornaGetFixture.h"
#include "common/Wait.h"
#include "main/HttpAnswers.h"
#include "servers/ScriptedHttpServer.h"

#include <csignal>
#include <sys/xattr.h>

using namespace httpanswers;

namespace {

constexpr qint64 kPiece = 8 << 20; // 32 MiB over four connections

QByteArray storedPieces(const QString &path)
{
    QByteArray value(4096, Qt::Uninitialized);
    const ssize_t size = ::getxattr(
        QFile::encodeName(path).constData(), "user.vorna.pieces", value.data(), size_t(value.size()));
    return size < 0 ? QByteArray() : value.left(size);
}

// Some piece beyond the first has bytes kept for it.
bool progressKept(const QByteArray &pieces)
{
    for (const QByteArray &piece : pieces.split(',')) {
        if (!piece.startsWith("0-") && !piece.endsWith(":0"))
            return true;
    }
    return false;
}

} // namespace

TEST_F(VornaGet, PiecesEndedInTheMiddleResumeWhereEachStood)
{
    const QByteArray content = body(int(4 * kPiece));
    struct Case {
        const char *why;
        int signal;
        const char *resumedFrom; // the address's path the resume asks
    };
    // The pieces describe the file on disk, not the server: a resume from a mirror of the
    // file continues them too, each checked against what the mirror sends.
    for (const Case c : { Case { "Ctrl+C", SIGINT, "/big.bin" }, Case { "kill -9", SIGKILL, "/big.bin" },
             Case { "kill -9, resumed from another address", SIGKILL, "/mirror/big.bin" } }) {
        SCOPED_TRACE(c.why);
        QFile::remove(target());
        ScriptedHttpServer server(rangeServer(content, 64 * 1024, 20));
        const QString url = QStringLiteral("http://%1/big.bin").arg(server.hostAndPort());

        bool signalled = false;
        vornaGet({ "--no-clean", "-x", "4", "-o", target(), url }, dir.path(), [&](QProcess &process) {
            if (!signalled && progressKept(storedPieces(target()))) {
                signalled = true;
                ::kill(pid_t(process.processId()), c.signal);
            }
        });
        ASSERT_TRUE(signalled) << "the pieces were never kept with the file";

        const QString resumedUrl = QStringLiteral("http://%1%2").arg(server.hostAndPort(), c.resumedFrom);
        const ToolRun resumed = vornaGet({ "--no-clean", "--resume", "-x", "4", "-o", target(), resumedUrl });
        EXPECT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
        QFile file(target());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == content) << "the file is whole";
        EXPECT_EQ(storedPieces(target()), QByteArray()) << "a whole file keeps no pieces";
    }
}
