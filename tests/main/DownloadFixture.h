#pragma once

#include "DownloadController.h"
#include "EventLog.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "common/ScriptedPrompts.h"
#include "common/TempConfigHome.h"
#include "common/Wait.h"
#include "file/QueuedFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// The window as the logic sees it: records what is shown, answers from a script.
struct RecordingFrontEnd : DownloadView, ScriptedPrompts, EventLog {
    QMap<QString, bool> buttons;
    bool pausedLook = false;
    QString statusBar;
    QStringList statusHistory; // every status bar text, in the order shown
    QString statusLabel; // empty while the bar is shown
    QMap<Label, QString> labels;
    qint16 percent = 0;
    int broughtToFront = 0;
    QString url;

    QString log;

    void setButtonEnabled(const QString &key, bool enabled) override { buttons[key] = enabled; }
    void setPauseButtonPaused(bool paused) override { pausedLook = paused; }
    void setStatusBarText(const QString &text) override
    {
        statusBar = text;
        statusHistory << text;
    }
    void showStatusLabel(const QString &text) override { statusLabel = text; }
    void showProgressBar() override { statusLabel.clear(); }
    void setLabelText(Label label, const QString &text) override { labels[label] = text; }
    void drawProgressBar(qint16 value) override { percent = value; }
    void bringToFront() override { ++broughtToFront; }
    QString urlText() const override { return url; }
    void setUrlText(const QString &text) override { url = text; }
    void setBusyCursor(bool) override { }

    void addText(const QString &text) override { log += text; }
    void replaceAll(const QString &text) override { log = text; }
};

// A disk far slower than the network for as long as it lives: each write of the writing
// thread waits first, so the transfer must stop reading and resume once there is room.
struct SlowDisk {
    explicit SlowDisk(std::chrono::milliseconds pauseEachWrite)
    {
        platform::file::QueuedFileWriter::setWritePauseForTesting(pauseEachWrite);
    }
    ~SlowDisk() { platform::file::QueuedFileWriter::setWritePauseForTesting({}); }
    SlowDisk(const SlowDisk &) = delete;
    SlowDisk &operator=(const SlowDisk &) = delete;
};

// A controller on a recording front end, with its own settings and a folder for targets.
class DownloadFixture : public ::testing::Test {
protected:
    DownloadFixture()
        : controller(frontEnd, frontEnd, frontEnd, settings)
    {
        // The scripted servers here answer as for one stream: a range asks for a resume.
        // The tests of several connections choose their number themselves.
        settings.set(settings::kConnections, "1");
        QObject::connect(&controller, &DownloadController::transferFinished,
            [this](TransferOutcome outcome, const QString &) { outcomes << outcome; });
    }

    QString target(const QString &name = QStringLiteral("file.bin")) const { return dir.filePath(name); }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeFile(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // Starts a download of url into path as the Download button does.
    void download(const QString &url, const QString &path)
    {
        frontEnd.url = url;
        frontEnd.savePath = path;
        controller.onToolbarButton(QStringLiteral("Download"));
    }

    bool waitForOutcome(int timeoutMs = 20000)
    {
        return waitUntil([this] { return !outcomes.isEmpty(); }, timeoutMs);
    }

    TempConfigHome config;
    QTemporaryDir dir;
    FixedSettings settings;
    RecordingFrontEnd frontEnd;
    DownloadController controller;
    QList<TransferOutcome> outcomes;
};
