#pragma once

#include "TypeLibrary.h"
#include "Unknown.h"
#include "Variant.h"

#include <QList>

namespace platform::automation {

// An object that a host calls late-bound. All calls go through invoke(); the helpers
// below are the usual shapes of it.
class Dispatch : public Unknown {
public:
    // The interface this object is called through, and the library it belongs to.
    virtual const InterfaceInfo &typeInfo() const = 0;
    virtual const TypeLibrary &typeLibrary() const = 0;

    // Calls a member. args are in declaration order (the first parameter first); a
    // trailing optional argument may be left off. For PropertyPut the new value is the
    // last element of args, after any index arguments. By-reference parameters write
    // their final value back into args. Throws AutomationError: MemberNotFound for a
    // DISPID the interface lacks, WrongArgumentCount / ArgumentNotOptional for a bad
    // count, TypeMismatch / Overflow for an argument that does not convert, and
    // whatever the member itself raises.
    virtual Variant invoke(DispId id, InvokeKind kind, QList<Variant> &args) = 0;

    // The DISPID of a member name (without regard to case); MemberNotFound if none.
    virtual DispId idOfName(QStringView name) const;

    Variant get(DispId id);
    Variant get(QStringView name);
    void put(DispId id, const Variant &value);
    void put(QStringView name, const Variant &value);
    Variant call(DispId id, QList<Variant> &args);
    Variant call(QStringView name, QList<Variant> &args);
    // For arguments that are not by reference, or whose new values the caller ignores.
    Variant call(DispId id, QList<Variant> &&args = {});
    Variant call(QStringView name, QList<Variant> &&args = {});
};

} // namespace platform::automation
