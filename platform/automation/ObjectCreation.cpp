/*
 * Creates automation objects from their registration under the classes root of the registry.
 * createObject turns a ProgID or a braced CLSID into a CLSID and reads the InprocServer32 path. It
 * loads that library through a process-wide cache and checks the library's entry points and
 * interface stamp. It then asks DllGetClassObject for the class factory and calls createInstance.
 * Each failure along that path throws AutomationError CannotCreateObject, with the reason appended
 * to the standard description.
 */
#include "ObjectCreation.h"

#include "AutomationError.h"
#include "HResult.h"
#include "ServerModule.h"
#include "registry/Registry.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QPointer>

#include <map>
#include <memory>

namespace platform::automation {

using registry::RegistryKey;
using registry::Root;

namespace {

using RegisterFunction = long (*)();
using GetClassObjectFunction = long (*)(const Guid *, const Guid *, void **);
using StampFunction = const char *(*)();

// The message is the standard description followed by ": " and the reason; being noreturn, a call
// can end a failed check.
[[noreturn]] void cannotCreate(const QString &reason)
{
    throw AutomationError(errors::CannotCreateObject, QStringLiteral("platform.automation"),
        errors::standardDescription(errors::CannotCreateObject) + QLatin1String(": ") + reason);
}

std::optional<QString> defaultValue(const QString &path)
{
    // A key that cannot be opened read-only gives nullopt; otherwise the result is whatever
    // queryValue returns for the value named "*".
    auto key = RegistryKey::open(Root::ClassesRoot, path, registry::Access::ReadOnly);
    if (!key)
        return std::nullopt;
    return key->queryValue(QStringLiteral("*"));
}

// The server libraries loaded so far, each once by path, like a COM runtime's cache of
// in-process servers. The cache belongs to the application object and ends with it,
// freeing its handles. The code itself stays mapped until the process ends: objects
// made from it may outlive the application object (a static, a container destroyed
// later), and unmapping code under a live object would crash it.
class LibraryCache : public QObject {
public:
    static LibraryCache &instance()
    {
        // QPointer turns null when the application object destroys the cache, so a later call
        // builds a new cache under the current application object.
        static QPointer<LibraryCache> cache;
        if (!cache)
            cache = new LibraryCache(QCoreApplication::instance());
        return *cache;
    }

    QLibrary *load(const QString &path, QString *error)
    {
        // Keyed by the path text as given; operator[] inserts an empty slot for a new path, and
        // the slot is erased on failure so the map holds only loaded libraries.
        std::unique_ptr<QLibrary> &slot = m_libraries[path];
        if (slot)
            return slot.get();
        auto library = std::make_unique<QLibrary>(path);
        if (!library->load()) {
            *error = library->errorString();
            m_libraries.erase(path);
            return nullptr;
        }
        slot = std::move(library);
        return slot.get();
    }

private:
    using QObject::QObject;

    std::map<QString, std::unique_ptr<QLibrary>> m_libraries;
};

} // namespace

ServerLibrary::ServerLibrary(QString path, QLibrary *library)
    : m_path(std::move(path))
    , m_library(library)
{
}

ServerLibrary ServerLibrary::load(const QString &path)
{
    QString error;
    QLibrary *library = LibraryCache::instance().load(path, &error);
    if (!library)
        cannotCreate(QStringLiteral("the library %1 cannot be loaded (%2)").arg(path, error));
    // All four exports are required up front, so the later resolve calls on a library from load()
    // never return null.
    for (const char *entry :
        { "DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow" }) {
        if (!library->resolve(entry))
            cannotCreate(QStringLiteral("the library %1 does not export %2").arg(path, QLatin1String(entry)));
    }
    // Host and library hand the layer's objects to each other: a copy built from another
    // version of the layer would misread them, so it is refused before any call.
    const auto stampOf = reinterpret_cast<StampFunction>(library->resolve("DllInterfaceStamp"));
    // A library without a DllInterfaceStamp export gets an empty stamp, which the message shows as
    // "none".
    const QString stamp = stampOf ? QString::fromLatin1(stampOf()) : QString();
    if (stamp != QLatin1String(interfaceStamp()))
        cannotCreate(
            QStringLiteral("the library %1 was built for another version of this program's automation "
                           "layer (its interface stamp \"%2\", this program's \"%3\")")
                .arg(
                    path, stamp.isEmpty() ? QStringLiteral("none") : stamp, QLatin1String(interfaceStamp())));
    // The QLibrary stays owned by the cache; ServerLibrary only borrows the pointer.
    return ServerLibrary(path, library);
}

long ServerLibrary::registerServer() const
{
    return reinterpret_cast<RegisterFunction>(m_library->resolve("DllRegisterServer"))();
}

long ServerLibrary::unregisterServer() const
{
    return reinterpret_cast<RegisterFunction>(m_library->resolve("DllUnregisterServer"))();
}

long ServerLibrary::canUnloadNow() const
{
    // DllCanUnloadNow takes no arguments and returns long, so it shares the register signature.
    return reinterpret_cast<RegisterFunction>(m_library->resolve("DllCanUnloadNow"))();
}

ClassFactory &ServerLibrary::classObject(const Guid &clsid) const
{
    auto getClassObject = reinterpret_cast<GetClassObjectFunction>(m_library->resolve("DllGetClassObject"));
    void *object = nullptr;
    // The out pointer starts null, so a library that reports success but sets nothing is still
    // refused.
    const long hr = getClassObject(&clsid, &IID_IClassFactory, &object);
    if (!hresult::succeeded(hr) || !object)
        cannotCreate(QStringLiteral("the library %1 does not offer the class %2 (0x%3)")
                         .arg(m_path, clsid.toString())
                         .arg(quint32(hr), 8, 16, QLatin1Char('0')));
    // The factory is returned by reference, and this code takes no ownership of it.
    return *static_cast<ClassFactory *>(object);
}

std::optional<Guid> clsidFromProgId(const QString &progId)
{
    // Text that does not parse as a GUID gives nullopt, just as a missing key does.
    const auto text = defaultValue(progId + QStringLiteral("\\CLSID"));
    return text ? Guid::parse(*text) : std::nullopt;
}

QString progIdFromClsid(const Guid &clsid)
{
    return defaultValue(QStringLiteral("CLSID\\%1\\ProgID").arg(clsid.toString())).value_or(QString());
}

QString inprocServerPath(const Guid &clsid)
{
    return defaultValue(QStringLiteral("CLSID\\%1\\InprocServer32").arg(clsid.toString()))
        .value_or(QString());
}

std::shared_ptr<Unknown> createObject(const Guid &clsid)
{
    const QString path = inprocServerPath(clsid);
    // An empty path covers both a missing key and a registered empty value.
    if (path.isEmpty())
        cannotCreate(QStringLiteral("the class %1 is not registered").arg(clsid.toString()));
    // The ServerLibrary is a temporary, but the cache keeps its library loaded, so the factory
    // outlives it.
    ClassFactory &factory = ServerLibrary::load(path).classObject(clsid);
    std::shared_ptr<Unknown> object = factory.createInstance();
    if (!object)
        cannotCreate(QStringLiteral("the factory of %1 made no object").arg(clsid.toString()));
    return object;
}

std::shared_ptr<Unknown> createObject(const QString &progIdOrClsid)
{
    // The choice rests on a leading brace after trimming, so "{bad" fails here and is never tried
    // as a ProgID.
    if (progIdOrClsid.trimmed().startsWith(u'{')) {
        const auto clsid = Guid::parse(progIdOrClsid);
        if (!clsid)
            cannotCreate(QStringLiteral("%1 is no class identifier").arg(progIdOrClsid));
        return createObject(*clsid);
    }
    const auto clsid = clsidFromProgId(progIdOrClsid);
    if (!clsid)
        cannotCreate(QStringLiteral("the ProgID %1 is not registered").arg(progIdOrClsid));
    return createObject(*clsid);
}

void throwInterfaceNotSupported(const QString &what)
{
    // The given text becomes the error's source; the description is the standard one.
    throw AutomationError(
        errors::InterfaceNotSupported, what, errors::standardDescription(errors::InterfaceNotSupported));
}

} // namespace platform::automation
