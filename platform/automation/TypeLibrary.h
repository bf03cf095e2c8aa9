#pragma once

#include "Guid.h"
#include "Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace platform::automation {

using DispId = std::int32_t;

// Well-known DISPIDs.
namespace dispids {
constexpr DispId Value = 0; // the default member
constexpr DispId Unknown = -1; // "some properties changed" in a change notification
constexpr DispId NewEnum = -4;
constexpr DispId AboutBox = -552;
constexpr DispId AmbientUserMode = -709;
} // namespace dispids

// How a caller invokes a member. A get of a method and a call of a property getter are
// the same thing to an Automation client, so the dispatcher accepts either for both.
enum class InvokeKind { Method, PropertyGet, PropertyPut };

// A declared type: a basic type, plus the name of an enumeration (for an Int32 that
// holds an enum) or of an interface (for an Object). The name only documents; the
// value is checked as the basic type.
struct TypeRef {
    VarType type = VarType::Void;
    QString name {};
};

namespace types {
inline TypeRef voidType()
{
    return { VarType::Void, {} };
}
inline TypeRef boolean()
{
    return { VarType::Bool, {} };
}
inline TypeRef int16()
{
    return { VarType::Int16, {} };
}
inline TypeRef int32()
{
    return { VarType::Int32, {} };
}
inline TypeRef text()
{
    return { VarType::Text, {} };
}
inline TypeRef variant()
{
    return { VarType::Variant, {} };
}
inline TypeRef enumeration(const QString &enumName)
{
    return { VarType::Int32, enumName };
}
inline TypeRef object(const QString &interfaceName)
{
    return { VarType::Object, interfaceName };
}
} // namespace types

enum ParamFlag : unsigned {
    In = 1,
    Out = 2, // by reference: the callee's value goes back into the caller's argument
    Optional = 4, // may be left off at the end of the argument list
};

struct ParamInfo {
    QString name {};
    TypeRef type {};
    unsigned flags = In;
    // The value an omitted optional argument takes. Without one, an omitted argument
    // arrives as its type's empty value (False, 0, "", Empty, Nothing).
    std::optional<Variant> defaultValue {};

    bool isByRef() const { return flags & Out; }
    bool isOptional() const { return flags & Optional; }
};

// One row of an interface: a method, an event, or a property accessor. A read-write
// property is either two rows (get and put, in slot order) or one row of kind
// PropertyGetPut / PropertyPutGet, which stands for both slots in that order.
enum class MemberKind { Method, PropertyGet, PropertyPut, PropertyGetPut, PropertyPutGet, Event };

enum MemberFlag : unsigned {
    Hidden = 1,
    Restricted = 2,
};

struct MemberInfo {
    QString name {};
    DispId dispId = 0;
    MemberKind kind = MemberKind::Method;
    // Methods: the result (Void for none). Properties: the property's value type.
    // Events: Void.
    TypeRef type {};
    // Methods and events: the parameters. Properties: index parameters, usually none.
    QList<ParamInfo> params {};
    QString help {}; // the help string, letter for letter
    unsigned flags = 0;

    bool hasGet() const;
    bool hasPut() const;
    bool isProperty() const { return hasGet() || hasPut(); }
    // Whether a caller's invocation of this kind reaches this row.
    bool accepts(InvokeKind kind) const;
    int requiredParamCount() const;
};

enum class InterfaceKind { Dual, DispatchOnly };

enum InterfaceFlag : unsigned {
    HiddenInterface = 1,
    NonExtensible = 2,
    OleAutomation = 4,
};

struct InterfaceInfo {
    QString name {};
    Guid iid {};
    InterfaceKind kind = InterfaceKind::Dual;
    unsigned flags = 0;
    QList<MemberInfo> members {}; // in slot order
    QString help {};

    // The row that serves this DISPID for this kind of invocation, or null.
    const MemberInfo *find(DispId id, InvokeKind kind) const;
    // Any row with this DISPID (the first in slot order), or null.
    const MemberInfo *findById(DispId id) const;
    // The DISPID of a member name, compared without regard to case.
    std::optional<DispId> idOfName(QStringView name) const;
};

struct EnumMember {
    QString name {}; // exactly as the library shows it, blanks included ("1024 Bytes")
    std::int32_t value = 0;
};

struct EnumInfo {
    QString name {};
    Guid guid {};
    QList<EnumMember> members {};
    QString help {};

    // The member name of a value, or empty.
    QString nameOf(std::int32_t value) const;
    // The value of a member name, compared without regard to case.
    std::optional<std::int32_t> valueOf(QStringView name) const;
};

enum class CoClassKind { Control, Class, PropertyPage };

struct CoClassInfo {
    QString name {};
    Guid clsid {};
    CoClassKind kind = CoClassKind::Class;
    QString progId {}; // empty when the class has none
    QString defaultInterface {}; // interface name, or empty
    QString sourceInterface {}; // event interface name, or empty
    bool creatable = true; // whether clients may create it through the registry
    QString help {};
};

// The type library: the one description of every type the server offers. Dispatch,
// registration and the printed type information all read it; nothing is written twice.
struct TypeLibrary {
    QString name {};
    Guid libid {};
    int majorVersion = 1;
    int minorVersion = 0;
    QString help {};
    QList<EnumInfo> enums {};
    QList<InterfaceInfo> interfaces {};
    QList<CoClassInfo> coclasses {};

    const InterfaceInfo *findInterface(QStringView name) const; // without regard to case
    const InterfaceInfo *findInterface(const Guid &iid) const;
    const EnumInfo *findEnum(QStringView name) const;
    const CoClassInfo *findCoClass(QStringView name) const;
    const CoClassInfo *findCoClass(const Guid &clsid) const;
    const CoClassInfo *findCoClassByProgId(QStringView progId) const;

    // Faults of the table itself, one line each; empty when it is consistent: duplicate
    // GUIDs or names, two rows of one interface serving the same DISPID and kind, a
    // named type or interface that the library does not hold, an optional parameter
    // before a required one, a default value of the wrong type.
    QStringList validate() const;
};

// The type information as text, in an IDL-like form: the library, then its enums,
// interfaces (every slot with its DISPID, kind, parameters, result and help string) and
// classes. Hosts print it; tests compare it.
QString formatTypeLibrary(const TypeLibrary &library);
QString formatInterface(const InterfaceInfo &interface);
// One slot as a line, e.g.
// [id(0x60030011), helpstring("...")] VARIANT_BOOL SaveAs([in] BSTR Destination, [in, out, optional,
// defaultvalue(True)] VARIANT_BOOL* Overwrite)
QString formatMember(const MemberInfo &member, InvokeKind slot);
QString formatType(const TypeRef &type);

} // namespace platform::automation
