/*
 * Reads the speed-limit setting, converts KiB to bytes a second, and sets it on the shared
 * RateLimit, once on construction and again at each apply.
 */
#include "ProgramSpeedLimit.h"

#include "Settings.h"
#include "SettingsStore.h"

ProgramSpeedLimit::ProgramSpeedLimit(
    const SettingsStore &settings, std::shared_ptr<RateLimit> limit, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_limit(std::move(limit))
{
    apply();
}

qint64 ProgramSpeedLimit::bytesPerSecond(const SettingsStore &settings)
{
    bool number = false;
    // A missing setting reads as 0. For example, 512 gives 524288 bytes a second.
    const qint64 kib
        = settings.read(settings::kSpeedLimit, QStringLiteral("0")).trimmed().toLongLong(&number);
    // 1 TiB/s is beyond any link: larger numbers are no limit anyone meant.
    if (!number || kib <= 0 || kib > (qint64(1) << 30))
        return 0;
    return kib * 1024;
}

void ProgramSpeedLimit::apply()
{
    m_limit->setRate(bytesPerSecond(m_settings));
}
