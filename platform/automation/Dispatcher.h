#pragma once

#include "Dispatch.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace platform::automation {

// The arguments a handler receives: one per declared parameter, already converted to
// the parameter's type, omitted optional ones filled with their defaults. A handler may
// assign to a by-reference argument; the dispatcher hands it back to the caller.
class Arguments {
public:
    Arguments(QList<Variant> values, QList<bool> given);

    int count() const { return m_values.size(); }
    // Whether the caller passed this argument (false: it holds the default).
    bool isGiven(int index) const;
    Variant &operator[](int index);
    const Variant &operator[](int index) const;
    QList<Variant> &values() { return m_values; }

private:
    QList<Variant> m_values;
    QList<bool> m_given;
};

// Implements an object's members by binding a handler to each DISPID of its interface
// in the type library. invoke() checks every call against the table (known DISPID and
// kind, argument count, argument types), converts the arguments, calls the handler,
// converts the result to the declared type and writes by-reference arguments back.
//
// An object that exists once or a few times binds closures over itself:
//
//     m_dispatcher.bindGet(0x6803000E, [this] { return Variant(m_dataReceiveTimeout); });
//     m_dispatcher.bindPut(0x6803000E, [this](const Variant &v) { m_dataReceiveTimeout = v.toInt32(); });
//     m_dispatcher.bindMethod(0x60030011, [this](Arguments &a) { return Variant(saveAs(a[0], a[1])); });
//
// A class with many instances (the entries of a collection) builds one dispatcher, once,
// whose handlers take the object called, and every instance shares it (see
// DispatchObject):
//
//     members.bindGet<HLink>(dispid::HLinkURL, [](const HLink &link) { return Variant(link.HLinkURL()); });
//
// A put handler receives the value already converted to the property's type. Handlers
// report failures by throwing AutomationError; any other exception becomes an
// AutomationFailure (440) so that nothing unwinds into the host unlabelled.
class Dispatcher {
public:
    // What a slot runs: the object called (the one invoke() was given) and its arguments.
    using Handler = std::function<Variant(Dispatch &self, Arguments &)>;

    // source: the source text of the standard failures this dispatcher raises (for
    // example "tragget.ctlLumbro"); empty means the library name.
    Dispatcher(const TypeLibrary &library, QStringView interfaceName, QString source = {});

    const InterfaceInfo &interfaceInfo() const { return *m_interface; }
    const TypeLibrary &library() const { return *m_library; }
    const QString &source() const { return m_source; }

    // Binding a DISPID and kind that the table lacks is a programming error:
    // std::invalid_argument. Binding again replaces the handler.
    void bind(DispId id, InvokeKind kind, Handler handler);
    // Closures over one object, which ignore the object called.
    void bindGet(DispId id, std::function<Variant()> getter);
    void bindPut(DispId id, std::function<void(const Variant &)> setter);
    void bindMethod(DispId id, std::function<Variant(Arguments &)> method);
    // Handlers of a dispatcher that every instance of T shares: they take the T called.
    // Only instances of T may invoke such a dispatcher.
    template <class T> void bindGet(DispId id, std::function<Variant(const T &)> getter)
    {
        bind(id, InvokeKind::PropertyGet, [getter = std::move(getter)](Dispatch &self, Arguments &) {
            return getter(static_cast<const T &>(self));
        });
    }
    template <class T> void bindPut(DispId id, std::function<void(T &, const Variant &)> setter)
    {
        bind(id, InvokeKind::PropertyPut, [setter = std::move(setter)](Dispatch &self, Arguments &args) {
            setter(static_cast<T &>(self), args[args.count() - 1]);
            return Variant();
        });
    }
    template <class T> void bindMethod(DispId id, std::function<Variant(T &, Arguments &)> method)
    {
        bind(id, InvokeKind::Method, [method = std::move(method)](Dispatch &self, Arguments &args) {
            return method(static_cast<T &>(self), args);
        });
    }

    // Slots of the table that have no handler yet, as "Name (get)" etc.; a test of an
    // object asserts this is empty. A call of an unbound slot fails with
    // ActionNotSupported (445).
    QStringList unboundMembers() const;

    // self: the object called, handed to the handler.
    Variant invoke(Dispatch &self, DispId id, InvokeKind kind, QList<Variant> &args) const;
    // The DISPID of a member name, without regard to case; MemberNotFound if none.
    DispId idOfName(QStringView name) const;

private:
    static quint64 key(DispId id, InvokeKind kind);

    const TypeLibrary *m_library;
    const InterfaceInfo *m_interface;
    QString m_source;
    QHash<quint64, Handler> m_handlers;
};

// A convenience base for objects whose whole surface is one dispatcher (collections,
// their items). The dispatcher is the class's: built once, with handlers that take the
// object called, kept in a function-local static that outlives every instance.
//
//     HLink::HLink() : DispatchObject(members()) {}   // members(): the static table
class DispatchObject : public Dispatch {
public:
    explicit DispatchObject(const Dispatcher &members);

    const InterfaceInfo &typeInfo() const override { return m_dispatcher.interfaceInfo(); }
    const TypeLibrary &typeLibrary() const override { return m_dispatcher.library(); }
    Variant invoke(DispId id, InvokeKind kind, QList<Variant> &args) override;
    DispId idOfName(QStringView name) const override { return m_dispatcher.idOfName(name); }
    const Dispatcher &dispatcher() const { return m_dispatcher; }

private:
    const Dispatcher &m_dispatcher;
};

} // namespace platform::automation
