#pragma once

#include "common/FileHash.h"
#include "common/TempConfigHome.h"
#include "common/Wait.h"
#include "servers/RealServers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace vornaget {

struct ToolRun {
    int exitCode = -1; // -1: the run did not end by itself, or crashed
    QString out;
    QString err;
    QByteArray outBytes; // standard output as it came, for -o -
};

// Runs vorna-get as a user would, with its own settings folder, in folder (the test's
// current folder when empty). The event loop runs meanwhile, so servers the test itself
// runs answer; during is called on each turn of the loop with the running process.
inline ToolRun vornaGet(const QStringList &arguments, const QString &folder = {},
    const std::function<void(QProcess &)> &during = {})
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(QStringLiteral(VORNA_BIN_DIR "/vorna-get"), arguments);
    QByteArray out;
    const bool ended = waitUntil(
        [&] {
            out += process.readAllStandardOutput();
            if (during && process.state() == QProcess::Running)
                during(process);
            return process.state() == QProcess::NotRunning;
        },
        120000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    out += process.readAllStandardOutput();
    const bool normal = ended && process.exitStatus() == QProcess::NormalExit;
    return { normal ? process.exitCode() : -1, QString::fromLocal8Bit(out),
        QString::fromLocal8Bit(process.readAllStandardError()), out };
}

} // namespace vornaget

class VornaGet : public ::testing::Test {
protected:
    QString target(const QString &name = QStringLiteral("out.bin")) const { return dir.filePath(name); }

    TempConfigHome config;
    QTemporaryDir dir;
};

using vornaget::ToolRun;
using vornaget::vornaGet;
