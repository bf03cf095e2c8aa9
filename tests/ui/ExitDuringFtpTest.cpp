// The window's two ends during an FTP transfer: "E&xit" or the tray's "&Exit" while the
// transfer runs on its threads ends it there.

#include "EventLogWindow.h"
#include "PiecePlan.h"
#include "Program.h"
#include "SettingsStore.h"
#include "common/FileHash.h"
#include "common/ScriptedPrompts.h"
#include "common/TempConfigHome.h"
#include "common/Wait.h"
#include "file/FileOrigin.h"
#include "frmMain.h"
#include "servers/RealServers.h"

#include <QAction>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

#include <gtest/gtest.h>

TEST(ExitDuringFtp, EitherEndStopsTheTransferAtOnceAndKeepsACorrectPart)
{
    ASSERT_NE(RealServers::ftpPort(), 0) << "the real_ftp fixture did not run";
    const QString source = RealServers::ftpRoot() + "/pub/big100.bin";
    for (const char *entry : { "mnuExit", "mnuTrayExit" }) {
        SCOPED_TRACE(entry);
        TempConfigHome config;
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        prompts.savePath = dir.filePath(QStringLiteral("big100.bin"));
        const FixedSettings settings;
        Program program(settings, { &prompts, false, {} });
        frmMain &window = program.window();
        DownloadController &controller = program.controller();
        window.Form_Load();
        window.show();
        QSignalSpy ended(&window, &frmMain::exitRequested);

        qint64 atExit = 0;
        QTimer press;
        press.setInterval(1);
        QObject::connect(&press, &QTimer::timeout, &window, [&] {
            if (controller.session().BytesReceived > 5 * 1024 * 1024) {
                press.stop();
                atExit = controller.session().BytesReceived;
                window.findChild<QAction *>(QLatin1String(entry))->trigger();
            }
        });
        press.start();
        window.setUrlText(QStringLiteral("ftp://127.0.0.1:%1/pub/big100.bin").arg(RealServers::ftpPort()));
        window.toolbarAction(QStringLiteral("Download"))->trigger();

        ASSERT_TRUE(waitUntil([&] { return atExit > 0; }, 20000));
        EXPECT_EQ(ended.size(), 1);
        EXPECT_FALSE(controller.isTransferring());
        // The settings' four connections share the file: it keeps its pieces, each correct as
        // far as it is done. (Its length is the far end of the last piece, which may be done.)
        const std::optional<PiecePlan> pieces
            = PiecePlan::fromText(QString::fromLatin1(platform::file::StoredPieces(prompts.savePath)));
        ASSERT_TRUE(pieces);
        EXPECT_LT(pieces->doneBytes(), 100 * 1024 * 1024) << "the transfer went on after the end";
        EXPECT_GE(pieces->doneBytes(), atExit);
        QFile got(prompts.savePath);
        QFile want(source);
        ASSERT_TRUE(got.open(QIODevice::ReadOnly) && want.open(QIODevice::ReadOnly));
        for (const PiecePlan::Piece &piece : pieces->pieces()) {
            ASSERT_TRUE(got.seek(piece.start) && want.seek(piece.start));
            EXPECT_EQ(got.read(piece.done), want.read(piece.done)) << piece.start;
        }
    }
}
