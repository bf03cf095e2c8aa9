#pragma once

#include "common/FileHash.h"
#include "common/TempConfigHome.h"
#include "servers/RealServers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vornaget {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs vorna-get as a user would, with its own settings folder.
inline ToolRun vornaGet(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(VORNA_BIN_DIR "/vorna-get"), arguments);
    if (!process.waitForFinished(120000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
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
