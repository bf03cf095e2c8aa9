#pragma once

#include "ClassFactory.h"
#include "Guid.h"
#include "TypeLibrary.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace platform::automation {

// One creatable class of a server: its CLSID (which must be a class of the library)
// and how to make an instance.
struct ClassEntry {
    Guid clsid {};
    std::function<std::shared_ptr<Unknown>()> create {};
};

// Everything a server library does behind its four entry points: it offers a class
// factory per class, counts live instances and locks for DllCanUnloadNow, and writes or
// removes its registration under HKEY_CLASSES_ROOT:
//
//   <ProgID>\(default) = class name          <ProgID>\CLSID\(default) = {clsid}
//   CLSID\{clsid}\(default) = class name     CLSID\{clsid}\InprocServer32\(default) = library path
//   CLSID\{clsid}\ProgID\(default) = ProgID  CLSID\{clsid}\TypeLib\(default) = {libid}
//   CLSID\{clsid}\Version\(default) = 1.0    CLSID\{clsid}\Control (controls only)
//   TypeLib\{libid}\1.0\(default) = library help or name,  ...\1.0\0\linux\(default) = path,
//   ...\1.0\FLAGS\(default) = 0,  ...\1.0\HELPDIR\(default) = the library's folder
//   Interface\{iid}\(default) = name,  Interface\{iid}\TypeLib\(default) = {libid}
class ServerModule {
public:
    ServerModule(const TypeLibrary &library, QList<ClassEntry> classes);
    ~ServerModule();
    ServerModule(const ServerModule &) = delete;
    ServerModule &operator=(const ServerModule &) = delete;

    const TypeLibrary &library() const { return *m_library; }

    long registerServer(const QString &libraryPath) const;
    long unregisterServer() const;
    long getClassObject(const Guid *clsid, const Guid *iid, void **object);
    long canUnloadNow() const;

    // Instances made by the factories and still referenced, plus server locks.
    int liveCount() const { return m_live.load(); }

private:
    long storeRegistration(const QString &libraryPath) const;
    class Factory;

    const TypeLibrary *m_library;
    QList<std::shared_ptr<Factory>> m_factories;
    std::shared_ptr<std::atomic<int>> m_liveCounter;
    std::atomic<int> &m_live;
};

// The stamp of the layer this code was built from (see platform/automation/CMakeLists.txt).
// A server library exports it as DllInterfaceStamp; a host loads only a library whose
// stamp equals its own, since the two hand the layer's C++ objects to each other.
const char *interfaceStamp();

namespace exports {
// The path of the shared library that holds the given address (dladdr), empty if none.
QString libraryPathOf(const void *address);
long registerServer(const ServerModule &module, const void *addressInLibrary);
} // namespace exports

} // namespace platform::automation

// Defines the four entry points of a server library with C linkage and default
// visibility, delegating to a ServerModule, and DllInterfaceStamp, the layer's stamp the
// library was built with. moduleFunction names a function (in the library) that returns
// the module by reference, e.g.
//
//     platform::automation::ServerModule &traggetModule();
//     PLATFORM_AUTOMATION_EXPORT_SERVER(traggetModule)
//
// Use it once, in one .cpp file of the library, and build the library with hidden
// visibility so that these are all it exports. A library compiled with
// PLATFORM_AUTOMATION_INTERFACE_STAMP_OVERRIDE defined claims that stamp instead: tests
// build a stale copy so.
#ifdef PLATFORM_AUTOMATION_INTERFACE_STAMP_OVERRIDE
#define PLATFORM_AUTOMATION_SERVER_STAMP PLATFORM_AUTOMATION_INTERFACE_STAMP_OVERRIDE
#else
#define PLATFORM_AUTOMATION_SERVER_STAMP ::platform::automation::interfaceStamp()
#endif
#define PLATFORM_AUTOMATION_EXPORT_SERVER(moduleFunction)                                                    \
    extern "C" __attribute__((visibility("default"))) long DllRegisterServer()                               \
    {                                                                                                        \
        return ::platform::automation::exports::registerServer(                                              \
            moduleFunction(), reinterpret_cast<const void *>(&DllRegisterServer));                           \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) long DllUnregisterServer()                             \
    {                                                                                                        \
        return moduleFunction().unregisterServer();                                                          \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) long DllGetClassObject(                                \
        const ::platform::automation::Guid *clsid, const ::platform::automation::Guid *iid, void **object)   \
    {                                                                                                        \
        return moduleFunction().getClassObject(clsid, iid, object);                                          \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) long DllCanUnloadNow()                                 \
    {                                                                                                        \
        return moduleFunction().canUnloadNow();                                                              \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) const char *DllInterfaceStamp()                        \
    {                                                                                                        \
        return PLATFORM_AUTOMATION_SERVER_STAMP;                                                             \
    }
