// The whole window at work: a real controller downloads from a scripted server on
// loopback through the window's toolbar, with scripted answers instead of dialogs.

#include "EventLogWindow.h"
#include "Program.h"
#include "ProgressPicture.h"
#include "SettingsStore.h"
#include "common/ScriptedPrompts.h"
#include "common/TempConfigHome.h"
#include "common/Wait.h"
#include "frmEventLog.h"
#include "frmMain.h"
#include "servers/ScriptedHttpServer.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Registers itself as the desktop handler for the file scheme, so opening a local file calls
// open() and records the URL instead of launching anything. The destructor unregisters the handler
// so no later code reaches a destroyed object. The slot, named by string, needs the moc output
// included at the end of the file.
class FileOpenRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;
    FileOpenRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FileOpenRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

public slots:
    void open(const QUrl &url) { opened << url; }
};

QByteArray testBody(int size)
{
    QByteArray body(size, Qt::Uninitialized);
    // Byte i is i*7 plus i/251, masked to one byte. The term i*7 alone repeats every 256 bytes;
    // the extra step every 251 bytes shifts the pattern, so a chunk written at the wrong offset
    // would differ. For example, byte 256 is (1792+1)&0xff = 1, while byte 0 is 0.
    for (int i = 0; i < size; ++i)
        body[i] = char((i * 7 + i / 251) & 0xff);
    return body;
}

// Looks a label up by object name anywhere under the window and returns its text.
QString labelText(const frmMain &window, const char *name)
{
    return window.findChild<QLabel *>(QLatin1String(name))->text();
}

} // namespace

TEST(MainWindowDownload, DownloadsThroughTheToolbarAndRunsTheFile)
{
    TempConfigHome config;
    QTemporaryDir dir;
    const QByteArray body = testBody(200 * 1024);
    // Every request gets the full 200 KiB body, sent in pieces of 16 KiB.
    ScriptedHttpServer server([&](const QByteArray &) {
        return ScriptedResponse::inPieces(ScriptedResponse::response("HTTP/1.0 200 OK",
                                              { "Content-Length: " + QByteArray::number(body.size()) }, body),
            16 * 1024, 40);
    });

    ScriptedPrompts prompts;
    prompts.savePath = dir.filePath(QStringLiteral("data.bin"));
    const FixedSettings settings;
    Program program(settings, { &prompts, false, {} });
    frmMain &window = program.window();
    EventLogWindow &log = program.log();
    window.show();

    // The URL box drops the leading blanks, so both the proposed name and the request path come
    // out without them.
    window.setUrlText(QStringLiteral("  http://%1/files/data.bin").arg(server.hostAndPort()));
    window.toolbarAction(QStringLiteral("Download"))->trigger();
    EXPECT_EQ(prompts.proposedNames, QStringList { QStringLiteral("data.bin") });
    EXPECT_EQ(labelText(window, "lblSavingTo"), prompts.savePath);
    EXPECT_EQ(window.statusBarText(), QStringLiteral("Downloading ..."));
    // Right after the trigger, with the transfer under way, Download is off and Stop is on.
    EXPECT_FALSE(window.toolbarAction(QStringLiteral("Download"))->isEnabled());
    EXPECT_TRUE(window.toolbarAction(QStringLiteral("Stop"))->isEnabled());

    // The wait ends only once the status says the download completed and Download is enabled
    // again, so the idle toolbar checked below is in place.
    ASSERT_TRUE(waitUntil(
        [&] {
            return window.statusBarText() == QStringLiteral("Download Completed")
                && window.toolbarAction(QStringLiteral("Download"))->isEnabled();
        },
        30000))
        << window.statusBarText().toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().constFirst().startsWith("GET /files/data.bin HTTP/1.0\r\n"));

    QFile file(prompts.savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == body);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('\n').toStdString();
    EXPECT_TRUE(prompts.questions.isEmpty()) << prompts.questions.join('\n').toStdString();

    // The status label has taken the bar's place; the toolbar is idle with "Run" on.
    EXPECT_EQ(labelText(window, "lblStatus"), QStringLiteral("Download Completed"));
    EXPECT_TRUE(window.findChild<QLabel *>(QStringLiteral("lblStatus"))->isVisible());
    EXPECT_FALSE(window.picDownloadProgress()->isVisible());
    EXPECT_TRUE(labelText(window, "lblRecieve").endsWith(QStringLiteral(" KB")));
    // 200 * 1024 = 204800 bytes shows as "200.00 KB", so a KB here is 1024 bytes, printed with two
    // decimals.
    EXPECT_EQ(labelText(window, "lblSize"), QStringLiteral("200.00 KB"));
    for (const char *key : { "Run", "Download" })
        EXPECT_TRUE(window.toolbarAction(QLatin1String(key))->isEnabled()) << key;
    for (const char *key : { "Pause", "Stop" })
        EXPECT_FALSE(window.toolbarAction(QLatin1String(key))->isEnabled()) << key;

    // The response header went into the log, which writers load hidden.
    ASSERT_NE(log.window(), nullptr);
    EXPECT_FALSE(log.window()->isVisible());
    EXPECT_TRUE(log.window()->txtHeader()->toPlainText().startsWith(QStringLiteral("HTTP/1.0 200 OK")));

    // The recorder is made only now, so only the Run command's open is recorded.
    FileOpenRecorder recorder;
    window.toolbarAction(QStringLiteral("Run"))->trigger();
    EXPECT_EQ(recorder.opened, QList<QUrl> { QUrl::fromLocalFile(prompts.savePath) });
}

TEST(MainWindowDownload, StopLeavesThePartialFileAndAResumeFinishesIt)
{
    TempConfigHome config;
    QTemporaryDir dir;
    const QByteArray body = testBody(64 * 1024);
    ScriptedHttpServer server([&](const QByteArray &request) {
        // A request without a Range header gets the whole body slowly; a Range request gets the
        // rest of the body from its start offset.
        const qsizetype range = request.indexOf("Range: bytes=");
        if (range < 0) {
            // Slow enough for the stop to come in the middle.
            return ScriptedResponse::inPieces(
                ScriptedResponse::response(
                    "HTTP/1.0 200 OK", { "Content-Length: " + QByteArray::number(body.size()) }, body),
                4 * 1024, 200);
        }
        // The offset is the text between "Range: bytes=" (13 characters) and the following '-';
        // for "Range: bytes=4096-" it is 4096.
        const qint64 from = request.mid(range + 13, request.indexOf('-', range) - range - 13).toLongLong();
        // For an offset of 4096 into the 65536-byte body, this gives Content-Length 61440 and
        // "Content-Range: bytes 4096-65535/65536", with body.mid(4096) sent in 8 KiB pieces.
        return ScriptedResponse::inPieces(
            ScriptedResponse::response("HTTP/1.0 206 Partial Content",
                { "Content-Length: " + QByteArray::number(body.size() - from),
                    "Content-Range: bytes " + QByteArray::number(from) + "-"
                        + QByteArray::number(body.size() - 1) + "/" + QByteArray::number(body.size()) },
                body.mid(from)),
            8 * 1024, 20);
    });

    ScriptedPrompts prompts;
    prompts.savePath = dir.filePath(QStringLiteral("part.bin"));
    const FixedSettings settings;
    Program program(settings, { &prompts, false, {} });
    frmMain &window = program.window();
    DownloadController &controller = program.controller();
    window.setUrlText(QStringLiteral("http://%1/part.bin").arg(server.hostAndPort()));

    window.toolbarAction(QStringLiteral("Download"))->trigger();
    // At least 8 KiB are received before Stop; with 4 KiB pieces sent slowly, the stop arrives
    // before the whole body.
    ASSERT_TRUE(waitUntil([&] { return controller.session().BytesReceived >= 8 * 1024; }));
    window.toolbarAction(QStringLiteral("Stop"))->trigger();
    EXPECT_EQ(window.statusBarText(), QStringLiteral("Download Aborted"));
    EXPECT_EQ(labelText(window, "lblStatus"), QStringLiteral("Download Aborted"));
    EXPECT_TRUE(window.toolbarAction(QStringLiteral("Download"))->isEnabled());
    // The partial file must hold something, and less than the whole body, or the resume below
    // would prove nothing.
    const qint64 partial = QFile(prompts.savePath).size();
    EXPECT_GT(partial, 0);
    EXPECT_LT(partial, body.size());

    // Same path again: "File Exists!" answered Resume, with the default 1024-byte rollback.
    prompts.existChoice = DownloadPrompts::Resume;
    window.toolbarAction(QStringLiteral("Download"))->trigger();
    // Exactly one "File Exists!" question is asked, and the scripted Resume answers it.
    EXPECT_EQ(prompts.existQuestions, 1);
    ASSERT_TRUE(
        waitUntil([&] { return window.statusBarText() == QStringLiteral("Download Completed"); }, 30000))
        << window.statusBarText().toStdString();
    ASSERT_EQ(server.requests().size(), 2);
    // The range also covers up to 64 KiB before the rollback point, which the resume compares.
    const qint64 asked = std::max<qint64>(0, partial - 1024 - 65536);
    EXPECT_TRUE(server.requests().at(1).contains("Range: bytes=" + QByteArray::number(asked) + "-"));
    QFile file(prompts.savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The resumed file must equal the body byte for byte.
    EXPECT_TRUE(file.readAll() == body);
}

#include "MainWindowDownloadTest.moc"
