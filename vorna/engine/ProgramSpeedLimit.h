#pragma once

#include "RateLimit.h"

#include <QObject>
#include <QTimer>

#include <memory>

class SettingsStore;

// The program's "Speed Limit" setting (KiB/s, 0 = none) kept in force on the budget every
// download shares. The setting is read now and then twice a second, so a change saved in
// the settings window reaches the running downloads within a second, without the window
// knowing who draws on the budget.
class ProgramSpeedLimit : public QObject {
    Q_OBJECT

public:
    static constexpr int kReadEveryMs = 500;

    ProgramSpeedLimit(const SettingsStore &settings, std::shared_ptr<RateLimit> limit = RateLimit::program(),
        QObject *parent = nullptr);

    // The setting's value in bytes a second: what does not read as a whole number of 0 or
    // more KiB/s means no limit.
    static qint64 bytesPerSecond(const SettingsStore &settings);
    // Reads the setting and applies it now.
    void apply();

private:
    const SettingsStore &m_settings;
    std::shared_ptr<RateLimit> m_limit;
    QTimer m_timer;
};
