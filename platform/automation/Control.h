#pragma once

#include "ControlSite.h"
#include "Dispatch.h"
#include "Dispatcher.h"
#include "EventSource.h"
#include "PropertyBag.h"
#include "PropertyNotify.h"

#include <QList>

class QWidget;

namespace platform::automation {

// What a container needs of a control beyond dispatch: its site, its saved state, its
// events, its change notifications, its window and its property pages.
//
// Life cycle as a container drives it: create, setClientSite, then either initNew (a
// new control) or load (saved state); save whenever it keeps the state; finally drop
// the last reference.
class Control : public Dispatch {
public:
    virtual void setClientSite(ControlSite *site) = 0; // null: no container
    virtual void initNew() = 0;
    virtual void load(const PropertyBag &bag) = 0;
    virtual void save(PropertyBag &bag) const = 0;
    // The event interface's connection point.
    virtual EventSource &events() = 0;
    virtual PropertyNotifySource &propertyNotify() = 0;
    // The container tells the control an ambient property changed.
    virtual void ambientPropertyChanged(DispId id) { (void)id; }
    // The control's window, or null for a control without one.
    virtual QWidget *widget() = 0;
    // CLSIDs of the control's property pages, in the order they are shown.
    virtual QList<Guid> propertyPages() const = 0;
};

// The usual skeleton of a control: one dispatcher for the default interface, the
// connection point of the source interface, change notification and the site. A
// control derives from it (and from QWidget for its window), binds its members in its
// constructor and implements load, save and widget.
class ControlBase : public Control {
public:
    // The names are those of the library's interfaces; source: see Dispatcher.
    ControlBase(const TypeLibrary &library, QStringView interfaceName, QStringView eventInterfaceName,
        QString source = {});

    const InterfaceInfo &typeInfo() const override { return m_dispatcher.interfaceInfo(); }
    const TypeLibrary &typeLibrary() const override { return m_dispatcher.library(); }
    Variant invoke(DispId id, InvokeKind kind, QList<Variant> &args) override;
    DispId idOfName(QStringView name) const override { return m_dispatcher.idOfName(name); }

    void setClientSite(ControlSite *site) override { m_site = site; }
    void initNew() override { }
    EventSource &events() override { return m_events; }
    PropertyNotifySource &propertyNotify() override { return m_propertyNotify; }

    ControlSite *clientSite() const { return m_site; }
    // For tests: dispatcher().unboundMembers() lists the slots without a handler.
    const Dispatcher &dispatcher() const { return m_dispatcher; }
    // The ambient UserMode; True when there is no site or the site does not say, as
    // containers that know no design mode are running.
    bool ambientUserMode() const;

protected:
    // Raises an event; see EventSource::fire.
    void raiseEvent(DispId id, QList<Variant> &args) { m_events.fire(id, args); }
    void raiseEvent(DispId id, QList<Variant> &&args = {}) { m_events.fire(id, args); }
    // Tells the container a property changed, so that it saves it.
    void propertyChanged(DispId id) { m_propertyNotify.changed(id); }

    Dispatcher m_dispatcher;

private:
    EventSource m_events;
    PropertyNotifySource m_propertyNotify;
    ControlSite *m_site = nullptr;
};

} // namespace platform::automation
