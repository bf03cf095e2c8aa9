#pragma once

#include "ClassFactory.h"
#include "Guid.h"
#include "Unknown.h"

#include <QString>

#include <memory>
#include <optional>

class QLibrary;

namespace platform::automation {

// The host side of a server library: loads it and calls its entry points. A library is
// loaded once and its handle kept until the application object ends; its code stays
// loaded for the life of the process, as objects made from it may outlive any holder.
class ServerLibrary {
public:
    // Loads the library; AutomationError CannotCreateObject (429) naming the path and
    // the loader's reason when it cannot be loaded or lacks the entry points, or when it
    // was built from another version of this layer (its DllInterfaceStamp differs).
    static ServerLibrary load(const QString &path);

    const QString &path() const { return m_path; }
    long registerServer() const;
    long unregisterServer() const;
    long canUnloadNow() const;
    // The factory of a class, or AutomationError CannotCreateObject.
    ClassFactory &classObject(const Guid &clsid) const;

private:
    explicit ServerLibrary(QString path, QLibrary *library);

    QString m_path;
    QLibrary *m_library;
};

// Registry look-ups in HKEY_CLASSES_ROOT.
std::optional<Guid> clsidFromProgId(const QString &progId);
QString progIdFromClsid(const Guid &clsid);
QString inprocServerPath(const Guid &clsid);

// Creates an object through its registration: finds the CLSID (from a ProgID, or
// "{...}" given as is), the library path under InprocServer32, loads the library and
// asks its factory. Failures throw AutomationError CannotCreateObject (429) with the
// reason in the description.
std::shared_ptr<Unknown> createObject(const Guid &clsid);
std::shared_ptr<Unknown> createObject(const QString &progIdOrClsid);

// Same, narrowed to an interface; InterfaceNotSupported (430) when the object lacks it.
template <typename T> std::shared_ptr<T> createObjectAs(const QString &progIdOrClsid);
template <typename T> std::shared_ptr<T> createObjectAs(const Guid &clsid);

[[noreturn]] void throwInterfaceNotSupported(const QString &what);

template <typename T> std::shared_ptr<T> createObjectAs(const QString &progIdOrClsid)
{
    auto typed = std::dynamic_pointer_cast<T>(createObject(progIdOrClsid));
    if (!typed)
        throwInterfaceNotSupported(progIdOrClsid);
    return typed;
}

template <typename T> std::shared_ptr<T> createObjectAs(const Guid &clsid)
{
    auto typed = std::dynamic_pointer_cast<T>(createObject(clsid));
    if (!typed)
        throwInterfaceNotSupported(clsid.toString());
    return typed;
}

} // namespace platform::automation
