/*
 * Each name-based helper resolves the name with idOfName, then forwards to its DISPID form, which
 * builds the argument list and calls invoke with the matching kind. An unknown name throws
 * MemberNotFound before invoke runs.
 */
#include "Dispatch.h"

#include "AutomationError.h"

namespace platform::automation {

DispId Dispatch::idOfName(QStringView name) const
{
    const auto id = typeInfo().idOfName(name);
    if (!id)
        throw AutomationError::standard(errors::MemberNotFound, typeLibrary().name);
    return *id;
}

Variant Dispatch::get(DispId id)
{
    QList<Variant> args;
    return invoke(id, InvokeKind::PropertyGet, args);
}

Variant Dispatch::get(QStringView name)
{
    return get(idOfName(name));
}

void Dispatch::put(DispId id, const Variant &value)
{
    // The value is the only element, the position invoke reads as the new value.
    QList<Variant> args { value };
    invoke(id, InvokeKind::PropertyPut, args);
}

void Dispatch::put(QStringView name, const Variant &value)
{
    put(idOfName(name), value);
}

Variant Dispatch::call(DispId id, QList<Variant> &args)
{
    return invoke(id, InvokeKind::Method, args);
}

Variant Dispatch::call(QStringView name, QList<Variant> &args)
{
    return call(idOfName(name), args);
}

Variant Dispatch::call(DispId id, QList<Variant> &&args)
{
    return invoke(id, InvokeKind::Method, args);
}

Variant Dispatch::call(QStringView name, QList<Variant> &&args)
{
    // Inside this function args is an lvalue, so the by-reference overload runs; written-back
    // values are lost with the temporary.
    return call(idOfName(name), args);
}

} // namespace platform::automation
