/*
 * Binds the settings functions to one key under the local-machine root, using a fresh CRegister on
 * each call. storeFile and writeProblem ask the registry layer about that same root.
 */
#include "Settings.h"

#include "CRegister.h"

namespace settings {

QString read(const QString &name, const QString &defaultValue)
{
    return CRegister().REGGetSetting(CRegister::Root::LocalMachine, kSettingsKey, name, defaultValue);
}

bool save(const QString &name, const QString &value)
{
    return CRegister().REGSaveSetting(CRegister::Root::LocalMachine, kSettingsKey, name, value);
}

QString storeFile()
{
    return platform::registry::RegistryKey::hiveFilePath(CRegister::Root::LocalMachine);
}

QString writeProblem()
{
    return platform::registry::RegistryKey::writeProblem(CRegister::Root::LocalMachine);
}

} // namespace settings
