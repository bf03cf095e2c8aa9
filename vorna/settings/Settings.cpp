#include "Settings.h"

#include "CRegister.h"
#include "SettingsStore.h"

namespace settings {

QString read(const QString &name, const QString &defaultValue)
{
    return CRegister().REGGetSetting(CRegister::Root::LocalMachine, kSettingsKey, name, defaultValue);
}

bool save(const QString &name, const QString &value)
{
    return CRegister().REGSaveSetting(CRegister::Root::LocalMachine, kSettingsKey, name, value);
}

qint16 readInt16(const QString &name, const QString &defaultValue)
{
    return RegistrySettings().readInt16(name, defaultValue);
}

bool readIsNonZero(const QString &name, const QString &defaultValue)
{
    return RegistrySettings().readIsNonZero(name, defaultValue);
}

bool readIsOne(const QString &name, const QString &defaultValue)
{
    return RegistrySettings().readIsOne(name, defaultValue);
}

} // namespace settings
