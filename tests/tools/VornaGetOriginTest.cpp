// What vorna-get keeps with a partial file between runs, and how a later --resume uses it:
// on a file system with extended attributes and on one without.

#include "VornaGetFixture.h"

#include "Settings.h"
#include "servers/ScriptedHttpServer.h"

#include <sys/xattr.h>

namespace {

QByteArray content(int size, int seed)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * seed + i / 251) & 0xff);
    return data;
}

const QByteArray kRemote = content(200'000, 7);
constexpr qsizetype kDropAt = 150'000;

QByteArray attribute(const QString &path, const char *name)
{
    QByteArray value(4096, Qt::Uninitialized);
    const ssize_t size
        = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    return size < 0 ? QByteArray() : value.left(size);
}

QByteArray fileAt(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A server with one version of the file at a time, under its tag, honouring Range and
// If-Range as RFC 9110 says; with dropNext, its next whole answer breaks off after kDropAt
// bytes.
class VersionedServer {
public:
    VersionedServer()
        : m_server([this](const QByteArray &request) { return answer(request); })
    {
    }
    void serve(const QByteArray &content, const QByteArray &etag, bool dropNext = false)
    {
        m_content = content;
        m_etag = etag;
        m_dropNext = dropNext;
    }
    QString url() const { return QStringLiteral("http://%1/dir/file.bin").arg(m_server.hostAndPort()); }
    QByteArray lastRequest() const { return m_server.requests().value(m_server.requests().size() - 1); }

private:
    ScriptedResponse answer(const QByteArray &request)
    {
        const qsizetype range = request.indexOf("\r\nRange: bytes=");
        const bool sameVersion
            = !request.contains("\r\nIf-Range: ") || request.contains("\r\nIf-Range: " + m_etag + "\r\n");
        if (range < 0 || !sameVersion) {
            const QByteArray whole = ScriptedResponse::response("HTTP/1.1 200 OK",
                { "Content-Length: " + QByteArray::number(m_content.size()), "ETag: " + m_etag }, m_content);
            const bool drop = std::exchange(m_dropNext, false);
            return ScriptedResponse { { drop ? whole.left(whole.size() - m_content.size() + kDropAt)
                                             : whole } };
        }
        const qsizetype from = range + 15;
        const qint64 start = request.mid(from, request.indexOf('-', from) - from).toLongLong();
        const QByteArray part = m_content.mid(start);
        return ScriptedResponse { { ScriptedResponse::response("HTTP/1.1 206 Partial Content",
            { "Content-Length: " + QByteArray::number(part.size()), "ETag: " + m_etag,
                "Content-Range: bytes " + QByteArray::number(start) + "-"
                    + QByteArray::number(m_content.size() - 1) + "/" + QByteArray::number(m_content.size()) },
            part) } };
    }

    QByteArray m_content;
    QByteArray m_etag;
    bool m_dropNext = false;
    ScriptedHttpServer m_server;
};

// One stream: the scripted server answers any range as a resume.
const QStringList kNoRetry { "--no-clean", "-x", "1" };

// Each run ends where the server broke off: the next run is the user's --resume.
class VornaGetOrigin : public VornaGet {
protected:
    void SetUp() override { settings::save(settings::kAutoResume, QStringLiteral("0")); }
};

} // namespace

TEST_F(VornaGetOrigin, ALaterResumeAsksForTheVersionKeptWithThePartialFile)
{
    const QString path = target(); // under /tmp, which keeps user attributes
    VersionedServer server;
    server.serve(kRemote, "\"v1\"", true);
    ASSERT_EQ(vornaGet(kNoRetry + QStringList { "-o", path, server.url() }).exitCode, 5);
    ASSERT_EQ(fileAt(path), kRemote.left(kDropAt));
    EXPECT_EQ(attribute(path, "user.xdg.origin.url"), server.url().toUtf8());

    // The server's file changed only in its first bytes, far before the span compared.
    server.serve(QByteArray(1000, 'N') + kRemote.mid(1000), "\"v2\"");
    const ToolRun refused = vornaGet(kNoRetry + QStringList { "--resume", "-o", path, server.url() });
    EXPECT_EQ(refused.exitCode, 7) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("The file on the server has changed since the partial download."))
        << refused.err.toStdString();
    EXPECT_TRUE(server.lastRequest().contains("\r\nIf-Range: \"v1\"\r\n"))
        << server.lastRequest().toStdString();
    EXPECT_EQ(fileAt(path), kRemote.left(kDropAt));

    // Of the version it came from, the part is continued.
    server.serve(kRemote, "\"v1\"");
    const ToolRun resumed = vornaGet(kNoRetry + QStringList { "--resume", "-o", path, server.url() });
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
    EXPECT_EQ(fileAt(path), kRemote);
}

TEST_F(VornaGetOrigin, WithoutAttributesTheBytesComparedDecide)
{
    ASSERT_FALSE(RealServers::plainDiskPath().isEmpty()) << "the plain_disk fixture did not run";
    const QString path = RealServers::plainDiskPath() + QStringLiteral("/origin-test.bin");
    QFile::remove(path);
    VersionedServer server;
    server.serve(kRemote, "\"v1\"", true);
    ASSERT_EQ(vornaGet(kNoRetry + QStringList { "-o", path, server.url() }).exitCode, 5);
    ASSERT_EQ(fileAt(path), kRemote.left(kDropAt));

    // Changed within the span a resume compares: refused, the part kept as it was.
    QByteArray changedInSpan = kRemote;
    changedInSpan[kDropAt - 2000] = char(changedInSpan[kDropAt - 2000] ^ 0x5a);
    server.serve(changedInSpan, "\"v2\"");
    const ToolRun refused = vornaGet(kNoRetry + QStringList { "--resume", "-o", path, server.url() });
    EXPECT_EQ(refused.exitCode, 7) << refused.err.toStdString();
    EXPECT_FALSE(server.lastRequest().contains("If-Range")) << "nothing was kept to ask with";
    EXPECT_EQ(fileAt(path), kRemote.left(kDropAt));

    server.serve(kRemote, "\"v1\"");
    const ToolRun resumed = vornaGet(kNoRetry + QStringList { "--resume", "-o", path, server.url() });
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
    EXPECT_EQ(fileAt(path), kRemote);
    QFile::remove(path);
}
