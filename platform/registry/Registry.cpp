/*
 * Keeps registry-style keys and text values in one INI file per Root, read and written through
 * QSettings. A key path's backslash-separated parts become percent-encoded QSettings groups.
 * Values are stored as "v_"-prefixed encoded keys, and a bare "k" key marks a key that was created
 * empty. Each RegistryKey call opens the hive anew through Hive, which borrows the thread's
 * WriteBatch settings when a batch is open and otherwise owns a fresh QSettings that is written on
 * flush. Writing calls first check the key's access and the file's writability.
 */
#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <array>
#include <utility>

namespace platform::registry {
namespace {

// QSettings would turn "/" in a value name into a group separator, and INI keys may not
// start with certain characters; value names are stored under a fixed prefix and
// percent-encoded so that any name round-trips.
const QString kValuePrefix = QStringLiteral("v_");
const QString kDefaultValueName = QStringLiteral("*");

QString hiveName(Root root)
{
    switch (root) {
    case Root::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case Root::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case Root::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    }
    return {};
}

QString groupFromPath(const QString &path)
{
    // Empty parts are dropped, so "\Software\\A B\" gives "Software/A%20B". An empty or
    // all-backslash path gives the empty group, which is the hive's top.
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (QString &part : parts)
        part = QString::fromLatin1(QUrl::toPercentEncoding(part));
    return parts.join(QLatin1Char('/'));
}

// Example: "a/b" becomes "v_a%2Fb" and the default name "*" becomes "v_%2A". The prefix also keeps
// value keys apart from the "k" key marker.
QString encodeValueName(const QString &name)
{
    return kValuePrefix + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString decodeValueName(const QString &key)
{
    // Cuts the prefix's length without checking it; callers pass only keys that start with the
    // prefix.
    return QUrl::fromPercentEncoding(key.mid(kValuePrefix.size()).toLatin1());
}

bool hiveWritable(Root root)
{
    const QFileInfo file(RegistryKey::hiveFilePath(root));
    // The owner's write bit decides, so a hive marked read-only stays read-only for
    // every account, root included.
    if (file.exists())
        return file.permission(QFile::WriteOwner) && file.isWritable();
    const QFileInfo dir(file.absolutePath());
    // A folder that does not exist yet is created on the first write.
    return !dir.exists() || dir.isWritable();
}

std::unique_ptr<QSettings> openHiveFile(Root root)
{
    auto settings = std::make_unique<QSettings>(RegistryKey::hiveFilePath(root), QSettings::IniFormat);
    settings->setFallbacksEnabled(false);
    return settings;
}

long writeOut(QSettings &hive)
{
    hive.sync();
    // Any failed status, a format error included, is reported as AccessDenied.
    return hive.status() == QSettings::NoError ? Success : AccessDenied;
}

// The hives with an open WriteBatch on this thread, each with the settings object that
// keeps its writes.
thread_local std::array<std::unique_ptr<QSettings>, 3> tBatches;

// Indexing by the enum's value relies on Root having exactly three members, matching the array's
// size.
std::unique_ptr<QSettings> &batchOf(Root root)
{
    return tBatches[static_cast<std::size_t>(root)];
}

// A hive as one operation sees it: the thread's batch when one is open, else the file.
class Hive {
public:
    // m_batch is borrowed from the thread-local slot and is never deleted here. Only when no batch
    // is open does the Hive own a QSettings of its own.
    explicit Hive(Root root)
        : m_batch(batchOf(root).get())
    {
        if (!m_batch)
            m_own = openHiveFile(root);
    }
    QSettings *operator->() const { return settings(); }
    QSettings &operator*() const { return *settings(); }
    // Writes what was changed; a batch writes when it commits.
    long flush() { return m_batch ? Success : writeOut(*m_own); }

private:
    QSettings *settings() const { return m_batch ? m_batch : m_own.get(); }
    QSettings *m_batch;
    std::unique_ptr<QSettings> m_own;
};

Hive openHive(Root root)
{
    return Hive(root);
}

// A key exists while anything is stored under it; creating a key stores a marker so
// that an empty key exists too.
const QString kKeyMarker = QStringLiteral("k");

// allKeys also counts keys in subgroups, so a key with only subkeys exists. The empty group is the
// hive's top and always exists.
bool keyExists(QSettings &hive, const QString &group)
{
    if (group.isEmpty())
        return true;
    hive.beginGroup(group);
    const bool exists = !hive.allKeys().isEmpty();
    hive.endGroup();
    return exists;
}

} // namespace

QString RegistryKey::hiveFilePath(Root root)
{
    // An unset or empty variable falls back to ~/.config. The variable is read on every call, so
    // changing it redirects later opens.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/vornafetch/registry/") + hiveName(root) + QStringLiteral(".ini");
}

QString RegistryKey::writeProblem(Root root)
{
    const QFileInfo file(hiveFilePath(root));
    const QString folder = file.absolutePath();
    // mkpath also creates the folder. The checks run from the folder down to the file, so the
    // first cause found is the one reported.
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(folder));
    if (file.exists() && !file.permission(QFile::WriteOwner))
        return QStringLiteral("the file is read-only");
    if (file.exists()) {
        // Opening for append fails with the system's own message when writing is refused, and it
        // leaves the file's content unchanged.
        QFile probe(file.filePath());
        if (!probe.open(QIODevice::Append))
            return probe.errorString();
    }
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("the folder %1 cannot be written").arg(QDir::toNativeSeparators(folder));
    auto hive = openHiveFile(root);
    if (hive->status() == QSettings::FormatError)
        return QStringLiteral("the file is not a settings file");
    // Reached when every check passed, so no cause was found.
    return QStringLiteral("the file could not be written");
}

RegistryKey::RegistryKey(Root root, QString group, Access access)
    : m_root(root)
    , m_group(std::move(group))
    , m_access(access)
{
}

std::optional<RegistryKey> RegistryKey::open(Root root, const QString &path, Access access, long *status)
{
    long result = Success;
    std::optional<RegistryKey> key;
    // ReadOnly access skips the writability test. Full access is refused before the key's
    // existence is looked at, so a missing key in a read-only hive reports AccessDenied.
    if (access == Access::Full && !hiveWritable(root)) {
        result = AccessDenied;
    } else {
        const QString group = groupFromPath(path);
        auto hive = openHive(root);
        if (keyExists(*hive, group))
            key = RegistryKey(root, group, access);
        else
            result = FileNotFound;
    }
    // status is optional; when given, it is set on every path.
    if (status)
        *status = result;
    return key;
}

std::optional<RegistryKey> RegistryKey::create(Root root, const QString &path, long *status)
{
    if (!hiveWritable(root)) {
        if (status)
            *status = AccessDenied;
        return std::nullopt;
    }
    const QString group = groupFromPath(path);
    auto hive = openHive(root);
    // The marker is written only for a key that does not exist yet; an existing key comes back
    // with Full access and no write. The marker's name lacks the value prefix, so valueNames never
    // lists it.
    if (!keyExists(*hive, group)) {
        hive->setValue(group + QLatin1Char('/') + kKeyMarker, QString());
        if (const long result = hive.flush(); result != Success) {
            if (status)
                *status = result;
            return std::nullopt;
        }
    }
    if (status)
        *status = Success;
    return RegistryKey(root, group, Access::Full);
}

std::optional<QString> RegistryKey::queryValue(const QString &name) const
{
    auto hive = openHive(m_root);
    const QVariant value = hive->value(m_group + QLatin1Char('/') + encodeValueName(name));
    // A missing value gives an invalid QVariant. A value stored as empty text gives an empty
    // string, not nullopt.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

long RegistryKey::setValue(const QString &name, const QString &text)
{
    // A key opened ReadOnly never writes, even to a writable hive.
    if (m_access != Access::Full || !hiveWritable(m_root))
        return AccessDenied;
    auto hive = openHive(m_root);
    hive->setValue(m_group + QLatin1Char('/') + encodeValueName(name), text);
    return hive.flush();
}

long RegistryKey::deleteValue(const QString &name)
{
    if (m_access != Access::Full || !hiveWritable(m_root))
        return AccessDenied;
    auto hive = openHive(m_root);
    const QString key = m_group + QLatin1Char('/') + encodeValueName(name);
    // If this was the group's last entry and the key has no marker or subkeys, keyExists then
    // finds nothing and open reports FileNotFound.
    if (!hive->contains(key))
        return FileNotFound;
    hive->remove(key);
    return hive.flush();
}

long RegistryKey::deleteKey()
{
    if (m_access != Access::Full || !hiveWritable(m_root))
        return AccessDenied;
    auto hive = openHive(m_root);
    // QSettings removes the group with everything below it. For the empty group, which is the
    // hive's top, that is every key in the file.
    hive->remove(m_group);
    return hive.flush();
}

QStringList RegistryKey::subKeyNames() const
{
    auto hive = openHive(m_root);
    hive->beginGroup(m_group);
    QStringList names;
    for (const QString &group : hive->childGroups())
        names << QUrl::fromPercentEncoding(group.toLatin1());
    hive->endGroup();
    return names;
}

QStringList RegistryKey::valueNames() const
{
    auto hive = openHive(m_root);
    hive->beginGroup(m_group);
    QStringList names;
    for (const QString &key : hive->childKeys()) {
        // The key marker and any other key without the prefix are left out.
        if (key.startsWith(kValuePrefix))
            names << decodeValueName(key);
    }
    hive->endGroup();
    return names;
}

WriteBatch::WriteBatch(Root root)
    : m_root(root)
{
    std::unique_ptr<QSettings> &batch = batchOf(root);
    // Only one batch per hive and thread may be open. Its settings object stays in the
    // thread-local slot until commit moves it out.
    Q_ASSERT(!batch);
    batch = openHiveFile(root);
}

WriteBatch::~WriteBatch()
{
    commit();
}

long WriteBatch::commit()
{
    // exchange makes the write happen once. A second call, including the destructor's after an
    // explicit commit, returns Success without writing.
    if (!std::exchange(m_open, false))
        return Success;
    // Moving the settings out empties the slot before the write, so Hive objects made afterwards
    // open the file directly again.
    const std::unique_ptr<QSettings> settings = std::move(batchOf(m_root));
    return writeOut(*settings);
}

} // namespace platform::registry
