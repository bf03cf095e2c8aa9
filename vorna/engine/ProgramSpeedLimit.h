#pragma once

#include "RateLimit.h"

#include <QObject>

#include <memory>

class SettingsStore;

// The program's "Speed Limit" setting (KiB/s, 0 = none) put in force on the budget every
// download shares: when the program starts, and again each time the settings window
// closes, so a saved change reaches the running downloads at once.
class ProgramSpeedLimit : public QObject {
    Q_OBJECT

public:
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
};
