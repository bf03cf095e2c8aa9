/*
 * Turns a type library and a list of creatable classes into the behaviour behind a server
 * library's entry points. The constructor builds one Factory per class, and every factory shares
 * one atomic counter with the module. Factories raise that counter for each live instance and
 * server lock, and canUnloadNow reads it. registerServer and unregisterServer derive every
 * registry key from the type library, and libraryPathOf finds the library's own file so
 * InprocServer32 can point at it.
 */
#include "ServerModule.h"

#include "AutomationError.h"
#include "HResult.h"
#include "registry/Registry.h"

#include <QFileInfo>

#include <dlfcn.h>

#include <stdexcept>

namespace platform::automation {

using registry::RegistryKey;
using registry::Root;

// Makes instances of one class. The counter it holds is the object the module reads, and each
// instance's holder keeps it alive too.
class ServerModule::Factory : public ClassFactory {
public:
    Factory(
        Guid clsid, std::function<std::shared_ptr<Unknown>()> create, std::shared_ptr<std::atomic<int>> live)
        : m_clsid(clsid)
        , m_create(std::move(create))
        , m_live(std::move(live))
    {
    }

    const Guid &clsid() const { return m_clsid; }

    // Fails with CannotCreateObject when the creator returns null. Otherwise it wraps the instance
    // so that releasing it lowers the live count.
    std::shared_ptr<Unknown> createInstance() override
    {
        std::shared_ptr<Unknown> object = m_create();
        if (!object)
            throw AutomationError::standard(errors::CannotCreateObject, m_clsid.toString());
        // The instance is counted while any holder keeps it; the count lets the host ask
        // DllCanUnloadNow whether the library is still in use.
        struct Counted {
            Counted(std::shared_ptr<Unknown> counted, std::shared_ptr<std::atomic<int>> counter)
                : object(std::move(counted))
                , live(std::move(counter))
            {
                ++*live;
            }
            Counted(const Counted &) = delete;
            Counted &operator=(const Counted &) = delete;
            ~Counted() { --*live; }
            std::shared_ptr<Unknown> object;
            std::shared_ptr<std::atomic<int>> live;
        };
        // The aliasing constructor returns a pointer to the object that owns the Counted holder,
        // so all copies share one count. For example, two copies held keep the count at 1, and
        // releasing both destroys the holder and brings it back to 0.
        auto counted = std::make_shared<Counted>(object, m_live);
        return std::shared_ptr<Unknown>(counted, object.get());
    }

    // Locks share the instance counter, so a locked server reports itself busy even when it has no
    // instances.
    void lockServer(bool lock) override
    {
        if (lock)
            ++*m_live;
        else
            --*m_live;
    }

private:
    Guid m_clsid;
    std::function<std::shared_ptr<Unknown>()> m_create;
    std::shared_ptr<std::atomic<int>> m_live;
};

namespace {

QString versionText(const TypeLibrary &library)
{
    return QStringLiteral("%1.%2").arg(library.majorVersion).arg(library.minorVersion);
}

// Writes a key's default value, the value named "*", under HKEY_CLASSES_ROOT, creating the key
// first. Returns false when the key can't be created or the write fails.
bool setDefault(const QString &path, const QString &value)
{
    auto key = RegistryKey::create(Root::ClassesRoot, path);
    return key && key->setValue(QStringLiteral("*"), value) == registry::Success;
}

bool createKey(const QString &path)
{
    // A key exists once it is created; the registry layer keeps empty keys.
    return RegistryKey::create(Root::ClassesRoot, path).has_value();
}

// A key that can't be opened with full access is passed over without error.
void deleteKey(const QString &path)
{
    if (auto key = RegistryKey::open(Root::ClassesRoot, path, registry::Access::Full))
        key->deleteKey();
}

} // namespace

// Each class must be a coclass of the library. This check lets storeRegistration and
// unregisterServer dereference findCoClass without a null test. An unknown CLSID throws before the
// module exists.
ServerModule::ServerModule(const TypeLibrary &library, QList<ClassEntry> classes)
    : m_library(&library)
    , m_liveCounter(std::make_shared<std::atomic<int>>(0))
    , m_live(*m_liveCounter)
{
    for (ClassEntry &entry : classes) {
        if (!library.findCoClass(entry.clsid))
            throw std::invalid_argument(
                "class " + entry.clsid.toString().toStdString() + " is not in the type library");
        m_factories.append(std::make_shared<Factory>(entry.clsid, std::move(entry.create), m_liveCounter));
    }
}

ServerModule::~ServerModule() = default;

long ServerModule::registerServer(const QString &libraryPath) const
{
    if (libraryPath.isEmpty())
        return hresult::SelfRegClass;
    // The keys reach the hive in one write, not one write each.
    registry::WriteBatch batch(Root::ClassesRoot);
    const long result = storeRegistration(libraryPath);
    // A failure from storeRegistration takes precedence. A failed commit alone turns success into
    // SelfRegClass.
    if (batch.commit() != registry::Success && result == hresult::Ok)
        return hresult::SelfRegClass;
    return result;
}

// Writes the library keys, then each interface, then each class, and stops at the first failed
// write. Library and interface failures give SelfRegTypeLib, class failures give SelfRegClass.
long ServerModule::storeRegistration(const QString &libraryPath) const
{
    const QString libid = m_library->libid.toString();
    const QString version = versionText(*m_library);
    const QString typeLibKey = QStringLiteral("TypeLib\\%1\\%2").arg(libid, version);
    bool ok = setDefault(typeLibKey, m_library->help.isEmpty() ? m_library->name : m_library->help)
        && setDefault(typeLibKey + QStringLiteral("\\0\\linux"), libraryPath)
        && setDefault(typeLibKey + QStringLiteral("\\FLAGS"), QStringLiteral("0"))
        && setDefault(typeLibKey + QStringLiteral("\\HELPDIR"), QFileInfo(libraryPath).absolutePath());
    if (!ok)
        return hresult::SelfRegTypeLib;
    for (const InterfaceInfo &interface : m_library->interfaces) {
        const QString key = QStringLiteral("Interface\\") + interface.iid.toString();
        ok = setDefault(key, interface.name) && setDefault(key + QStringLiteral("\\TypeLib"), libid);
        if (!ok)
            return hresult::SelfRegTypeLib;
    }
    for (const auto &factory : m_factories) {
        const CoClassInfo &coclass = *m_library->findCoClass(factory->clsid());
        const QString clsid = coclass.clsid.toString();
        const QString classKey = QStringLiteral("CLSID\\") + clsid;
        ok = setDefault(classKey, coclass.name)
            && setDefault(classKey + QStringLiteral("\\InprocServer32"), libraryPath)
            && setDefault(classKey + QStringLiteral("\\TypeLib"), libid)
            && setDefault(classKey + QStringLiteral("\\Version"), version);
        if (ok && coclass.kind == CoClassKind::Control)
            ok = createKey(classKey + QStringLiteral("\\Control"));
        // A class with a ProgID is linked both ways: CLSID\{clsid}\ProgID names the ProgID, and
        // <ProgID>\CLSID names the class.
        if (ok && !coclass.progId.isEmpty()) {
            ok = setDefault(classKey + QStringLiteral("\\ProgID"), coclass.progId)
                && setDefault(coclass.progId, coclass.name)
                && setDefault(coclass.progId + QStringLiteral("\\CLSID"), clsid);
        }
        if (!ok)
            return hresult::SelfRegClass;
    }
    return hresult::Ok;
}

long ServerModule::unregisterServer() const
{
    registry::WriteBatch batch(Root::ClassesRoot);
    for (const auto &factory : m_factories) {
        const CoClassInfo &coclass = *m_library->findCoClass(factory->clsid());
        const QString clsid = coclass.clsid.toString();
        if (!coclass.progId.isEmpty()) {
            // A ProgID that another server has taken over since is left alone.
            auto progIdClsid = RegistryKey::open(
                Root::ClassesRoot, coclass.progId + QStringLiteral("\\CLSID"), registry::Access::ReadOnly);
            const auto registered = progIdClsid ? progIdClsid->queryValue(QStringLiteral("*")) : std::nullopt;
            // Deletes the ProgID when it has no readable CLSID or names this class.
            if (!registered || Guid::parse(*registered) == coclass.clsid)
                deleteKey(coclass.progId);
        }
        deleteKey(QStringLiteral("CLSID\\") + clsid);
    }
    for (const InterfaceInfo &interface : m_library->interfaces)
        deleteKey(QStringLiteral("Interface\\") + interface.iid.toString());
    // Removes the TypeLib\{libid} key, not only this version's subkey.
    deleteKey(QStringLiteral("TypeLib\\") + m_library->libid.toString());
    return hresult::Ok;
}

// Clears *object first, so every later failure leaves it null. A known CLSID asked for any
// interface but IClassFactory gives NoInterface, and an unknown CLSID gives ClassNotAvailable. The
// pointer handed out belongs to m_factories and takes no count.
long ServerModule::getClassObject(const Guid *clsid, const Guid *iid, void **object)
{
    if (!object)
        return hresult::Pointer;
    *object = nullptr;
    if (!clsid || !iid)
        return hresult::Pointer;
    for (const auto &factory : m_factories) {
        if (factory->clsid() != *clsid)
            continue;
        if (*iid != IID_IClassFactory)
            return hresult::NoInterface;
        *object = static_cast<ClassFactory *>(factory.get());
        return hresult::Ok;
    }
    return hresult::ClassNotAvailable;
}

// Returns False while any factory-made object is still held anywhere or any lock is outstanding.
long ServerModule::canUnloadNow() const
{
    return m_live.load() == 0 ? hresult::Ok : hresult::False;
}

namespace exports {

// An empty canonical path, as for a file that no longer exists, falls back to the absolute path.
// With no file name from dladdr the result is empty, and registration then refuses.
QString libraryPathOf(const void *address)
{
    Dl_info info {};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    const QFileInfo file(QString::fromLocal8Bit(info.dli_fname));
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

long registerServer(const ServerModule &module, const void *addressInLibrary)
{
    return module.registerServer(libraryPathOf(addressInLibrary));
}

} // namespace exports

} // namespace platform::automation
