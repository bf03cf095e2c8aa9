#pragma once

#include <QString>

#include <optional>

namespace platform::registry {

// The hives the program and the control use. Each hive is one file under the
// user's configuration folder, so a test redirects all of them with XDG_CONFIG_HOME.
enum class Root { ClassesRoot, CurrentUser, LocalMachine };

enum class Access { Full, ReadOnly };

// Result codes as the registry API reports them; callers compare against these.
enum Status : long {
    Success = 0,
    FileNotFound = 2,
    AccessDenied = 5,
    WriteFault = 29,
};

// An open key. Values are text; a key path uses "\" between its parts, as on the
// platform the settings were first kept on. Writes go to disk at once (or when the
// thread's WriteBatch for the hive commits), atomically and under a lock, so two running
// programs can share a hive.
class RegistryKey {
public:
    // Opens an existing key. Fails with FileNotFound when the key has no values and no
    // subkeys, with AccessDenied when Full access is asked for a hive that cannot be written.
    static std::optional<RegistryKey> open(
        Root root, const QString &path, Access access, long *status = nullptr);
    // Opens the key, creating it on first write; fails with AccessDenied for a read-only hive.
    static std::optional<RegistryKey> create(Root root, const QString &path, long *status = nullptr);

    // "*" names the key's unnamed default value.
    std::optional<QString> queryValue(const QString &name) const;
    long setValue(const QString &name, const QString &text);
    long deleteValue(const QString &name);
    // Deletes this key, its values and its subkeys.
    long deleteKey();
    QStringList subKeyNames() const;
    QStringList valueNames() const;

    static QString hiveFilePath(Root root);
    // Why the hive's file cannot be written just now, in words for the user: the file is
    // read-only, its folder cannot be made or written, or the system's own reason.
    static QString writeProblem(Root root);

private:
    RegistryKey(Root root, QString group, Access access);

    Root m_root;
    QString m_group; // the key path with "/" between parts, as the hive file groups it
    Access m_access;
};

// While a batch is open, the writes of this thread to its hive are kept and go to the
// file in one write when it commits (or ends): registering a library stores dozens of
// keys, and a write each would rewrite the whole hive, with a disk sync, every time.
// Reads in the thread see the kept writes. Batches for one hive do not nest.
class WriteBatch {
public:
    explicit WriteBatch(Root root);
    ~WriteBatch();
    WriteBatch(const WriteBatch &) = delete;
    WriteBatch &operator=(const WriteBatch &) = delete;

    // Writes what was kept; Success, or AccessDenied when the file could not be written.
    // Later writes of the thread go to disk at once again.
    long commit();

private:
    Root m_root;
    bool m_open = true;
};

} // namespace platform::registry
