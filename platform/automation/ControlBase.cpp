/*
 * Builds a control's dispatcher and event connection point from one type library, rejecting
 * unknown interface names at construction. It routes invoke through the dispatcher while holding
 * the object alive, and reads the UserMode ambient with True as the fallback.
 */
#include "Control.h"

#include "AutomationError.h"

#include <stdexcept>

namespace platform::automation {

namespace {

const InterfaceInfo &eventInterface(const TypeLibrary &library, QStringView name)
{
    const InterfaceInfo *events = library.findInterface(name);
    // A missing event interface makes the constructor throw std::invalid_argument, so no control
    // is built against a library that lacks it.
    if (!events)
        throw std::invalid_argument(
            "no event interface " + name.toString().toStdString() + " in the type library");
    return *events;
}

} // namespace

ControlBase::ControlBase(
    const TypeLibrary &library, QStringView interfaceName, QStringView eventInterfaceName, QString source)
    : m_dispatcher(library, interfaceName, std::move(source))
    , m_events(eventInterface(library, eventInterfaceName))
{
}

Variant ControlBase::invoke(DispId id, InvokeKind kind, QList<Variant> &args)
{
    // A handler that runs inside the call may drop the host's last reference.
    const std::shared_ptr<Unknown> keepAlive = weak_from_this().lock();
    // If no shared_ptr owns the control, the lock yields an empty pointer and the call still
    // proceeds.
    return m_dispatcher.invoke(*this, id, kind, args);
}

bool ControlBase::ambientUserMode() const
{
    if (!m_site)
        return true;
    const auto userMode = m_site->ambientProperty(dispids::AmbientUserMode);
    if (!userMode)
        return true;
    // A site value that does not convert to Bool counts as True, like an absent one.
    try {
        return userMode->toBool();
    } catch (const AutomationError &) {
        return true;
    }
}

} // namespace platform::automation
